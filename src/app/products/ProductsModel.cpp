#include "app/products/ProductsModel.h"

#include "core/orvo/PeskClient.h"
#include "core/orvo/PeskEndpoints.h"

#include <QPointer>

namespace veldin {

ProductsModel::ProductsModel(Services services, QObject* parent)
    : QObject(parent), services_(std::move(services)) {
  if (!services_.fetch) services_.fetch = &ProductsModel::gather;
}

QCoro::Task<ProductsModel::Fetched> ProductsModel::gather() { return gatherWith(PeskClient::local()); }

QCoro::Task<ProductsModel::Fetched> ProductsModel::gatherWith(PeskClient client) {
  Fetched f;
  f.projects = co_await Pesk::projects(client);
  f.families = co_await Pesk::families(client);
  co_return f;
}

QCoro::Task<void> ProductsModel::load() {
  if (loading_) co_return;
  loading_ = true;
  ++loads_;
  QPointer<ProductsModel> self(this);
  const auto fetch = services_.fetch;
  try {
    Fetched f = co_await fetch();
    if (!self) co_return;
    groups_ = Products::grouped(f.projects, f.families);
    projects_ = std::move(f.projects);
    error_.reset();
  } catch (...) {
    if (!self) co_return;
    error_ = PeskError::unreachable(std::current_exception());
  }
  loading_ = false;
  loaded_ = true;
  emit projectsChanged();
}

void ProductsModel::setPath(QList<Project> path) {
  if (path_ == path) return;
  path_ = std::move(path);
  emit pathChanged();
}

void ProductsModel::setDocs(std::optional<QString> docs) {
  if (docs_ == docs) return;
  docs_ = std::move(docs);
  emit docsChanged();
}

}  // namespace veldin
