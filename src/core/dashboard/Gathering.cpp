#include "core/dashboard/Gathering.h"

#include "core/base/Async.h"
#include "core/insights/Timeline.h"
#include "core/orvo/PeskEndpoints.h"

#include <QHash>

#include <algorithm>
#include <vector>

namespace veldin::Pesk {

namespace {

// A child's value or its failure: lets a parent collect every child whatever happens.
template <typename T>
struct Attempt {
  std::optional<T> value;
  std::exception_ptr error;
};

// The task is taken by value, so this coroutine's frame owns it for as long as the wait lasts.
// Every exception ends up in `error`, Cancelled included, which is why the callers test for
// cancellation themselves once the results are in.
template <typename T>
QCoro::Task<Attempt<T>> attempt(QCoro::Task<T> task) {
  // No co_await inside a braced initializer: GCC 12 miscompiles it.
  Attempt<T> out;
  try {
    out.value.emplace(co_await std::move(task));
  } catch (...) {
    out.error = std::current_exception();
  }
  co_return out;
}

// The values that came, in their order; when none came, the first failure is thrown.
template <typename T>
QList<T> answered(QList<Attempt<T>> results) {
  // Failures are dropped as soon as one value exists: failure A, a value, failure B gives a list
  // of one, while A then B throws A. An empty list of results holds no failure and gives an empty
  // list.
  QList<T> values;
  std::exception_ptr firstError;
  for (auto& r : results) {
    if (r.value)
      values.append(std::move(*r.value));
    else if (!firstError)
      firstError = r.error;
  }
  if (values.isEmpty() && firstError) std::rethrow_exception(firstError);
  return values;
}

// Widens a read's result to an optional, so that `Group::optional` can fall back to "no report",
// which stays distinct from a report that came back empty.
template <typename T>
QCoro::Task<std::optional<T>> present(QCoro::Task<T> task) {
  co_return co_await std::move(task);
}

// A client without a scope never counts as cancelled.
bool cancelled(const PeskClient& client) { return client.scope && client.scope->isCancelled(); }

// Nothing more goes out once the caller has cancelled: a cancelled read is not an empty one.
void stopIfCancelled(const PeskClient& client) {
  if (cancelled(client)) throw Cancelled();
}

std::shared_ptr<CancelToken> tokenOf(const PeskClient& client) {
  return client.scope ? client.scope->token() : nullptr;
}

// Tests again after the wait: a read cut short could otherwise pass for a feed that has no text.
// The arguments are copies because the coroutine outlives the call expression that started it.
QCoro::Task<std::optional<QString>> feed(PeskClient client, QString product) {
  stopIfCancelled(client);
  auto text = co_await Timeline::appcast(product, client.session, tokenOf(client));
  stopIfCancelled(client);
  co_return text;
}

// A plain function, so its reference parameters are used up before it returns. The tasks sit in a
// std::vector because a QCoro task can be moved but not copied. They start as they are created, so
// the client must already carry the group's scope.
std::vector<QCoro::Task<Attempt<CostReport>>> monthReads(const PeskClient& client,
                                                         const QStringList& months) {
  std::vector<QCoro::Task<Attempt<CostReport>>> tasks;
  for (const QString& month : months) tasks.push_back(attempt(costs(client, month, std::nullopt)));
  return tasks;
}

// Not wrapped in `attempt`, unlike the two other builders: a single failure has to reach the
// caller, which then gives up this way of searching. Each project is asked for `limit` runs,
// enough for the overall answer: with a limit of 5 and three projects, the five dearest are among
// the 15 at most that come.
std::vector<QCoro::Task<QList<Run>>> sortedReads(const PeskClient& client, const QStringList& ids,
                                                 const QDateTime& since, qint64 limit) {
  std::vector<QCoro::Task<QList<Run>>> tasks;
  for (const QString& id : ids) tasks.push_back(recentRuns(client, limit, {}, id, since, true));
  return tasks;
}

std::vector<QCoro::Task<Attempt<RunSummary>>> summaryReads(const PeskClient& client,
                                                           const QList<Run>& runs) {
  std::vector<QCoro::Task<Attempt<RunSummary>>> tasks;
  for (const Run& run : runs) tasks.push_back(attempt(runSummary(client, run.runID)));
  return tasks;
}

}  // namespace

QCoro::Task<QList<CostReport>> costHistory(PeskClient client, QStringList months) {
  if (months.isEmpty()) co_return QList<CostReport>();
  stopIfCancelled(client);
  QList<Attempt<CostReport>> results;
  {
    Async::Group group(client.scope);
    results = co_await group.inOrderOfEnding(monthReads(client.within(group.scope()), months));
  }
  // Must come before `answered`, which would drop the cancelled months and return the rest as if
  // it were the full history.
  stopIfCancelled(client);
  QList<CostReport> reports = answered(std::move(results));
  // The results are in no set month order, so the order of the answer is made here.
  std::stable_sort(reports.begin(), reports.end(),
                   [](const CostReport& a, const CostReport& b) { return a.month < b.month; });
  co_return reports;
}

QCoro::Task<QList<RunCost>> dearestRuns(PeskClient client, QStringList projectIDs, QDateTime since,
                                        qint64 limit, bool sortedByCost) {
  // Also protects the rethrow further down: with no project, nothing would be listed and there
  // would be no stored failure to throw.
  if (projectIDs.isEmpty()) co_return QList<RunCost>();
  stopIfCancelled(client);
  if (sortedByCost) {
    // Empty only when the sorted search failed. Projects without any run give a list of empty
    // lists, which is an answer and ends the search here.
    std::optional<QList<QList<Run>>> lists;
    try {
      Async::Group group(client.scope);
      lists = co_await group.inOrderOfEnding(
          sortedReads(client.within(group.scope()), projectIDs, since, limit));
    } catch (...) {
      // One project that cannot be sorted sends the whole search to the summaries.
    }
    // The catch above swallows Cancelled too; without this test a cancelled search would go on to
    // the summaries.
    stopIfCancelled(client);
    if (lists) {
      QList<Run> runs;
      for (const auto& list : *lists) runs += list;
      co_return Costs::topRuns(runs, limit);
    }
  }

  QList<Run> runs;
  std::exception_ptr firstError;
  bool anyListed = false;
  // The lists are read one after another, 20 runs for each of three projects, which makes the 60
  // that the cut below allows.
  for (const QString& id : projectIDs.mid(0, 3)) {
    stopIfCancelled(client);
    try {
      runs += co_await recentRuns(client, 20, {}, id, since, false);
      anyListed = true;
    } catch (...) {
      if (!firstError) firstError = std::current_exception();
    }
  }
  stopIfCancelled(client);
  // One list that answered is enough, even an empty one. When none did, the loop has stored a
  // failure, since it ran at least once.
  if (!anyListed) std::rethrow_exception(firstError);
  runs = runs.mid(0, 60);

  QList<Attempt<RunSummary>> results;
  {
    Async::Group group(client.scope);
    results = co_await group.inOrderOfEnding(summaryReads(client.within(group.scope()), runs));
  }
  stopIfCancelled(client);
  // With no run listed there is no summary to read and the answer is empty. `answered` throws only
  // when there were runs and every summary failed.
  co_return Costs::topRuns(answered(std::move(results)), limit);
}

QCoro::Task<DashboardInput> dashboardInput(PeskClient client, QDateTime now, Calendar calendar) {
  stopIfCancelled(client);
  const QDateTime monthAgo = calendar.addMonths(now, -1);
  DashboardInput input;
  {
    Async::Group group(client.scope);
    const PeskClient c = client.within(group.scope());
    auto projectList = group.start(projects(c));
    // 1 209 600 seconds are 14 days of 24 hours, counted back from the start of today, so a clock
    // change in between moves the limit by an hour of local time.
    auto runList = group.start(runs(c, calendar.startOfDay(now).addSecs(-1'209'600)));
    auto approvals = group.start(pendingApprovals(c));
    auto escalations = group.start(pendingEscalations(c));
    auto tasks = group.start(scheduledTasks(c));
    auto thisMonth = group.start(present(costs(c, Products::month(now, calendar), std::nullopt)));
    auto lastMonth =
        group.start(present(costs(c, Products::month(monthAgo, calendar), std::nullopt)));
    auto timingList = group.start(timings(c, 5000));
    auto taken = group.start(takenRefs(c));
    auto renders = group.start(runningRenders(c));

    // All ten reads are already under way, so waiting for them in turn takes about as long as the
    // slowest, not their sum.
    input.projects = co_await group.required(std::move(projectList));
    input.runs = co_await group.required(std::move(runList));
    input.approvals = co_await group.required(std::move(approvals));
    input.escalations = co_await group.optional(std::move(escalations), QList<Escalation>());
    input.tasks = co_await group.optional(std::move(tasks), QList<ScheduledTask>());
    input.costs = co_await group.optional(std::move(thisMonth), std::optional<CostReport>());
    input.lastMonthCosts = co_await group.optional(std::move(lastMonth), std::optional<CostReport>());
    input.timings = co_await group.optional(std::move(timingList), QList<Timing>());
    input.taken = co_await group.optional(std::move(taken), QSet<QString>());
    input.renders = co_await group.optional(std::move(renders), std::optional<QList<Render>>());
  }
  // An optional read cancelled by the caller fell back like a failed one.
  stopIfCancelled(client);

  // Each product's feed once, its dates under every project that names it.
  QHash<QString, QList<QDateTime>> read;
  // The map also remembers a feed that gave no text, as an empty list, so it is not asked for
  // again. Two projects naming one product cost one request and get two entries in `releases`.
  for (const Project& project : input.projects) {
    if (!project.hubProduct || project.hubProduct->isEmpty()) continue;
    const QString& product = *project.hubProduct;
    auto known = read.constFind(product);
    if (known == read.cend()) {
      // Uses the caller's client, not `c`, whose scope belongs to the group that ended with the
      // block above.
      const auto text = co_await feed(client, product);
      known = read.insert(product, text ? Dashboard::appcastDates(*text) : QList<QDateTime>());
    }
    input.releases.insert(project.id, *known);
  }
  co_return input;
}

QCoro::Task<DashboardInput> addCycle(PeskClient client, QList<RoadmapCard> cards,
                                     DashboardInput input) {
  input.cards = cards;
  QStringList ids;
  // Keeps each project once, in the order of its first card; a card that matches no known project
  // adds nothing.
  for (const RoadmapCard& card : cards) {
    if (const auto p = Roadmap::project(card, input.projects))
      if (!ids.contains(p->id)) ids.append(p->id);
  }
  for (const QString& id : ids) {
    stopIfCancelled(client);
    QList<Mission> missions;
    try {
      missions = (co_await project(client, id)).missions;
    } catch (...) {
    }
    // Inserted even after a failure, so every project of the cycle has an entry in `missions`,
    // possibly empty. `releaseChecks` gets a key only when there is a release state.
    input.missions.insert(id, missions);
    stopIfCancelled(client);
    try {
      if (const auto info = co_await release(client, id)) input.releaseChecks.insert(id, *info);
    } catch (...) {
    }
  }
  // Both catches above also take Cancelled. The tests in the loop turn it back into an exception
  // before the next read, and this one does so after the last.
  stopIfCancelled(client);
  co_return input;
}

QCoro::Task<QList<QDateTime>> releaseDates(PeskClient client, QString product) {
  const auto text = co_await feed(client, product);
  co_return text ? Dashboard::appcastDates(*text) : QList<QDateTime>();
}

QCoro::Task<QList<AppcastVersion>> recentVersions(PeskClient client, QString product,
                                                  qint64 limit) {
  const auto text = co_await feed(client, product);
  co_return text ? Dashboard::appcastVersions(*text, limit) : QList<AppcastVersion>();
}

}  // namespace veldin::Pesk
