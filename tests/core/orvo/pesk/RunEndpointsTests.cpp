/*
 * Checks the run lists, the summary of a run and its log lines. The lists differ in how they are
 * bounded: recent runs send their filters and a limit, runs since a date are read page after page,
 * and a task's runs are filtered, sorted and cut after the answer arrives. Automation runs add a
 * third outcome, an absent list, for an Orvo that lacks the route. The builders at the top make
 * runs and pages, and the tests compare the identifiers, counts and targets that come out.
 */
#include "EndpointCases.h"

#include <QJsonArray>
#include <QTimeZone>

#include "support/Collect.h"

using namespace veldin;
using namespace veldin::test;

namespace {

// A day of March 2026, the month the fake runs use too: utc(1, 8) is 2026-03-01T08:00:00Z.
QDateTime utc(int d, int h, int mi = 0, int s = 0, int ms = 0) {
  return QDateTime(QDate(2026, 3, d), QTime(h, mi, s, ms), QTimeZone::utc());
}

QJsonObject runJson(const QString& id, const QString& task = "t1",
                    const QString& started = "2026-03-01T08:00:00Z") {
  return {{"run_id", id}, {"task_id", task}, {"status", "done"}, {"started_at", started}, {"error", ""}};
}

// A page of `count` runs, with a "total" when one is given.
FakeResponse page(int count, std::optional<int> total, int first = 0) {
  // Identifiers count on from `first`, so page(100, 240, 100) holds r100 to r199 and successive
  // pages never repeat one.
  QJsonArray runs;
  for (int i = 0; i < count; ++i) runs.append(runJson(QStringLiteral("r%1").arg(first + i)));
  QJsonObject body{{"runs", runs}};
  if (total) body.insert("total", *total);
  return FakeResponse::json(200, QJsonDocument(body).toJson(QJsonDocument::Compact));
}

QStringList ids(const QList<veldin::Run>& runs) { return veldin::test::pluck(runs, &veldin::Run::runID); }

}  // namespace

// Targets are compared as text, so the order of the parameters and their escaping count, not just
// their values.
TEST_F(EndpointTest, RecentRunsAskTheirFiltersInOrder) {
  orvo.on("GET", "/api/v1/runs", FakeResponse::json(200, R"({"runs":[]})"));
  const struct {
    const char* name;
    // A plain function pointer: the lambdas below can capture nothing and receive the client as an
    // argument.
    QCoro::Task<QList<veldin::Run>> (*call)(PeskClient);
    const char* target;
  } cases[] = {
      {"statuses and a date, no cost sort",
       [](PeskClient c) {
         // The 750 milliseconds are dropped from "since", which goes out as 08:00:00Z. The two
         // statuses share one parameter, their comma escaped as %2C.
         return Pesk::recentRuns(c, 100, {"pending", "running"}, std::nullopt, utc(1, 8, 0, 0, 750), false);
       },
       "/api/v1/runs?limit=100&status=pending%2Crunning&since=2026-03-01T08%3A00%3A00Z"},
      {"a project and the cost sort",
       [](PeskClient c) { return Pesk::recentRuns(c, 5, {}, QStringLiteral("p1"), std::nullopt, true); },
       "/api/v1/runs?limit=5&sort=cost&project_id=p1"},
      {"an empty project is still sent",
       [](PeskClient c) { return Pesk::recentRuns(c, 5, {}, QString(""), std::nullopt, false); },
       "/api/v1/runs?limit=5&project_id="},
      {"the last runs of a project",
       [](PeskClient c) { return Pesk::lastRuns(c, "p 1", 20); }, "/api/v1/runs?limit=20&project_id=p%201"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(await(c.call(client)).isEmpty());
    expectRequest(orvo.last(), "GET", QString::fromUtf8(c.target));
  }
  // The decoded query, as Orvo reads it.
  await(Pesk::recentRuns(client, 100, {"failure", "timeout"}, std::nullopt, utc(26, 17, 5, 30), false));
  EXPECT_EQ(orvo.last().queryItems(),
            (QList<QPair<QString, QString>>{{"limit", "100"},
                                            {"status", "failure,timeout"},
                                            {"since", "2026-03-26T17:05:30Z"}}));
}

TEST_F(EndpointTest, RunListsReadAMissingOrNullListAsEmpty) {
  for (const QByteArray body : {"{}", R"({"runs":null})"}) {
    SCOPED_TRACE(body.constData());
    // Queued again before each call, as one queued answer serves one request.
    orvo.enqueue("GET", "/api/v1/runs", FakeResponse::json(200, body));
    EXPECT_TRUE(await(Pesk::recentRuns(client, 5, {}, std::nullopt, std::nullopt, false)).isEmpty());
    orvo.enqueue("GET", "/api/v1/runs", FakeResponse::json(200, body));
    EXPECT_TRUE(await(Pesk::taskRuns(client, "t1", 5)).isEmpty());
    orvo.enqueue("GET", "/api/v1/projects/p1/runs", FakeResponse::json(200, body));
    // Compared with an empty list and not just tested for emptiness: this call can also give
    // nullopt, and a null "runs" must not be mistaken for a missing route.
    EXPECT_EQ(await(Pesk::automationRuns(client, "p1", 5)), QList<veldin::Run>());
  }
  // One run that does not decode fails the whole list.
  orvo.enqueue("GET", "/api/v1/runs", FakeResponse::json(200, R"({"runs":[{"run_id":"r"}]})"));
  EXPECT_TRUE(errorAs<DecodingError>(
      failureOf(Pesk::recentRuns(client, 5, {}, std::nullopt, std::nullopt, false))));
}

TEST_F(EndpointTest, RunsSinceADatePageUntilTheLastPage) {
  // What ends the reading: 99 runs stop it even with 1000 announced, while 100 of 240 lead to page
  // 2, then page 3, where 100 + 100 + 40 reaches the total. Without a total, one page is all that
  // is read, even a full one of 500.
  const struct {
    const char* name;
    QList<FakeResponse> pages;
    int requests;
    int runs;
  } cases[] = {
      {"a short first page, whatever the total", {page(99, 1000)}, 1, 99},
      {"a first page that reaches the total", {page(100, 100)}, 1, 100},
      {"pages up to the total", {page(100, 240), page(100, 240, 100), page(40, 240, 200)}, 3, 240},
      {"no total", {page(500, std::nullopt)}, 1, 500},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    orvo.server().clearRequests();
    for (const auto& p : c.pages) orvo.enqueue("GET", "/api/v1/runs", p);
    const QList<veldin::Run> runs = await(Pesk::runs(client, utc(1, 8)));
    EXPECT_EQ(orvo.count(), c.requests);
    EXPECT_EQ(runs.size(), c.runs);
    if (!runs.isEmpty()) {
      // The last identifier shows that pages are joined in order: 240 runs must end with r239.
      EXPECT_EQ(runs.last().runID, QStringLiteral("r%1").arg(c.runs - 1));
    }
    // Pages count from 1, and the limit stays 500 even when the answers hold 100. arg() fills only
    // the lowest-numbered marker, here %1; a second arg() would replace the %3 of "%3A" and spoil
    // the date.
    for (int i = 0; i < orvo.count(); ++i)
      expectRequest(orvo.requests()[i], "GET",
                    QStringLiteral("/api/v1/runs?limit=500&page=%1&since=2026-03-01T08%3A00%3A00Z").arg(i + 1));
  }
}

TEST_F(EndpointTest, RunsSinceADateStopAfterThirtyPages) {
  // Each page is full and the total is out of reach, so only the cap can end this: 30 × 500 =
  // 15000 of 20000. The standing answer repeats r0 to r499 on every page, and the count shows that
  // repeats are not merged.
  orvo.on("GET", "/api/v1/runs", page(500, 20000));
  EXPECT_EQ(await(Pesk::runs(client, utc(1, 8))).size(), 15000);
  EXPECT_EQ(orvo.count(), 30);
}

TEST_F(EndpointTest, RunsSinceADateFailWithAFailingPage) {
  // 100 of 300 makes the call ask for page 2, whose failure discards the runs already read: no
  // partial list is returned.
  orvo.enqueue("GET", "/api/v1/runs", page(100, 300));
  orvo.enqueue("GET", "/api/v1/runs", FakeResponse::json(500, R"({"error":"boom"})"));
  EXPECT_EQ(errorAs<PeskError>(failureOf(Pesk::runs(client, utc(1, 8)))), PeskError::http(500, "boom"));
  EXPECT_EQ(orvo.count(), 2);
}

TEST_F(EndpointTest, AutomationRunsAreAbsentFromAnOrvoWithoutTheEndpoint) {
  const QString path = "/api/v1/projects/p1/runs";
  // Absent means a 404 or 405 without an "error" text, whether that is empty, missing, or the body
  // is not JSON at all. With a text, or with another status such as 400, the answer is an error.
  const struct {
    FakeResponse answer;
    bool absent;
    std::optional<PeskError> error;
  } cases[] = {
      {FakeResponse::json(404, R"({"error":""})"), true, {}},
      {FakeResponse::json(404, R"({"detail":"no route"})"), true, {}},
      {FakeResponse::text(404, "404 page not found"), true, {}},
      {FakeResponse::empty(405), true, {}},
      {FakeResponse::json(404, R"({"error":"project not found"})"), false,
       PeskError::http(404, "project not found")},
      {FakeResponse::json(405, R"({"error":"nope"})"), false, PeskError::http(405, "nope")},
      {FakeResponse::empty(400), false, PeskError::http(400, "")},
      {FakeResponse::json(200, "{\"runs\":[" + QJsonDocument(runJson("r1")).toJson(QJsonDocument::Compact) + "]}"),
       false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer.status);
    orvo.enqueue("GET", path, c.answer);
    // A coroutine that refers to the locals around it, so it must finish within this iteration, as
    // both awaits below do. Each call of `task` sends a request, and one branch alone runs per
    // case, matching the one queued answer.
    const auto task = [&]() -> QCoro::Task<std::optional<QList<veldin::Run>>> {
      co_return co_await Pesk::automationRuns(client, "p1", 10);
    };
    if (c.error) {
      EXPECT_EQ(errorAs<PeskError>(failureOf(task())), c.error);
      continue;
    }
    const auto runs = await(task());
    EXPECT_EQ(runs.has_value(), !c.absent);
    if (runs) {
      EXPECT_EQ(ids(*runs), QStringList{"r1"});
    }
  }
  expectRequest(orvo.last(), "GET", path + "?limit=10");
}

TEST_F(EndpointTest, TaskRunsKeepTheTasksNewestRuns) {
  QJsonArray listed;
  // a4 starts at 09:00+01:00, which is 08:00Z like a3. Sorted as text, newest first, a4 would
  // wrongly come before a3.
  const char* starts[] = {"2026-03-01T08:00:00Z", "2026-03-05T08:00:00Z", "2026-03-03T08:00:00Z",
                          "2026-03-07T08:00:00Z", "2026-03-07T09:00:00+01:00", "2026-03-02T08:00:00Z",
                          "2026-03-08T08:00:00Z", "2026-03-04T08:00:00Z"};
  for (int i = 0; i < 8; ++i) listed.append(runJson(QStringLiteral("a%1").arg(i), "t1", starts[i]));
  // These two start later than all the others and would lead the result if the answer were taken
  // as it comes. They must be filtered out by an exact match of the task, "T1" not being "t1".
  listed.insert(2, runJson("other1", "t2", "2026-03-09T08:00:00Z"));
  listed.append(runJson("other2", "T1", "2026-03-09T08:00:00Z"));
  orvo.on("GET", "/api/v1/runs",
          FakeResponse::json(200, QJsonDocument(QJsonObject{{"runs", listed}}).toJson(QJsonDocument::Compact)));

  // a3 and a4 start at the same instant: Orvo's order is kept between them.
  EXPECT_EQ(ids(await(Pesk::taskRuns(client, "t1", 5))), (QStringList{"a6", "a3", "a4", "a1", "a7"}));
  // The request asks for 500 whatever the caller's limit: the five newest are cut out after
  // filtering and sorting, so a small limit sent to Orvo could miss some.
  expectRequest(orvo.last(), "GET", "/api/v1/runs?task_id=t1&limit=500");
  // A limit above the number of matches gives all eight; zero or a negative one gives an empty
  // list, not an error.
  EXPECT_EQ(await(Pesk::taskRuns(client, "t1", 50)).size(), 8);
  EXPECT_TRUE(await(Pesk::taskRuns(client, "t1", 0)).isEmpty());
  EXPECT_TRUE(await(Pesk::taskRuns(client, "t1", -3)).isEmpty());
  expectRequest(orvo.last(), "GET", "/api/v1/runs?task_id=t1&limit=500");
}

TEST_F(EndpointTest, RunSummaryAndLogPageReadTheirRecords) {
  // Escaped as %3F, since a bare "?" would end the path and start the query.
  orvo.on("GET", "/api/v1/runs/r%3F1/summary",
          FakeResponse::json(200, "{\"run\":" + QJsonDocument(runJson("r?1")).toJson(QJsonDocument::Compact) +
                                      R"(,"branch":"fix/812"})"));
  const RunSummary summary = await(Pesk::runSummary(client, "r?1"));
  EXPECT_EQ(summary.run.runID, QStringLiteral("r?1"));
  EXPECT_EQ(summary.branch, QStringLiteral("fix/812"));
  expectRequest(orvo.last(), "GET", "/api/v1/runs/r%3F1/summary");

  orvo.enqueue("GET", "/api/v1/runs/r1/logs/page",
               FakeResponse::json(200, R"({"logs":[{"id":1,"ts":"2026-03-01T08:00:00Z","level":"info",)"
                                       R"("message":"go"}],"has_more":true})"));
  const QList<LogPage::Line> lines = await(Pesk::runLogs(client, "r1", 200));
  ASSERT_EQ(lines.size(), 1);
  EXPECT_EQ(lines[0].message, QStringLiteral("go"));
  expectRequest(orvo.last(), "GET", "/api/v1/runs/r1/logs/page?limit=200");
  EXPECT_EQ(orvo.count(), 2);  // has_more asks for nothing further

  // A missing "logs" reads as no lines, even when "has_more" claims there are others.
  orvo.enqueue("GET", "/api/v1/runs/r1/logs/page", FakeResponse::json(200, R"({"has_more":true})"));
  EXPECT_TRUE(await(Pesk::runLogs(client, "r1", 200)).isEmpty());
  // A summary that is not found is an error with its line, not an absent value.
  orvo.enqueue("GET", "/api/v1/runs/r1/summary", FakeResponse::json(404, R"({"error":"run not found"})"));
  EXPECT_EQ(PeskError::unreachable(failureOf(Pesk::runSummary(client, "r1"))),
            QStringLiteral("Orvo a répondu 404 : run not found"));
}
