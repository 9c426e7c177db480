/*
 * Builds the apps' health rows and their dependency audit in one coroutine, publishing in stages
 * through changed. A load fetches the project list, then each app's feed and release, then the
 * bugs; it computes and shows the rows, and finally audits them. Results gather in locals and
 * reach the members only after a check that the model still exists and no newer load has begun.
 */
#include "app/products/HealthModel.h"

#include "core/base/Async.h"
#include "core/dashboard/Gathering.h"
#include "core/orvo/PeskEndpoints.h"

#include <QPointer>

#include <qcoro/qcorofuture.h>

namespace veldin {

HealthModel::HealthModel(Services services, QObject* parent)
    : QObject(parent), services_(std::move(services)) {}

HealthModel::~HealthModel() = default;

QCoro::Task<void> HealthModel::load() {
  QPointer<HealthModel> self(this);
  const quint64 generation = ++generation_;
  // Ask this after a suspension, before touching a member. It tests self first, so generation_ is
  // not read once the model is gone. If load 2 starts while load 1 waits, generation_ is 2 and
  // load 1 stops.
  const auto current = [&] { return self && generation == generation_; };
  loading_ = true;
  emit changed();
  // A failure leaves the rows and audit of an earlier load in place.
  const auto fail = [&](std::exception_ptr error) {
    error_ = PeskError::unreachable(error);
    loading_ = false;
    emit changed();
  };

  QList<Project> listed;
  std::optional<PeskClient> client;
  try {
    client = services_.orvo.client();
    listed = co_await Pesk::projects(*client);
  } catch (...) {
    if (current()) fail(std::current_exception());
    co_return;
  }
  if (!current()) co_return;

  QList<Project> candidates;
  for (const Project& p : listed)
    if (!p.parentID && p.hubProduct && !p.hubProduct->isEmpty()) candidates.append(p);
  const QString sites = services_.sites();
  const auto isApp = [sites](const QString& product) { return Dependencies::isApp(product, sites); };

  QMap<QString, QList<AppcastVersion>> versions;
  QMap<QString, QString> released;
  QMap<QString, QList<ReleaseGate>> gates;
  for (const Project& p : candidates) {
    const QString product = *p.hubProduct;
    if (!isApp(product)) continue;
    auto feed = Pesk::recentVersions(*client, product, 1);
    auto recipe = Async::orNothing(Pesk::release(*client, p.id));
    versions.insert(product, co_await std::move(feed));
    const std::optional<std::optional<ReleaseInfo>> read = co_await std::move(recipe);
    // An empty outer or inner optional ends the same way: the app keeps its versions but gets no
    // released or gates entry.
    const std::optional<ReleaseInfo> info = read.value_or(std::nullopt);
    if (!current()) co_return;
    if (info) {
      released.insert(product, info->released);
      gates.insert(product, info->gates);
    }
  }

  std::optional<QList<Bug>> bugs;
  if (services_.openBugs) bugs = co_await services_.openBugs();
  if (!current()) co_return;
  QList<AppHealth> apps = AppHealth::compute(candidates, versions, released, gates, bugs, isApp);
  // The rows show before the audit, which reads files and runs git off the GUI thread.
  if (apps_ != apps || noBugs_ != !bugs.has_value()) {
    apps_ = apps;
    noBugs_ = !bugs.has_value();
    emit changed();
  }
  const Dependencies::Audit audit =
      co_await Dependencies::readInBackground(apps, sites, services_.git);
  if (!current()) co_return;
  deps_ = audit.rows;
  auditProblem_ = audit.problem();
  error_.reset();
  loading_ = false;
  emit changed();
}

}  // namespace veldin
