// The fake Orvo's sample studio: consistent, read by the client through the records' key maps,
// and served by the fake-orvo program on its own.
#include "support/FakeOrvo.h"

#include "core/orvo/PeskClient.h"
#include "core/orvo/PeskEndpoints.h"
#include "core/reports/Requests.h"
#include "core/orvo/SSE.h"
#include "support/Await.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace veldin;
using namespace veldin::test;
using namespace std::chrono_literals;

namespace {

// Each value selects one typed read in requireKeys, so a table of keys can state what a record
// needs without the record type itself.
enum class Type { text, date, integer, number, boolean, object, list };

// Reads the required keys of one record the way the records do (strict types, Orvo's dates).
void requireKeys(const JsonValue& record, std::initializer_list<std::pair<const char*, Type>> keys) {
  // The values read are discarded: a key that is missing or of the wrong type throws, and the
  // exception fails the test. Keys beyond those listed are ignored.
  for (const auto& [key, type] : keys) {
    switch (type) {
      case Type::text: record.get<QString>(key); break;
      case Type::date: record.get<QDateTime>(key); break;
      case Type::integer: record.get<qint64>(key); break;
      case Type::number: record.get<double>(key); break;
      case Type::boolean: record.get<bool>(key); break;
      case Type::object: record.get<QJsonObject>(key); break;
      case Type::list: record.get<QList<JsonValue>>(key); break;
    }
  }
}

// Both parameters are taken by value because a coroutine keeps its own copies across a suspension.
// A reference to the temporary request passed by the callers could dangle once the fetch suspends.
QCoro::Task<JsonValue> getJson(PeskClient client, HttpRequest request) {
  co_return JsonValue::parse(co_await client.fetch(std::move(request)));
}

// Returns the last revision read, which is the first only when count is 1. If the stream ends
// early it returns the latest one seen, or 0 when there was none.
QCoro::Task<quint64> firstRevision(QCoro::AsyncGenerator<StateChange> stream, int count) {
  quint64 revision = 0;
  auto it = co_await stream.begin();
  for (int i = 1; it != stream.end(); ++i) {
    // Starting from 0 means that even the first revision must be positive, and each later one must
    // exceed the one before.
    EXPECT_GT((*it).revision, revision);
    revision = (*it).revision;
    // Leaves before advancing, since asking for one more change would wait for something the
    // caller doesn't need.
    if (i == count) break;
    co_await ++it;
  }
  co_return revision;
}

// An entry without the key adds an empty string, so a list with a missing id can't silently match
// a real reference. Duplicates collapse into one.
QSet<QString> idsOf(const QJsonArray& list, const char* key) {
  QSet<QString> ids;
  for (const auto& v : list) ids.insert(v.toObject().value(key).toString());
  return ids;
}

// Members are built in the order declared, and the client comes from the server object, so orvo
// must stay above client. Every test gets its own server and sample, which lets some of them write
// without affecting others.
class SampleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp makes GoogleTest skip the test body, so nothing waits on a server
    // that never started.
    ASSERT_TRUE(orvo.listening());
    orvo.serveSample(SampleStudio::make(now), 30);
  }
  JsonValue get(const QString& path, const PeskClient::Query& query = {}) {
    return await(getJson(client, client.request(path, query)));
  }
  // Takes the path in pieces, for the reads that put an id from an earlier answer into it.
  JsonValue get(const QStringList& segments, const PeskClient::Query& query = {}) {
    return await(getJson(client, client.request(segments, query)));
  }
  // Read once, so the sample's dates and the "last day" filter below count from the same instant.
  const QDateTime now = QDateTime::currentDateTimeUtc();
  FakeOrvo orvo;
  PeskClient client = orvo.client();
};

}  // namespace

TEST_F(SampleTest, EveryReferencePointsToSomethingThatExists) {
  const SampleStudio& s = orvo.sample();
  const QSet<QString> projects = idsOf(s.projects, "id");
  const QSet<QString> runs = idsOf(s.runs, "run_id");
  const QSet<QString> tasks = idsOf(s.taskRows, "id");
  const QSet<QString> families = idsOf(s.families, "slug");
  for (const auto& v : s.projects) {
    const QJsonObject p = v.toObject();
    // The parent and the family are optional, and only those present have to resolve.
    if (p.contains("parent_id")) {
      EXPECT_TRUE(projects.contains(p["parent_id"].toString()));
    }
    if (p.contains("family")) {
      EXPECT_TRUE(families.contains(p["family"].toString()));
    }
  }
  for (const auto& v : s.runs) {
    // Unlike a project's parent, a run's project and task are required: a missing key would read
    // as an empty string and fail here.
    EXPECT_TRUE(projects.contains(v.toObject()["project_id"].toString()));
    EXPECT_TRUE(tasks.contains(v.toObject()["task_id"].toString()));
  }
  for (const auto& v : s.approvals) EXPECT_TRUE(runs.contains(v.toObject()["run_id"].toString()));
  for (const auto& v : s.escalations)
    EXPECT_TRUE(projects.contains(v.toObject()["project_id"].toString()));
  for (const auto& v : s.costRows) EXPECT_TRUE(projects.contains(v.toObject()["project_id"].toString()));
  for (const auto& id : s.missions.keys()) EXPECT_TRUE(projects.contains(id));
  for (const auto& id : s.releases.keys()) EXPECT_TRUE(projects.contains(id));
  // Every listed task needs a detail, because the client reads the list first and then each task
  // by its id.
  for (const auto& id : tasks) EXPECT_TRUE(s.taskDetails.contains(id)) << id.toStdString();
  // Equality of the two sets works both ways: no run lacks a summary and no summary belongs to an
  // unknown run.
  EXPECT_EQ(QSet<QString>(s.summaries.keyBegin(), s.summaries.keyEnd()), runs);
}

TEST_F(SampleTest, AnswersReadThroughTheRecordsKeyMaps) {
  EXPECT_EQ(await(client.health()).status, "ok");

  for (const auto& f : get("api/v1/families").get<QList<JsonValue>>("families"))
    requireKeys(f, {{"slug", Type::text}, {"name", Type::text}});

  const auto projects = get("api/v1/projects").get<QList<JsonValue>>("projects");
  // The loop below proves nothing on an empty list, so a minimum is required first.
  ASSERT_GE(projects.size(), 5);
  for (const auto& p : projects) {
    requireKeys(p, {{"id", Type::text}, {"name", Type::text}});
    const QString id = p.get<QString>("id");
    const JsonValue detail = get({"api", "v1", "projects", id});
    requireKeys(detail.get<JsonValue>("project"), {{"id", Type::text}, {"name", Type::text}});
    // The second argument stands in for a missing member, so a project without missions is
    // accepted.
    for (const auto& m : detail.get<QList<JsonValue>>("missions", {})) {
      requireKeys(m, {{"id", Type::text}, {"title", Type::text}});
      for (const auto& st : m.get<QList<JsonValue>>("subtasks", {}))
        requireKeys(st, {{"id", Type::text}, {"title", Type::text}, {"status", Type::text}});
    }
    // Projects naming a hub product have a release recipe or say they have none.
    if (!p.get<QString>("hub_product", {}).isEmpty()) {
      // A project may name a product and have no release recipe. Only the 404 with exactly this
      // text counts as that answer, and another PeskError fails the comparison.
      try {
        const JsonValue release = get({"api", "v1", "projects", id, "release"}).get<JsonValue>("release");
        requireKeys(release, {{"product", Type::text}, {"name", Type::text}, {"project_id", Type::text},
                              {"version", Type::text}, {"released", Type::text}, {"next", Type::text},
                              {"bumped", Type::boolean}, {"gates", Type::list}});
      } catch (const PeskError& e) {
        EXPECT_EQ(e, PeskError::http(404, "no release recipe"));
      }
    }
  }

  // Used for the list and for each summary, which must describe a run with the same keys.
  const auto runFields = {std::pair{"run_id", Type::text}, {"task_id", Type::text}, {"status", Type::text},
                          {"started_at", Type::date}, {"error", Type::text}};
  // The early date and the high limit are meant to bring every run onto the first page. That is
  // why the total can be compared with the number of runs received.
  const JsonValue page = get("api/v1/runs", {{"limit", "500"}, {"page", "1"}, {"since", "2000-01-01T00:00:00Z"}});
  const auto runs = page.get<QList<JsonValue>>("runs");
  EXPECT_EQ(page.get<qint64>("total"), runs.size());
  for (const auto& r : runs) {
    requireKeys(r, runFields);
    const QString id = r.get<QString>("run_id");
    requireKeys(get({"api", "v1", "runs", id, "summary"}).get<JsonValue>("run"), runFields);
    for (const auto& line : get({"api", "v1", "runs", id, "logs", "page"}, {{"limit", "100"}})
                                .get<QList<JsonValue>>("logs"))
      requireKeys(line, {{"id", Type::integer}, {"ts", Type::date}, {"level", Type::text}, {"message", Type::text}});
  }
  // The attention read: failed runs of the last day.
  const auto failed = get("api/v1/runs", {{"limit", "100"},
                                          {"status", "failure,timeout"},
                                          {"since", now.addDays(-1).toString(Qt::ISODate)}})
                          .get<QList<JsonValue>>("runs");
  // Depends on the sample placing exactly two runs that failed or timed out within the day before
  // now. Changing the sample's runs may change this number.
  EXPECT_EQ(failed.size(), 2);

  for (const auto& a : get("api/v1/approvals", {{"status", "pending"}}).get<QList<JsonValue>>("approvals"))
    requireKeys(a, {{"id", Type::text}, {"run_id", Type::text}, {"title", Type::text},
                    {"description", Type::text}, {"created_at", Type::date}});
  for (const auto& e : get("api/v1/escalations").get<QList<JsonValue>>("escalations"))
    requireKeys(e, {{"id", Type::text}, {"project_id", Type::text}, {"document", Type::text},
                    {"created_at", Type::date}});

  for (const auto& row : get("api/v1/tasks").get<QList<JsonValue>>("tasks")) {
    requireKeys(row, {{"id", Type::text}, {"name", Type::text}, {"trigger_type", Type::text}});
    const JsonValue detail = get({"api", "v1", "tasks", row.get<QString>("id")});
    requireKeys(detail.get<JsonValue>("task"), {{"id", Type::text}, {"name", Type::text}, {"trigger", Type::object}});
    // A task that has never run has no last run, so the keys are required only when the object is
    // there.
    if (auto last = detail.opt<JsonValue>("last_run")) requireKeys(*last, {{"status", Type::text}, {"started_at", Type::date}});
    // The value isn't used, but reading it throws if a date is present and malformed.
    detail.opt<QDateTime>("next_run");
  }

  const auto rowFields = {std::pair{"project_id", Type::text}, {"name", Type::text}, {"tokens", Type::object},
                          {"est_eur", Type::number}, {"hours", Type::number}};
  const JsonValue costs = get("api/v1/costs/by-project", {{"month", "2026-03"}});
  // The answer must repeat the month asked for, since the amounts mean little without it.
  EXPECT_EQ(costs.get<QString>("month"), "2026-03");
  requireKeys(costs.get<JsonValue>("total"), rowFields);
  for (const auto& row : costs.get<QList<JsonValue>>("projects")) {
    requireKeys(row, rowFields);
    // Tokens are a nested object, and rowFields only proves that it is there.
    row.get<JsonValue>("tokens").get<qint64>("total");
  }
  for (const auto& t : get("api/v1/timings", {{"limit", "5000"}}).get<QList<JsonValue>>("timings"))
    requireKeys(t, {{"kind", Type::text}, {"ms", Type::integer}, {"started_at", Type::date}});
  for (const auto& r : get("api/v1/renders", {{"status", "running"}}).get<QList<JsonValue>>("renders"))
    requireKeys(r, {{"id", Type::text}, {"status", Type::text}, {"progress", Type::integer}});
  requireKeys(get("api/v1/notify/settings"),
              {{"ntfy", Type::object}, {"channels", Type::object}, {"google_chat", Type::object}, {"events", Type::list}});
}

TEST_F(SampleTest, WritesAnswerAndMoveTheRevision) {
  // Taken before the write, as the mark that later revisions have to pass.
  const quint64 before = await(firstRevision(client.updates(), 1));
  await(client.send<JsonValue>(client.request({"api", "v1", "approvals", "ap-1", "approve"}, {}, "POST")));
  // The read goes back to the server, which shows that the approval changed its state and wasn't
  // merely answered. One other approval remains.
  EXPECT_EQ(get("api/v1/approvals").get<QList<JsonValue>>("approvals").size(), 1);
  // The task from the tasks file cannot be replaced.
  const auto replace = client.request({"api", "v1", "tasks", "sync-hub"}, {}, "PUT");
  EXPECT_THROW(await(client.sendTextMap(replace, EmptyAnswer::success)), PeskError);
  // Revisions keep growing, on one stream and from one stream to the next.
  const quint64 later = await(firstRevision(client.updates(), 3));
  EXPECT_GT(later, before);
}

TEST_F(SampleTest, ARequestLaunchedOnTheSampleIsKeptAndStarted) {
  const TaskRequest request("qim:demande/a1b2c3", "demande-a1b2c3", "Bug : lent", "p-tobrin", "Corrige.");
  const Launched launched = await(Pesk::launch(client, request));
  // The id is "veldin-", the request's own "demande-a1b2c3" and six hexadecimal digits, so the
  // test matches a pattern and not a fixed text.
  EXPECT_TRUE(QRegularExpression("^veldin-demande-a1b2c3-[0-9a-f]{6}$").match(launched.taskID).hasMatch());
  EXPECT_FALSE(launched.runID.isEmpty());
  // The reference must be readable back from the server, because that is how a request already
  // launched is recognised.
  EXPECT_TRUE(await(Pesk::takenRefs(client)).contains("qim:demande/a1b2c3"));
  // It has run: a second launch is refused rather than doubled.
  EXPECT_THROW(await(Pesk::launch(client, request)), LaunchError);
}

TEST_F(SampleTest, DraftsTheEditorSendsAreCreatedAndReadBackAsTheyWere) {
  // The two drafts differ in action, schedule and project, so both forms of each are sent. Their
  // names have no outer spaces: body() trims the name, and a padded one wouldn't compare equal
  // after the round trip.
  const AutomationDraft drafts[] = {
      {"veldin-nuit", "Tests de nuit", AutomationDraft::Action::command("make test"),
       AutomationSchedule::daily(2, 30), 20, 1},
      {"veldin-revue", "Revue", "p-tobrin", AutomationDraft::Action::agent("Relis la PR.", "review"),
       AutomationSchedule::weekly(1, 9, 0), 30, 0},
  };
  // Lists the tasks again on each call, so the comparison uses what the server kept and not the
  // draft in memory.
  const auto readBack = [&](const QString& id) {
    std::optional<ScheduledTask> found;
    for (const ScheduledTask& task : await(Pesk::scheduledTasks(client)))
      if (task.id == id) found = task;
    return found;
  };
  for (const AutomationDraft& draft : drafts) {
    SCOPED_TRACE(draft.id.toStdString());
    await(Pesk::createTask(client, draft));
    const std::optional<ScheduledTask> created = readBack(draft.id);
    ASSERT_TRUE(created.has_value());
    // Holds only if every field of the draft survives the JSON body, the server and editing(),
    // including the tag that editing() adds when it is missing.
    EXPECT_EQ(AutomationDraft::editing(*created), draft);
    // Orvo says where the task came from, and keeps it across its restarts.
    EXPECT_EQ(created->origin, "api");
    EXPECT_EQ(created->originLabel(), "Veldin");
    EXPECT_EQ(created->survivesRestart(), true);

    // A replaced task reads back as replaced, from the same origin.
    AutomationDraft renamed = draft;
    // The id stays the same, which makes the update replace the task created above.
    renamed.name = "Autre nom";
    await(Pesk::updateTask(client, renamed));
    const std::optional<ScheduledTask> updated = readBack(draft.id);
    ASSERT_TRUE(updated.has_value());
    EXPECT_EQ(AutomationDraft::editing(*updated), renamed);
    EXPECT_EQ(updated->origin, "api");
  }
}

TEST_F(SampleTest, AFamilysCostReportCountsThatFamilyOnly) {
  const QString month = "2026-03";
  // Without a family the report covers all projects, and it supplies the expected amounts for the
  // family reports below.
  const CostReport whole = await(Pesk::costs(client, month, std::nullopt));
  const auto sum = [](const QList<ProjectCost>& rows) {
    double eur = 0;
    for (const ProjectCost& row : rows) eur += row.estEUR;
    return eur;
  };
  // A report without a model list sums to 0 here, which is why the loop below also requires the
  // list to be present.
  const auto modelSum = [](const CostReport& report) {
    double eur = 0;
    for (const CostReport::ModelCost& m : report.byModel.value_or(QList<CostReport::ModelCost>{})) eur += m.estEUR;
    return eur;
  };
  // The total, the project rows and the model rows are three views of the same cost and have to
  // agree, within a tolerance for floating-point sums.
  EXPECT_NEAR(whole.total.estEUR, sum(whole.projects), 1e-9);
  EXPECT_NEAR(modelSum(whole), whole.total.estEUR, 1e-9);

  for (const QString slug : {"outils", "jeux", "creation", "nulle-part"}) {
    SCOPED_TRACE(slug.toStdString());
    const CostReport report = await(Pesk::costs(client, month, slug));
    const auto row = whole.familyCost(slug);
    // A slug with no row in the whole report is expected to cost 0, so an unknown family gives an
    // empty report and not an error.
    const double expected = row ? row->estEUR : 0.0;
    EXPECT_NEAR(report.total.estEUR, expected, 1e-9);
    for (const ProjectCost& p : report.projects) EXPECT_EQ(p.family, slug);
    EXPECT_NEAR(sum(report.projects), expected, 1e-9);
    EXPECT_NEAR(modelSum(report), expected, 1e-9);
    // Even a family that costs nothing must send its model list. The sum above can't tell an empty
    // list from a missing one.
    ASSERT_TRUE(report.byModel.has_value());
  }
}

TEST_F(SampleTest, ScriptedAnswersWinOverTheSample) {
  // Queued for a single request: the first health call gets the 503 and the next one reaches the
  // sample again.
  orvo.enqueue("GET", "/health", FakeResponse::json(503, R"({"error":"maintenance"})"));
  EXPECT_THROW(await(client.health()), PeskError);
  EXPECT_EQ(await(client.health()).status, "ok");  // the one-shot answer is used up
  // From here on the fixture's client, created without this key, is refused with a 401, even for
  // health. A new client carrying the key gets through.
  orvo.requireKey("right");
  try {
    await(client.health());
    FAIL() << "answered without the key";
  } catch (const PeskError& e) {
    EXPECT_EQ(e.status(), 401);
  }
  EXPECT_EQ(await(orvo.client("right").health()).status, "ok");
}

// Runs the separate program as a user would, so it also covers its options, the line it prints and
// its stream, which the in-process tests don't touch.
TEST(FakeOrvoProgram, StartsOnItsOwnAndServesTheSample) {
  // The program is looked for beside the test binary, so it has to be built into the same
  // directory.
  const QString program = QCoreApplication::applicationDirPath() + "/fake-orvo";
  ASSERT_TRUE(QFileInfo(program).isExecutable()) << "build the fake-orvo tool next to the tests";
  QProcess process;
  // Port 0 lets the system pick a free one, which avoids clashes between parallel runs. The
  // printed line is then the only way to learn the port.
  process.start(program, {"--port", "0", "--every", "50"});
  ASSERT_TRUE(process.waitForStarted(5000));
  ASSERT_TRUE(spinUntil([&] { return process.canReadLine(); }, 10s));
  const QString line = QString::fromUtf8(process.readLine()).trimmed();
  const auto m = QRegularExpression(R"(^fake-orvo: http://127\.0\.0\.1:(\d+)$)").match(line);
  // Printing the line received helps here, because a changed wording breaks the match as much as a
  // failed start.
  ASSERT_TRUE(m.hasMatch()) << line.toStdString();
  // The session sends the client's requests to the port just read. The program was started without
  // a key option, and the key given here is arbitrary.
  const PeskClient client("any", FakeOrvo::routedSession(quint16(m.captured(1).toUInt())));
  EXPECT_EQ(await(client.health()).status, "ok");
  EXPECT_FALSE(await(client.sendOptionalMember<QList<JsonValue>>(client.request("api/v1/projects"), "projects"))
                   .isEmpty());
  // Reading two changes shows that the stream goes on after its first message.
  EXPECT_GT(await(firstRevision(client.updates(), 2)), 0u);
  // The program serves until it is stopped. Waiting afterwards lets it end before the QProcess
  // object is destroyed. If an assertion returns earlier, the destructor kills the process.
  process.kill();
  process.waitForFinished(5000);
}
