// Runs: filtered lists, every run since a date page by page, a project's and a task's runs, one
// run's summary and the first page of its log.
#include "core/orvo/PeskEndpoints.h"
#include "core/orvo/pesk/Shared.h"

#include <algorithm>

namespace veldin::Pesk {

namespace {

// One page of the run list: its runs and the number Orvo counts over every page.
struct RunPage {
  QList<Run> runs;
  std::optional<qint64> total;

  static RunPage decode(const JsonValue& v) {
    return {v.get<QList<Run>>("runs", {}), v.opt<qint64>("total")};
  }
};

constexpr qint64 pageSize = 500;
// A page with fewer runs is the last one, whatever was asked.
constexpr qsizetype lastPageBelow = 100;
constexpr int maxPages = 30;

// Requests are built outside the coroutines: GCC 12 cannot keep a braced list of string
// literals in a coroutine frame.
HttpRequest runPage(const PeskClient& client, int page, const QDateTime& since) {
  return client.request("api/v1/runs", {{"limit", QString::number(pageSize)},
                                        {"page", QString::number(page)},
                                        {"since", dateText(since)}});
}

HttpRequest runsOfTask(const PeskClient& client, const QString& taskID) {
  return client.request("api/v1/runs", {{"task_id", taskID}, {"limit", QString::number(pageSize)}});
}

HttpRequest logPage(const PeskClient& client, const QString& runID, qint64 limit) {
  return client.request({"api", "v1", "runs", runID, "logs", "page"},
                        {{"limit", QString::number(limit)}});
}

}  // namespace

QCoro::Task<QList<Run>> recentRuns(PeskClient client, qint64 limit, QStringList status,
                                   std::optional<QString> projectID,
                                   std::optional<QDateTime> since, bool sortByCost) {
  PeskClient::Query query{{"limit", QString::number(limit)}};
  if (sortByCost) query.append({"sort", QStringLiteral("cost")});
  if (!status.isEmpty()) query.append({"status", status.join(u',')});
  if (projectID) query.append({"project_id", *projectID});
  if (since) query.append({"since", dateText(*since)});
  return client.sendOptionalMember<QList<Run>>(client.request("api/v1/runs", query),
                                               QStringLiteral("runs"));
}

QCoro::Task<QList<Run>> runs(PeskClient client, QDateTime since) {
  QList<Run> result;
  for (int page = 1;; ++page) {
    const RunPage answer = co_await client.send<RunPage>(runPage(client, page, since));
    result.append(answer.runs);
    if (answer.runs.size() < lastPageBelow || !answer.total || result.size() >= *answer.total ||
        page == maxPages)
      break;
  }
  co_return result;
}

QCoro::Task<QList<Run>> lastRuns(PeskClient client, QString projectID, qint64 limit) {
  return recentRuns(std::move(client), limit, {}, std::move(projectID), std::nullopt, false);
}

QCoro::Task<std::optional<QList<Run>>> automationRuns(PeskClient client, QString projectID,
                                                      qint64 limit) {
  return detail::unlessUnknownEndpoint(client.sendOptionalMember<QList<Run>>(
      client.request({"api", "v1", "projects", projectID, "runs"},
                     {{"limit", QString::number(limit)}}),
      QStringLiteral("runs")));
}

QCoro::Task<QList<Run>> taskRuns(PeskClient client, QString taskID, qint64 limit) {
  // Orvo may list runs of other tasks too: ask for plenty and keep this task's.
  const QList<Run> listed = co_await client.sendOptionalMember<QList<Run>>(
      runsOfTask(client, taskID), QStringLiteral("runs"));
  QList<Run> own;
  for (const Run& run : listed)
    if (run.taskID == taskID) own.append(run);
  std::stable_sort(own.begin(), own.end(),
                   [](const Run& a, const Run& b) { return a.startedAt > b.startedAt; });
  own.resize(std::clamp<qint64>(limit, 0, own.size()));
  co_return own;
}

QCoro::Task<RunSummary> runSummary(PeskClient client, QString runID) {
  return client.send<RunSummary>(client.request({"api", "v1", "runs", runID, "summary"}));
}

QCoro::Task<QList<LogPage::Line>> runLogs(PeskClient client, QString runID, qint64 limit) {
  const LogPage page = co_await client.send<LogPage>(logPage(client, runID, limit));
  co_return page.logs.value_or(QList<LogPage::Line>());
}

}  // namespace veldin::Pesk
