/*
 * Holds the data behind the AI-costs screen and turns Orvo's answers into rows, names and error
 * sentences. load() fills the months, reports, families and project tree, and loadRuns() builds on
 * them for the selected target, so it gives its full answer only after a load. Each of the two
 * counts its starts and drops an answer that a newer start has overtaken. Results are published
 * through changed(), and what a read fails to bring leaves the earlier reports, families or tree
 * in place.
 */
#include "app/orvo/CostsModel.h"

#include "core/base/Async.h"
#include "core/dashboard/Gathering.h"
#include "core/orvo/PeskEndpoints.h"

#include <QPointer>

#include <algorithm>

namespace veldin {

namespace {

QString noCostsYet() { return QString::fromUtf8("Orvo ne donne pas encore ses coûts."); }

}  // namespace

CostsModel::CostsModel(OrvoServices services, Calendar calendar, QObject* parent)
    : QObject(parent), services_(std::move(services)), calendar_(std::move(calendar)) {}

// Fetches nothing itself: the view answers selectedChanged with loadRuns(), which clears the runs
// of the previous target. Choosing the same target again emits nothing, so it starts no new read.
void CostsModel::setSelected(std::optional<CostTarget> target) {
  if (target == selected_) return;
  selected_ = std::move(target);
  emit selectedChanged();
  emit changed();
}

// Looked up by month, not by position: when Orvo gave no report for the latest month the answer is
// empty, rather than an older month's figures.
std::optional<CostReport> CostsModel::current() const {
  if (months_.isEmpty()) return std::nullopt;
  for (const CostReport& r : reports_)
    if (r.month == months_.last()) return r;
  return std::nullopt;
}

bool CostsModel::hasModelSplit() const {
  const auto report = current();
  return report && report->byModel.has_value();
}

// Rows without a project ID are left out because a row is selected by that ID. The stable sort
// keeps Orvo's order between equal amounts.
QList<ProjectCost> CostsModel::projects() const {
  QList<ProjectCost> rows;
  if (const auto report = current())
    for (const ProjectCost& p : report->projects)
      if (!p.projectID.isEmpty() && p.estEUR > 0) rows.append(p);
  std::stable_sort(rows.begin(), rows.end(), [](const ProjectCost& a, const ProjectCost& b) { return a.estEUR > b.estEUR; });
  return rows;
}

// A family is named from the family list, then from the month's report. A project takes its name
// from the first of the loaded reports that has it, so one without costs this month can still be
// named. The bare ID is the last resort.
QString CostsModel::name(const CostTarget& target) const {
  if (target.kind == CostTarget::Kind::family) {
    for (const Family& f : families_)
      if (f.slug == target.id) return f.name;
    if (const auto report = current())
      if (const auto row = report->familyCost(target.id)) return row->name;
    return target.id;
  }
  for (const CostReport& r : reports_)
    if (const auto row = r.cost(target.id)) return row->name;
  return target.id;
}

QCoro::Task<void> CostsModel::load() {
  QPointer<CostsModel> self(this);
  const int load = ++loads_;
  // Setting loaded_ here too lets the view leave its busy page for the error sentence even though
  // no data came.
  const std::optional<PeskClient> client = services_.makeClient([this](std::optional<QString> line) {
    error_ = std::move(line);
    loaded_ = true;
    emit changed();
  });
  if (!client) co_return;
  const QStringList months = Costs::months(6, services_.clock(), calendar_);
  months_ = months;
  emit changed();

  // Families and projects are read alongside the cost history and are optional: without them the
  // earlier list and tree stay, and only a failed history sets the error.
  Async::Group group;
  const PeskClient c = client->within(group.scope());
  auto families = group.start(Async::orNothing(Pesk::families(c)));
  auto projects = group.start(Async::orNothing(Pesk::projects(c)));
  std::optional<QList<CostReport>> reports;
  std::exception_ptr failure;
  try {
    reports = co_await Pesk::costHistory(c, months);
  } catch (...) {
    // Kept for later because co_await is not allowed inside a catch handler, and the two other
    // reads still have to be awaited.
    failure = std::current_exception();
  }
  const auto gotFamilies = co_await group.optional(std::move(families), std::optional<QList<Family>>());
  const auto gotProjects = co_await group.optional(std::move(projects), std::optional<QList<Project>>());
  // The latest load started wins: an older one that ends later is dropped.
  if (!self || load != loads_) co_return;

  if (reports) reports_ = *reports;
  QList<Family> kept;
  for (const Family& f : gotFamilies.value_or(families_))
    if (f.slug != Family::creation) kept.append(f);
  families_ = kept;
  if (gotProjects) tree_ = Costs::tree(*gotProjects);
  // "Not yet" only when Orvo answered that it has no costs; a failed read says why.
  if (reports) error_ = reports->isEmpty() ? std::optional<QString>(noCostsYet()) : std::nullopt;
  else if (isHttpStatus(failure, 404)) error_ = noCostsYet();
  else error_ = PeskError::unreachable(failure);
  loaded_ = true;
  emit changed();
}

// Clears the previous target's results and announces it before anything is read, so the view shows
// its busy bar at once. With nothing selected it stops there, cleared.
QCoro::Task<void> CostsModel::loadRuns() {
  QPointer<CostsModel> self(this);
  const int load = ++runLoads_;
  runs_.reset();
  models_.reset();
  runsError_.reset();
  emit changed();
  if (!selected_) co_return;
  const CostTarget target = *selected_;
  // Asked after each await. The target is compared as well as the count, since setSelected()
  // changes the target without touching the count; self is tested first because the model may be
  // gone.
  auto stillAsked = [self, load, target] {
    return self && self->runLoads_ == load && self->selected_ == target;
  };
  const std::optional<PeskClient> client = services_.makeClient([this](std::optional<QString> line) {
    runsError_ = std::move(line);
    emit changed();
  });
  if (!client) co_return;

  QStringList ids;
  if (target.kind == CostTarget::Kind::family) {
    if (hasModelSplit()) {
      const auto report = co_await Async::orNothing(Pesk::costs(*client, months_.last(), target.id));
      if (!stillAsked()) co_return;
      models_ = Costs::split(report ? report->byModel : std::nullopt);
      emit changed();
    }
    // A family's runs are asked for through its projects of the month, dearest first.
    if (const auto report = current()) {
      QList<ProjectCost> rows;
      for (const ProjectCost& p : report->projects)
        if (p.family == target.id && !p.projectID.isEmpty()) rows.append(p);
      std::stable_sort(rows.begin(), rows.end(),
                       [](const ProjectCost& a, const ProjectCost& b) { return a.estEUR > b.estEUR; });
      for (const ProjectCost& p : rows) ids.append(p.projectID);
    }
  } else {
    // A project is asked for with those the tree lists under it: with b and c under a, the IDs are
    // a, b, c. One absent from the tree gives just itself.
    ids = QStringList{target.id} + tree_.value(target.id);
  }
  const QDateTime since = calendar_.startOfMonth(services_.clock());
  std::optional<QList<RunCost>> runs;
  std::exception_ptr failure;
  if (ids.isEmpty()) {
    // An empty list, not an unset one: the view reads unset as still loading and empty as no
    // paying run.
    runs = QList<RunCost>();
  } else {
    try {
      runs = co_await Pesk::dearestRuns(*client, ids, since, 5, hasModelSplit());
    } catch (...) {
      failure = std::current_exception();
    }
  }
  if (!stillAsked()) co_return;
  if (runs) runs_ = runs;
  else runsError_ = PeskError::unreachable(failure);
  emit changed();
}

}  // namespace veldin
