// The last run of the agent tasks made for a report, read from the fake Orvo.
#include "core/orvo/PeskEndpoints.h"

#include "EndpointCases.h"

#include "support/Collect.h"

using namespace veldin;
using namespace veldin::test;

namespace {

// `last_run` sits beside `task`, not inside it. With nullopt the key is left out altogether rather
// than sent as null.
FakeResponse taskDetail(const QString& id, std::optional<QJsonObject> lastRun) {
  QJsonObject answer{{"task", QJsonObject{{"id", id}, {"name", id}, {"trigger", QJsonObject{{"type", "manual"}}}}}};
  if (lastRun) answer.insert("last_run", *lastRun);
  return FakeResponse::json(200, QJsonDocument(answer).toJson(QJsonDocument::Compact));
}

QJsonObject run(const char* id, const char* started) {
  return {{"run_id", id}, {"status", "done"}, {"started_at", started}};
}

FakeResponse summary(const QString& run, const QString& branch) {
  return FakeResponse::json(200, QJsonDocument(QJsonObject{{"run", QJsonObject{{"run_id", run},
                                                                                {"task_id", "t"},
                                                                                {"status", "done"},
                                                                                {"started_at", "2026-03-01T08:00:00Z"},
                                                                                {"error", ""}}},
                                                           {"branch", branch}})
                                     .toJson(QJsonDocument::Compact));
}

// Matches the tag "qim:bug/12" carried by tasks in the lists below.
const ReportRef bug12{ReportRef::Source::tracker, "12"};

}  // namespace

// The latest run is picked by instant, not by the text of its date: run-b starts at 08:00+01:00 on
// 2 March, which is 07:00Z and so ties with run-c, while run-a is a day older. The summary of the
// picked run then supplies the branch.
TEST_F(EndpointTest, LastRunOfAReportIsTheLatestRunOfItsTaggedTasks) {
  // A tag has to match whole: "qim:bug/120" shares only the start and "qim:topic/12" only the
  // number, so `other` must not be read. The tag may stand second, as in `b`, and `d` has no
  // "tags" key at all.
  orvo.on("GET", "/api/v1/tasks", FakeResponse::json(200, R"({"tasks":[
      {"id":"a","name":"A","trigger_type":"manual","tags":["qim:bug/12"]},
      {"id":"other","name":"O","trigger_type":"manual","tags":["qim:bug/120","qim:topic/12"]},
      {"id":"broken","name":"B","trigger_type":"manual","tags":["qim:bug/12"]},
      {"id":"never","name":"N","trigger_type":"manual","tags":["qim:bug/12"]},
      {"id":"b","name":"B","trigger_type":"manual","tags":["x","qim:bug/12"]},
      {"id":"c","name":"C","trigger_type":"manual","tags":["qim:bug/12"]},
      {"id":"d","name":"D","trigger_type":"cron"}]})"));
  orvo.on("GET", "/api/v1/tasks/a", taskDetail("a", run("run-a", "2026-03-01T08:00:00Z")));
  // A task whose detail cannot be read is passed over, as is `never`, which has no run: the search
  // goes on to `b` and `c`.
  orvo.on("GET", "/api/v1/tasks/broken", FakeResponse::json(500, R"({"error":"boom"})"));
  orvo.on("GET", "/api/v1/tasks/never", taskDetail("never", std::nullopt));
  orvo.on("GET", "/api/v1/tasks/b", taskDetail("b", run("run-b", "2026-03-02T08:00:00+01:00")));
  // Same start as b: the earlier task of the list keeps it.
  orvo.on("GET", "/api/v1/tasks/c", taskDetail("c", run("run-c", "2026-03-02T07:00:00Z")));
  orvo.on("GET", "/api/v1/runs/run-b/summary", summary("run-b", "fix/812"));

  const auto found = await(Pesk::lastRun(client, bug12));
  ASSERT_TRUE(found);
  EXPECT_EQ(found->workBranch(), QStringLiteral("fix/812"));
  // The full list of targets shows what was left out as well: no detail for `other` or `d`, and a
  // summary for the picked run alone.
  EXPECT_EQ(pluck(orvo.requests(), &RecordedRequest::target),
            (QStringList{"/api/v1/tasks", "/api/v1/tasks/a", "/api/v1/tasks/broken", "/api/v1/tasks/never",
                         "/api/v1/tasks/b", "/api/v1/tasks/c", "/api/v1/runs/run-b/summary"}));
  expectRequest(orvo.last(), "GET", "/api/v1/runs/run-b/summary");
}

TEST_F(EndpointTest, LastRunWithoutATaggedTaskReadsNoTask) {
  orvo.on("GET", "/api/v1/tasks", FakeResponse::json(200, R"({"tasks":[
      {"id":"a","name":"A","trigger_type":"manual","tags":["qim:bug/120"]}]})"));
  EXPECT_EQ(await(Pesk::lastRun(client, bug12)), std::nullopt);
  EXPECT_EQ(orvo.count(), 1);

  // A failure of the list itself fails the call, unlike the failure of one task's detail in the
  // test above.
  orvo.on("GET", "/api/v1/tasks", FakeResponse::json(503, R"({"error":"starting"})"));
  EXPECT_EQ(errorAs<PeskError>(failureOf(Pesk::lastRun(client, bug12))), PeskError::http(503, "starting"));
}
