// The dashboard's reads against the fake Orvo, with a fake update host for the feeds.
#include "core/dashboard/Gathering.h"

#include "core/base/Defaults.h"
#include "core/insights/Timeline.h"
#include "support/FakeOrvo.h"

#include <QJsonDocument>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>

using namespace veldin;
using namespace veldin::test;

namespace {

const Calendar cal = Calendar::paris();

// The channel has a date of its own, from 2024, which must not be taken for a release. Items are
// numbered in the order given: 1.1, then 1.2.
QByteArray feedText(const QStringList& dates) {
  QByteArray text = "<rss><channel><pubDate>Mon, 01 Jan 2024 00:00:00 +0000</pubDate>";
  int n = 0;
  for (const QString& d : dates)
    text += "<item><title>1." + QByteArray::number(++n) + "</title><pubDate>" + d.toUtf8() +
            "</pubDate></item>";
  return text + "</channel></rss>";
}

// A null hub leaves the field out, while an empty one writes an empty string, so both ways of
// having no product can be tested.
QByteArray projectsJson(const QList<QPair<QString, QString>>& idAndHub) {
  QJsonArray list;
  for (const auto& [id, hub] : idAndHub) {
    QJsonObject p{{"id", id}, {"name", "Projet " + id}};
    if (!hub.isNull()) p.insert("hub_product", hub);
    list.append(p);
  }
  return QJsonDocument(QJsonObject{{"projects", list}}).toJson(QJsonDocument::Compact);
}

// Without a cost the field is missing altogether, which is not the same answer as a cost of 0.
QByteArray runJson(const QString& id, std::optional<double> usd, const QString& project = "p") {
  QJsonObject r{{"run_id", id}, {"task_id", "t"}, {"status", "success"},
                {"started_at", "2025-03-02T10:00:00Z"}, {"error", ""}, {"project_id", project}};
  if (usd) r.insert("cost_usd", *usd);
  return QJsonDocument(r).toJson(QJsonDocument::Compact);
}

// Joined as text because the runs are already serialised.
QByteArray runsJson(const QList<QByteArray>& runs) {
  QByteArray body = "{\"runs\":[";
  for (qsizetype i = 0; i < runs.size(); ++i) body += (i ? "," : "") + runs[i];
  return body + "]}";
}

// The cost goes in the usage block and not on the run, so a test can tell which of the two was
// read.
QByteArray summaryJson(const QString& id, std::optional<double> usd) {
  QByteArray body = "{\"run\":" + runJson(id, std::nullopt);
  if (usd) body += ",\"usage\":{\"cost_usd\":" + QByteArray::number(*usd) + "}";
  return body + "}";
}

QByteArray reportJson(const QString& month) {
  const QByteArray row =
      R"({"project_id":"","name":"Total","tokens":{"total":0},"est_eur":1,"hours":0})";
  return "{\"month\":\"" + month.toUtf8() + "\",\"total\":" + row + ",\"projects\":[]}";
}

// Runs the reads against two local servers, one for the Orvo API and one for the release feeds.
// The feed address goes through the settings, so it must be written before a test starts its
// reads. The client works within a cancel scope that a test can cancel halfway through.
class GatheringTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(orvo.listening());
    ASSERT_TRUE(feeds.listen());
    Defaults defaults = Defaults::standard();
    defaults.setString(Timeline::updateHostSetting, feeds.baseUrl().toString());
    defaults.sync();
  }
  // The standard settings outlive the test, so the address of a server about to stop is taken out
  // again.
  void TearDown() override {
    Defaults defaults = Defaults::standard();
    defaults.remove(Timeline::updateHostSetting);
    defaults.sync();
  }
  // Every Orvo request hangs unless a path is given an answer here.
  void hangAllBut(QMap<QString, FakeResponse> answers) {
    orvo.server().setHandler([answers](const RecordedRequest& r) -> std::optional<FakeResponse> {
      if (answers.contains(r.path)) return answers.value(r.path);
      return FakeResponse::hang();
    });
  }
  // Targets include the query string, which the checks on months, limits and dates need.
  QStringList orvoTargets() const {
    QStringList out;
    for (const auto& r : orvo.requests()) out << r.target;
    return out;
  }

  FakeOrvo orvo;
  FakeHttpServer feeds;
  // Declared before the client, which is built from both the scope and orvo: members are
  // initialised in the order they are declared.
  std::shared_ptr<CancelScope> scope = CancelScope::make();
  PeskClient client = orvo.client().within(scope);
  // The day after the clock change in Paris, so periods counted in seconds do not line up with
  // local midnights.
  const QDateTime now = QDateTime(QDate(2025, 3, 31), QTime(10, 0), cal.timeZone).toUTC();
};

}  // namespace

TEST_F(GatheringTest, TheTenReadsAreInFlightTogetherAndACancelAsksNothingMore) {
  // The project list, waited for first, never answers: the nine other reads still go out.
  orvo.serveSample(SampleStudio::make(now));
  orvo.on("GET", "/api/v1/projects", FakeResponse::hang());
  auto task = Pesk::dashboardInput(client, now, cal);
  const QStringList firstReads = {
      "/api/v1/projects",
      // 1,209,600 s before today's 00:00: 23:00 the evening before, across the clock change
      "/api/v1/runs?limit=500&page=1&since=2025-03-16T22%3A00%3A00Z",
      "/api/v1/approvals?status=pending",
      "/api/v1/escalations",
      "/api/v1/tasks",
      "/api/v1/costs/by-project?month=2025-03",
      "/api/v1/costs/by-project?month=2025-02",
      "/api/v1/timings?limit=5000",
      "/api/v1/renders?status=running",
      // The scheduled tasks' details, read all at once as soon as the task list comes: all sent
      // before the cancel, so all received before it is checked what the cancel leaves.
      "/api/v1/tasks/veldin-nightly-tests",
      "/api/v1/tasks/sync-hub",
      "/api/v1/tasks/watch-assets",
  };
  ASSERT_TRUE(spinUntil([&] {
    const QStringList asked = orvoTargets();
    return std::all_of(firstReads.begin(), firstReads.end(),
                       [&](const QString& t) { return asked.contains(t); }) &&
           asked.count("/api/v1/tasks") == 2;  // the tasks and the taken references
  }));
  scope->cancel();
  // Counted after the cancel and compared once pending events have run, so a request sent late by
  // a waiting step would show.
  const int asked = orvo.count();
  EXPECT_TRUE(errorAs<Cancelled>(failureOf(std::move(task))).has_value());
  QCoreApplication::processEvents();
  EXPECT_EQ(orvo.count(), asked) << orvoTargets().join(' ').toStdString();
  // The feeds depend on the project list, which never came, so none can have been asked for.
  EXPECT_EQ(feeds.count(), 0);
}

TEST_F(GatheringTest, ARequiredFailureCancelsTheRestAndIsThrownUnchanged) {
  orvo.serveSample(SampleStudio::make(now));
  // The list of runs is required. The reads set to hang below can end only by being cancelled, so
  // the task finishes only if this failure stops them.
  orvo.on("GET", "/api/v1/runs", FakeResponse::json(500, R"({"error":"base verrouillée"})"));
  for (const char* path : {"/api/v1/escalations", "/api/v1/tasks", "/api/v1/costs/by-project",
                           "/api/v1/timings", "/api/v1/renders"})
    orvo.on("GET", path, FakeResponse::hang());
  auto error = errorAs<PeskError>(failureOf(Pesk::dashboardInput(client, now, cal)));
  ASSERT_TRUE(error.has_value());
  // The error text of the body arrives with its status, with no wrapping by the gathering.
  EXPECT_EQ(*error, PeskError::http(500, "base verrouillée"));
  EXPECT_EQ(feeds.count(), 0);
  EXPECT_TRUE(spinUntil([&] { return orvo.openConnections() == 0; }));  // the hung reads ended

  // Both the project and the run lists fail: the project list's error, though it came later.
  orvo.on("GET", "/api/v1/projects", FakeResponse::json(503, R"({"error":"projets"})").after(50));
  error = errorAs<PeskError>(failureOf(Pesk::dashboardInput(client, now, cal)));
  ASSERT_TRUE(error.has_value());
  EXPECT_EQ(*error, PeskError::http(503, "projets"));
}

TEST_F(GatheringTest, FeedsAreReadOneAtATimeOncePerProduct) {
  orvo.serveSample(SampleStudio::make(now));
  orvo.on("GET", "/api/v1/escalations", FakeResponse::json(500, "{}"));  // optional: falls back
  // A and C share one product, so a single read must fill both. D has an empty product and E has
  // none, and neither gets a feed or an entry.
  orvo.on("GET", "/api/v1/projects",
          FakeResponse::json(200, projectsJson({{"A", "wesk"}, {"B", "zarni"}, {"C", "wesk"},
                                                {"D", ""}, {"E", QString()}})));
  // The counter goes up when a request arrives and down 100 ms later, before its answer leaves.
  // Feeds read one by one keep it at 1; two asked for at the same time would bring it to 2.
  int inFlight = 0, mostInFlight = 0;
  feeds.setHandler([&](const RecordedRequest& r) -> std::optional<FakeResponse> {
    mostInFlight = std::max(mostInFlight, ++inFlight);
    QTimer::singleShot(100, [&] { --inFlight; });  // before the answer goes out at 200 ms
    if (r.path == "/wesk/appcast.xml")
      return FakeResponse::text(200, feedText({"Mon, 03 Mar 2025 10:00:00 +0100",
                                               "Sat, 01 Mar 2025 09:00:00 +0000"}))
          .after(200);
    return FakeResponse::empty(404).after(200);
  });

  const DashboardInput in = await(Pesk::dashboardInput(client, now, cal));
  const QList<QDateTime> wesk = {QDateTime(QDate(2025, 3, 3), QTime(9, 0), QTimeZone::utc()),
                                 QDateTime(QDate(2025, 3, 1), QTime(9, 0), QTimeZone::utc())};
  // B is present with an empty list because its feed answered 404, while D and E are absent. The
  // dates keep the order of the feed and are converted: 10:00 at +0100 is 09:00 UTC.
  EXPECT_EQ(in.releases, (QMap<QString, QList<QDateTime>>{{"A", wesk}, {"B", {}}, {"C", wesk}}));
  EXPECT_EQ(mostInFlight, 1);
  ASSERT_EQ(feeds.count(), 2);
  EXPECT_EQ(feeds.requests()[0].path, "/wesk/appcast.xml");
  EXPECT_EQ(feeds.requests()[1].path, "/zarni/appcast.xml");
  // The update host is not the API, so the API's credentials and source header must not reach it.
  for (const auto& r : feeds.requests()) {
    EXPECT_FALSE(r.hasHeader("Authorization"));
    EXPECT_FALSE(r.hasHeader("X-App-Source"));
  }
  // The failed escalations read leaves an empty list, and the other reads still fill their fields.
  EXPECT_TRUE(in.escalations.isEmpty());
  EXPECT_FALSE(in.runs.isEmpty());
  EXPECT_TRUE(in.costs.has_value());
}

TEST_F(GatheringTest, ACancelDuringTheFeedWalkThrowsAndAsksNoOtherFeed) {
  orvo.serveSample(SampleStudio::make(now));
  orvo.on("GET", "/api/v1/projects", FakeResponse::json(200, projectsJson({{"A", "wesk"}, {"B", "zarni"}})));
  // The first feed does not answer, so a count of 1 means that the walk has begun and is waiting
  // on it.
  feeds.setFallback(FakeResponse::hang());
  auto task = Pesk::dashboardInput(client, now, cal);
  ASSERT_TRUE(spinUntil([&] { return feeds.count() == 1; }));
  const int asked = orvo.count();
  scope->cancel();
  // A feed that fails counts as having no releases, but a cancel must come out as an error;
  // treated like a 404, it would let the walk go on to zarni.
  EXPECT_TRUE(errorAs<Cancelled>(failureOf(std::move(task))).has_value());
  EXPECT_EQ(feeds.count(), 1);
  EXPECT_EQ(orvo.count(), asked);
}

TEST_F(GatheringTest, FeedReadsGiveNothingForAnUnreadableOrOversizedFeed) {
  feeds.on("GET", "/wesk/appcast.xml",
           FakeResponse::text(200, feedText({"Mon, 03 Mar 2025 10:00:00 +0100",
                                             "Sun, 02 Mar 2025 10:00:00 +0100",
                                             "Sat, 01 Mar 2025 10:00:00 +0100"})));
  EXPECT_EQ(await(Pesk::recentVersions(client, "wesk", 5)).size(), 3);
  // The limit of 1 keeps the first item of the feed, which is numbered 1.1.
  EXPECT_EQ(await(Pesk::recentVersions(client, "wesk", 1)).first().version, "1.1");
  EXPECT_EQ(await(Pesk::releaseDates(client, "wesk")).size(), 3);
  EXPECT_TRUE(await(Pesk::recentVersions(client, "zarni", 5)).isEmpty());  // 404

  // A valid feed followed by enough spaces to pass the size limit: its one release could be
  // parsed, so the empty result comes from the size alone.
  QByteArray huge = feedText({"Mon, 03 Mar 2025 10:00:00 +0100"});
  huge.append(QByteArray(Timeline::maxFeedBytes, ' '));
  feeds.on("GET", "/dorvik/appcast.xml", FakeResponse::text(200, huge));
  EXPECT_TRUE(await(Pesk::releaseDates(client, "dorvik")).isEmpty());

  scope->cancel();
  EXPECT_TRUE(errorAs<Cancelled>(failureOf(Pesk::releaseDates(client, "wesk"))).has_value());
  // Three reads of wesk, one of zarni and one of dorvik. Repeated reads of the same feed do go out
  // again, and the cancelled one does not.
  EXPECT_EQ(feeds.count(), 5);
}

TEST_F(GatheringTest, AddCycleReadsEachMatchedProjectOnce) {
  DashboardInput input;
  Project wesk{.id = "A", .name = "Agenda", .hubProduct = "wesk"};
  Project unlinked{.id = "D", .name = "Dorvik"};  // no hub product: an empty key would match it
  Project zarni{.id = "B", .name = "Zarni"};
  // This project is linked and matches a card, but it has a parent, and no read is expected for
  // it.
  Project sub{.id = "S", .name = "Sous", .parentID = "A", .hubProduct = "sub"};
  input.projects = {unlinked, wesk, zarni, sub};
  const auto card = [](QString id, QString tool) {
    return RoadmapCard{.id = id, .title = id, .tool = tool, .cycle = "mars 26"};
  };
  // Matching ignores outer spaces, case and accents, so " Wésk " finds A by its product and
  // "zarni" finds B by its name. The blank tool must match nothing, and the second card for wesk
  // must not cause a second read.
  const QList<RoadmapCard> cards = {card("1", " Wésk "), card("2", "zarni"), card("3", " "),
                                    card("4", "wesk"), card("5", "sub"), card("6", "nulle part")};
  orvo.on("GET", "/api/v1/projects/A",
          FakeResponse::json(200, R"({"project":{"id":"A","name":"Agenda"},
                                       "missions":[{"id":"m2","title":"b","sort_order":2},
                                                   {"id":"m1","title":"a","sort_order":1}]})"));
  // A release answer of 404 leaves A without a check; the rest of its data is kept.
  orvo.on("GET", "/api/v1/projects/A/release",
          FakeResponse::json(404, R"({"error":"no release recipe"})"));
  // The failed project read costs B its missions but not its release check: the two reads fail
  // independently.
  orvo.on("GET", "/api/v1/projects/B", FakeResponse::json(500, R"({"error":"x"})"));
  orvo.on("GET", "/api/v1/projects/B/release",
          FakeResponse::json(200, R"({"release":{"product":"zarni","name":"Zarni","project_id":"B",
             "version":"1.0","released":"1.0","next":"1.1","bumped":false,"gates":[]}})"));

  const DashboardInput out = await(Pesk::addCycle(client, cards, input));
  // The list is compared unsorted, so the reads must go out one after another, project by project,
  // with the release second.
  EXPECT_EQ(orvoTargets(), (QStringList{"/api/v1/projects/A", "/api/v1/projects/A/release",
                                        "/api/v1/projects/B", "/api/v1/projects/B/release"}));
  // The cards come back whole, including those that matched no project.
  EXPECT_EQ(out.cards, cards);
  ASSERT_EQ(out.missions.keys(), (QStringList{"A", "B"}));
  // Missions follow sort_order and not the order of the answer, where m2 came first.
  EXPECT_EQ(out.missions["A"].first().id, "m1");
  EXPECT_TRUE(out.missions["B"].isEmpty());
  EXPECT_EQ(out.releaseChecks.keys(), QStringList{"B"});

  orvo.server().clearRequests();
  // The input passed here already holds cards, so an empty list must replace them, and without a
  // single request.
  EXPECT_TRUE(await(Pesk::addCycle(client, {}, out)).cards.isEmpty());
  EXPECT_EQ(orvo.count(), 0);
}

TEST_F(GatheringTest, CostHistoryKeepsTheMonthsThatAnswered) {
  const QStringList months = Costs::months(6, now, cal);
  // The failed December is dropped without leaving an empty report, and the months that remain
  // keep the order asked for, although March answers before the earlier ones.
  orvo.server().setHandler([](const RecordedRequest& r) -> std::optional<FakeResponse> {
    const QString month = r.queryItems().value(0).second;
    if (month == "2024-12") return FakeResponse::json(500, R"({"error":"x"})");
    // Later months answer first.
    return FakeResponse::json(200, reportJson(month)).after(month == "2025-03" ? 0 : 30);
  });
  QStringList got;
  for (const CostReport& r : await(Pesk::costHistory(client, months))) got << r.month;
  EXPECT_EQ(got, (QStringList{"2024-10", "2024-11", "2025-01", "2025-02", "2025-03"}));
  QStringList asked;
  for (const auto& r : orvo.requests()) asked << r.target;
  // Sorted first, because the order in which the requests arrive is not part of what is checked.
  std::sort(asked.begin(), asked.end());
  EXPECT_EQ(asked.first(), "/api/v1/costs/by-project?month=2024-10");
  EXPECT_EQ(asked.size(), 6);

  orvo.server().clearRequests();
  EXPECT_TRUE(await(Pesk::costHistory(client, {})).isEmpty());
  EXPECT_EQ(orvo.count(), 0);

  // Orvo down: a failure, not an empty history.
  orvo.server().setHandler([](const RecordedRequest&) -> std::optional<FakeResponse> {
    return FakeResponse::json(502, R"({"error":"hors ligne"})");
  });
  EXPECT_EQ(errorAs<PeskError>(failureOf(Pesk::costHistory(client, months))),
            PeskError::http(502, "hors ligne"));
}

TEST_F(GatheringTest, DearestRunsSortedRoadAndSummaryRoad) {
  // Midnight in Paris on 1 March is 23:00 UTC on 28 February, and that is the form the query must
  // carry.
  const QDateTime since = QDateTime(QDate(2025, 3, 1), QTime(0, 0), cal.timeZone);
  const QString sinceText = "since=2025-02-28T23%3A00%3A00Z";

  // Sorted road: both projects answer.
  orvo.server().setHandler([](const RecordedRequest& r) -> std::optional<FakeResponse> {
    if (r.target.contains("project_id=p1"))
      return FakeResponse::json(200, runsJson({runJson("a", 2), runJson("b", 0)}));
    return FakeResponse::json(200, runsJson({runJson("c", 5), runJson("d", 2)}));
  });
  QStringList ids;
  for (const RunCost& r : await(Pesk::dearestRuns(client, {"p1", "p2"}, since, 5, true)))
    ids << r.id();
  // Merged over both projects: c at 5 comes first, a and d tie at 2, and b is dropped for its zero
  // cost. The order of the tied pair is left unchecked.
  EXPECT_EQ(ids.first(), "c");
  EXPECT_EQ(ids.size(), 3);
  QStringList asked = orvoTargets();
  std::sort(asked.begin(), asked.end());
  EXPECT_EQ(asked, (QStringList{"/api/v1/runs?limit=5&sort=cost&project_id=p1&" + sinceText,
                                "/api/v1/runs?limit=5&sort=cost&project_id=p2&" + sinceText}));

  // One sorted read fails: the summaries of both projects' latest runs decide.
  orvo.server().clearRequests();
  // The sorted read of p2 fails while that of p1 hangs, so the fallback can start only if the
  // failure cancels the other read.
  orvo.server().setHandler([](const RecordedRequest& r) -> std::optional<FakeResponse> {
    if (r.target.contains("sort=cost&project_id=p2")) return FakeResponse::json(500, "{}");
    if (r.target.contains("sort=cost")) return FakeResponse::hang();  // cancelled with the road
    if (r.path.endsWith("/summary")) {
      // In "/api/v1/runs/x1/summary" the part before the first slash is empty and has index 0, so
      // the run id has index 4.
      const QString run = r.path.section('/', 4, 4);
      if (run == "x2") return FakeResponse::json(500, "{}");
      return FakeResponse::json(200, summaryJson(run, run == "x1" ? 0.5 : (run == "y1" ? 3 : 0)));
    }
    const QString p = r.target.contains("project_id=p1") ? "x" : "y";
    // The cost of 99 on the listed runs must be ignored: what counts is the summary of each.
    return FakeResponse::json(200, runsJson({runJson(p + "1", 99), runJson(p + "2", 99)}));
  });
  QList<double> costs;
  for (const RunCost& r : await(Pesk::dearestRuns(client, {"p1", "p2"}, since, 5, true)))
    costs << r.usd;
  // y1 gives 3 and x1 gives 0.5. The summary of x2 fails and is skipped without ending the whole
  // read, and y2 costs nothing.
  EXPECT_EQ(costs, (QList<double>{3, 0.5}));
  const QStringList listed = orvoTargets().filter("limit=20");
  EXPECT_EQ(listed, (QStringList{"/api/v1/runs?limit=20&project_id=p1&" + sinceText,
                                 "/api/v1/runs?limit=20&project_id=p2&" + sinceText}));
  EXPECT_EQ(orvoTargets().filter("/summary").size(), 4);

  // Unsorted, five projects: the first three only, one after another.
  orvo.server().clearRequests();
  // A limit of 0 empties the result but does not spare the lists, which is what lets the test
  // count them.
  EXPECT_TRUE(await(Pesk::dearestRuns(client, {"p1", "p2", "p3", "p4", "p5"}, since, 0, false))
                  .isEmpty());
  EXPECT_EQ(orvoTargets().filter("limit=20").size(), 3);
  EXPECT_TRUE(orvoTargets().filter("project_id=p4").isEmpty());

  // No project: no request. Orvo down: a failure.
  orvo.server().clearRequests();
  EXPECT_TRUE(await(Pesk::dearestRuns(client, {}, since, 5, true)).isEmpty());
  EXPECT_EQ(orvo.count(), 0);
  orvo.server().setHandler([](const RecordedRequest&) -> std::optional<FakeResponse> {
    return FakeResponse::json(502, R"({"error":"hors ligne"})");
  });
  // When the fallback fails too, its error is thrown, so an unreachable server is not mistaken for
  // a month without paid runs.
  EXPECT_EQ(errorAs<PeskError>(failureOf(Pesk::dearestRuns(client, {"p1"}, since, 5, true))),
            PeskError::http(502, "hors ligne"));
  // Cancelled: nothing more goes out.
  orvo.server().clearRequests();
  scope->cancel();
  EXPECT_TRUE(errorAs<Cancelled>(failureOf(Pesk::dearestRuns(client, {"p1"}, since, 5, true)))
                  .has_value());
  EXPECT_EQ(orvo.count(), 0);
}
