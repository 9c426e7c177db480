#include "app/dashboard/DashboardModel.h"

#include "core/base/Calendar.h"
#include "core/dashboard/Gathering.h"
#include "core/orvo/PeskClient.h"
#include "core/orvo/PeskEndpoints.h"

#include <QPointer>

namespace veldin {

DashboardModel::DashboardModel(Services services, QObject* parent)
    : QObject(parent), services_(std::move(services)) {
  if (!services_.fetch) services_.fetch = &DashboardModel::gather;
  if (!services_.clock) services_.clock = [] { return QDateTime::currentDateTimeUtc(); };
}

QCoro::Task<DashboardInput> DashboardModel::gather() { return gatherWith(PeskClient::local()); }

QCoro::Task<DashboardInput> DashboardModel::gatherWith(PeskClient client) {
  return Pesk::dashboardInput(std::move(client), QDateTime::currentDateTimeUtc(), Calendar::current());
}

QCoro::Task<void> DashboardModel::load() {
  if (loading_) {
    again_ = true;
    co_return;
  }
  QPointer<DashboardModel> self(this);
  loading_ = true;
  emit loadingChanged();
  do {
    again_ = false;
    ++loads_;
    const auto fetch = services_.fetch;
    try {
      DashboardInput input = co_await fetch();
      if (!self) co_return;
      input_ = std::move(input);
      updated_ = services_.clock();
      error_.reset();
      emit inputChanged();
      emit errorChanged();
    } catch (...) {
      if (!self) co_return;
      error_ = PeskError::unreachable(std::current_exception());
      if (error_) emit errorChanged();
    }
  } while (again_);
  loading_ = false;
  emit loadingChanged();
}

}  // namespace veldin
