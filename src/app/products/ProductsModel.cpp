/*
 * Reads projects, escalations, families and the month's costs from Orvo at the same time, then
 * publishes them one after the other through change signals. Callers enter through load(), which
 * either starts the runLoads() loop or queues one more turn of it; each turn is one loadOnce().
 * The counters started_ and finished_ tell a caller when a load begun after its own call has
 * ended. Coroutines hold a QPointer to the model and check it after each wait, since the model can
 * be destroyed meanwhile.
 */
#include "app/products/ProductsModel.h"

#include "core/base/Async.h"
#include "core/orvo/PeskEndpoints.h"

#include <QPointer>

#include <qcoro/qcorosignal.h>

namespace veldin {

namespace {

// The setters emit their signal only when this returns true, so setting an equal value is silent
// and two objects that update each other do not loop.
template <typename T>
bool assign(T& field, T value) {
  if (field == value) return false;
  field = std::move(value);
  return true;
}

}  // namespace

ProductsModel::ProductsModel(OrvoServices services, Calendar calendar, QObject* parent)
    : QObject(parent), services_(std::move(services)), calendar_(std::move(calendar)) {}

ProductsModel::~ProductsModel() {
  if (scope_) scope_->cancel();
}

void ProductsModel::setLinking(std::optional<Project> project) {
  if (assign(linking_, std::move(project))) emit linkingChanged();
}

void ProductsModel::setPath(QList<Project> path) {
  if (assign(path_, std::move(path))) emit pathChanged();
}

void ProductsModel::setDocs(std::optional<QString> projectID) {
  if (assign(docs_, std::move(projectID))) emit docsChanged();
}

void ProductsModel::setError(std::optional<QString> error) {
  if (assign(error_, std::move(error))) emit errorChanged();
}

void ProductsModel::setLoading(bool loading) {
  if (assign(loading_, loading)) emit loadingChanged();
}

void ProductsModel::setLoaded(bool loaded) {
  if (assign(loaded_, loaded)) emit loadedChanged();
}

QList<Family> ProductsModel::choosableFamilies() const {
  QList<Family> out;
  for (const Family& f : families_)
    if (f.slug != Family::creation) out.append(f);
  return out;
}

bool ProductsModel::isMaster(const Project& project) const {
  if (!project.parentID) return true;
  for (const Project& p : projects_)
    if (p.id == *project.parentID) return false;
  return true;
}

// With one load running, started_ is 1 and finished_ is 0: a call now gets target 2 and waits past
// the end of load 1. The count is tested before the first wait because a load that finds no client
// can end before runLoads() hands control back.
QCoro::Task<void> ProductsModel::load() {
  QPointer<ProductsModel> self(this);
  // The load that must end before this call returns: the next one to start.
  const int target = started_ + 1;
  if (loading_) {
    queued_ = true;
  } else {
    setLoading(true);
    QCoro::connect(runLoads(), this, [] {});
  }
  while (self && finished_ < target) co_await qCoro(this, &ProductsModel::loadEnded);
}

QCoro::Task<void> ProductsModel::runLoads() {
  QPointer<ProductsModel> self(this);
  do {
    queued_ = false;
    ++started_;
    co_await loadOnce();
    if (!self) co_return;
    ++finished_;
    // While another turn is queued, loading stays true, so a call made in between joins the queue
    // and no second loop starts.
    if (!queued_) setLoading(false);
    setLoaded(true);
    emit loadEnded();
    if (!self) co_return;
  } while (queued_);
}

QCoro::Task<void> ProductsModel::loadOnce() {
  QPointer<ProductsModel> self(this);
  const std::optional<PeskClient> made = services_.makeClient([this](auto line) { setError(line); });
  if (!made) co_return;
  scope_ = CancelScope::make(made->scope);
  Async::Group group(scope_);
  const PeskClient client = made->within(group.scope());
  const QString month = Products::month(services_.clock(), calendar_);

  auto projects = group.start(Pesk::projects(client));
  auto escalations = group.start(Pesk::pendingEscalations(client));
  auto families = group.start(Async::orNothing(Pesk::families(client)));
  auto costs = group.start(Async::orNothing(Pesk::costs(client, month, std::nullopt)));

  QList<Project> listed;
  try {
    listed = co_await group.required(std::move(projects));
  } catch (...) {
    if (self) setError(PeskError::unreachable(std::current_exception()));
    co_return;
  }
  if (!self) co_return;
  if (assign(projects_, listed)) emit projectsChanged();

  const std::optional<QList<Family>> read =
      co_await group.optional(std::move(families), std::optional<QList<Family>>{});
  if (!self) co_return;
  // A failed families read gives nothing and keeps the families of the previous load, so the
  // grouping below still has names to work with.
  if (read && assign(families_, *read)) emit familiesChanged();
  groups_ = Products::grouped(projects_, families_);
  emit groupsChanged();
  if (assign(sandbox_, Products::sandboxIDs(projects_))) emit sandboxChanged();

  QList<Escalation> waiting;
  try {
    waiting = co_await group.required(std::move(escalations));
  } catch (...) {
    // Projects, families and groups are already published by now; only the escalated set and the
    // costs keep their previous values.
    if (self) setError(PeskError::unreachable(std::current_exception()));
    co_return;
  }
  if (!self) co_return;
  QSet<QString> ids;
  for (const Escalation& e : waiting) ids.insert(e.projectID);
  if (assign(escalated_, ids)) emit escalatedChanged();

  std::optional<CostReport> report =
      co_await group.optional(std::move(costs), std::optional<CostReport>{});
  if (!self) co_return;
  costs_ = std::move(report);
  emit costsChanged();
  setError(std::nullopt);
}

}  // namespace veldin
