/*
 * Checks how the model loads projects from Orvo, follows their running jobs by polling, starts new
 * jobs and turns failures into messages. The harness records the polling waits instead of letting
 * them pass in real time, and onWait lets a test look at the model or change an answer at each of
 * them. Requests to Orvo and to the hub are recorded too, so loads and polls are checked by
 * counting. A test registers its answers before loading, and waits for Pellory's job to settle
 * before measuring anything else.
 */
#include "ProductsTestSupport.h"

#include "app/products/ReleasesModel.h"
#include "../hub/HubTestSupport.h"

#include <gtest/gtest.h>

namespace veldin::test {
namespace {

// Wraps the fields in a "job" object, the shape in which both the polling route and the routes
// that start a job answer here. Only the status decides whether following goes on; the step and
// the id stay the same.
QByteArray jobJson(const QString& status, int progress = 50, bool withGates = true) {
  QJsonObject job{{"id", "job-7"}, {"kind", "check"}, {"status", status}, {"step", "checking"},
                  {"progress", progress}};
  if (withGates) job.insert("gates", QJsonArray{});
  return jsonBytes(QJsonObject{{"job", job}});
}

// The idle session is built from this harness and the secret store, so the store has to be
// declared before it. The hub answers 503 unless a test changes that.
struct ReleasesHarness : ProductsHarness {
  std::shared_ptr<MemorySecretStore> secrets = std::make_shared<MemorySecretStore>();
  std::shared_ptr<QList<HttpRequest>> hubRequests = std::make_shared<QList<HttpRequest>>();
  int hubStatus = 503;
  std::unique_ptr<TessaretSession> idle = idleSession(*this, secrets);

  std::unique_ptr<ReleasesModel> model() {
    ReleasesModel::Services s;
    s.orvo = services();
    s.hub.session = idle.get();
    s.hub.secrets = secrets;
    auto seen = hubRequests;
    // The status is read through this pointer at each call, so a later change of hubStatus takes
    // effect; the harness must therefore outlive the model. The request list is shared and lives
    // on by itself.
    const int* status = &hubStatus;
    s.hub.send = [seen, status](HttpRequest request) -> QCoro::Task<HttpResult> {
      seen->append(request);
      HttpResult r;
      r.status = *status;
      co_return r;
    };
    return std::make_unique<ReleasesModel>(std::move(s));
  }
  // A load reads Pellory's release once, so this count tells how many loads have run: 2 means the
  // first load and the reload that ends a polling loop.
  int releaseReads() const { return int(orvo.requestsTo("/api/v1/projects/p-pellory/release").size()); }
};

// Returns null before the first successful load, and for a product without release info. The
// pointer reaches into the model's state, so tests that go on to start a job copy the info first.
const ReleaseInfo* infoOf(const ReleasesModel& model, const QString& id) {
  if (!model.state()) return nullptr;
  for (const ReleaseItem& item : model.state()->items)
    if (item.info && item.info->projectID == id) return &*item.info;
  return nullptr;
}

// Orvo reports Pellory's check running: the first poll comes after one second, each poll after
// another, and the finished job reloads at once; that reload follows nothing more.
TEST(ReleasesModel, FollowsARunningJobInVirtualTime) {
  ReleasesHarness h;
  // The queued answer serves the first poll and the standing one every later poll: running, then
  // done.
  h.orvo.enqueue("GET", "/api/v1/jobs/job-7", FakeResponse::json(200, jobJson("running", 70)));
  h.orvo.on("GET", "/api/v1/jobs/job-7", FakeResponse::json(200, jobJson("done", 100)));
  auto model = h.model();
  // Read at each of the loop's waits: the poll may end before the load that started it does.
  QList<bool> running;
  *h.onWait = [&](int) { running.append(model->running("p-pellory")); };
  await(model->load());
  ASSERT_TRUE(spinUntil([&] { return h.releaseReads() == 2 && !model->running("p-pellory"); }));
  // The product counted as running at both waits, the one before the first poll and the one before
  // the second.
  EXPECT_EQ(running, (QList<bool>{true, true}));
  EXPECT_EQ(*h.waits, (std::vector<qint64>{1000, 1000}));
  EXPECT_EQ(model->jobs().value("p-pellory").status, "done");
  // The job reported an empty list of checks: that list is shown, not the info's.
  ASSERT_NE(infoOf(*model, "p-pellory"), nullptr);
  EXPECT_TRUE(model->gates(*infoOf(*model, "p-pellory")).isEmpty());
  // A loop wrongly started by the reload would need the event loop to show itself. After this
  // pause the counts must still be two polls and two loads.
  QTest::qWait(20);
  EXPECT_EQ(h.orvo.requestsTo("/api/v1/jobs/job-7").size(), 2);
  EXPECT_EQ(h.releaseReads(), 2);
}

// Both loads see the same running job, but the second must not start a loop of its own.
TEST(ReleasesModel, TwoLoadsStartOneLoopPerProject) {
  ReleasesHarness h;
  h.orvo.on("GET", "/api/v1/jobs/job-7", FakeResponse::json(200, jobJson("running")));
  int stopAt = 3;
  *h.onWait = [&](int n) {
    // Waits are numbered from 1. The answer changes during the third, so the third poll reads
    // "done" and ends the loop: three waits, three polls. A second loop would add its own to both
    // counts.
    if (n == stopAt) h.orvo.on("GET", "/api/v1/jobs/job-7", FakeResponse::json(200, jobJson("done")));
  };
  auto model = h.model();
  // Both loads are started before either is awaited, so they overlap.
  auto a = model->load();
  auto b = model->load();
  await(std::move(a));
  await(std::move(b));
  ASSERT_TRUE(spinUntil([&] { return !model->running("p-pellory"); }));
  QTest::qWait(20);
  EXPECT_EQ(h.waits->size(), std::size_t(stopAt));
  EXPECT_EQ(h.orvo.requestsTo("/api/v1/jobs/job-7").size(), stopAt);
}

// A poll that fails ends its loop with a reload; the product no longer counts as running, and
// the next load follows Orvo's job again.
TEST(ReleasesModel, AFailedPollLetsTheNextLoadFollowAgain) {
  ReleasesHarness h;
  h.orvo.on("GET", "/api/v1/jobs/job-7", FakeResponse::json(500, R"({"error":"boom"})"));
  auto model = h.model();
  await(model->load());
  ASSERT_TRUE(spinUntil([&] { return h.releaseReads() == 2 && !model->running("p-pellory"); }));
  QTest::qWait(20);
  // The reload after the failure sees the same job in Orvo's answer but does not follow it;
  // otherwise a standing error would cause an endless chain of polls and reloads.
  EXPECT_EQ(h.orvo.requestsTo("/api/v1/jobs/job-7").size(), 1);
  EXPECT_EQ(model->jobs().value("p-pellory").status, "running");  // the last job read stays
  h.orvo.on("GET", "/api/v1/jobs/job-7", FakeResponse::json(200, jobJson("done")));
  // Read at the new loop's wait: its poll may end before the load that started it does.
  std::optional<bool> running;
  *h.onWait = [&](int) { running = model->running("p-pellory"); };
  await(model->load());
  ASSERT_TRUE(spinUntil([&] { return model->jobs().value("p-pellory").status == "done"; }));
  EXPECT_EQ(running, true);
  // Four reads: the first load and the reload after its failed poll, then the second load and the
  // reload after its finished job.
  ASSERT_TRUE(spinUntil([&] { return h.releaseReads() == 4; }));
}

TEST(ReleasesModel, AFinishedJobReloadsAtOnce) {
  ReleasesHarness h;
  h.orvo.on("GET", "/api/v1/jobs/job-7", FakeResponse::json(200, jobJson("done")));
  auto model = h.model();
  await(model->load());
  // Pellory's own loop has to end first, or its waits and its reload would mix with those measured
  // below.
  ASSERT_TRUE(spinUntil([&] { return !model->running("p-pellory") && h.releaseReads() == 2; }));
  QTest::qWait(20);  // the loop's reload has ended
  h.waits->clear();
  // A copy, because the reload that follows start() replaces the state this info comes from.
  const ReleaseInfo tobrin = *infoOf(*model, "p-tobrin");
  h.orvo.on("POST", "/api/v1/projects/p-tobrin/release/check",
            FakeResponse::json(200, jsonBytes(QJsonObject{{"job", QJsonObject{{"id", "job-9"}, {"kind", "check"},
                                                                            {"status", "failed"}, {"step", "done"},
                                                                            {"progress", 100}}}})));
  const int reads = int(h.orvo.requestsTo("/api/v1/projects").size());
  auto started = model->start(tobrin, false);
  // start() marks the product before it first suspends, so the flag is already set while the task
  // has not been awaited.
  EXPECT_TRUE(model->running("p-tobrin"));  // busy from the press until Orvo answers
  await(std::move(started));
  ASSERT_TRUE(spinUntil([&] { return int(h.orvo.requestsTo("/api/v1/projects").size()) == reads + 1; }));
  // A job that comes back already finished is never polled: one reload and no wait. Its "failed"
  // status belongs to the job and does not become an error of the model.
  EXPECT_TRUE(h.waits->empty());
  EXPECT_FALSE(model->running("p-tobrin"));
  EXPECT_EQ(model->error(), std::nullopt);
}

// A 404 has two meanings. With an empty body the route itself is unknown, and the message asks for
// an update of Orvo; with a JSON error the route exists, and Orvo's own reason is shown.
TEST(ReleasesModel, StartFailures) {
  struct Case {
    const char* name;
    FakeResponse answer;
    bool noKey;
    QString expected;
  };
  const QList<Case> cases{
      {"unknown endpoint", FakeResponse::empty(404), false,
       "Cet Orvo ne sait pas encore faire les sorties. Mets Orvo à jour."},
      {"unknown project", FakeResponse::json(404, R"({"error":"projet inconnu"})"), false,
       PeskError::description(std::make_exception_ptr(PeskError::http(404, "projet inconnu")))},
      {"no key", FakeResponse::empty(200), true,
       PeskError::description(std::make_exception_ptr(PeskError::noKey("/home/x/.config/pesk/api_key")))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ReleasesHarness h;
    auto model = h.model();
    await(model->load());
    const ReleaseInfo tobrin = *infoOf(*model, "p-tobrin");
    h.orvo.on("POST", "/api/v1/projects/p-tobrin/release", c.answer);
    // The key is taken away only after the load, which needs it to supply Tobrin's info.
    h.noKey = c.noKey;
    await(model->start(tobrin, true));
    EXPECT_EQ(model->error(), std::optional<QString>(c.expected));
    EXPECT_FALSE(model->running("p-tobrin"));
    EXPECT_FALSE(c.expected.startsWith("Orvo ne répond pas."));
  }
}

TEST(ReleasesModel, HistoryNeedsATokenAndSaysWhatTheHubLacks) {
  ReleasesHarness h;
  h.orvo.on("GET", "/api/v1/jobs/job-7", FakeResponse::json(200, jobJson("done")));
  auto model = h.model();
  await(model->load());
  ASSERT_TRUE(spinUntil([&] { return !model->running("p-pellory") && h.releaseReads() == 2; }));
  QTest::qWait(20);
  EXPECT_TRUE(h.hubRequests->isEmpty());  // no token: no hub call
  EXPECT_EQ(model->history(), std::nullopt);
  // The same model is used on both sides of this line: the token is looked up at load time, so
  // storing it is enough for the next load to call the hub.
  h.secrets->set("tessaret", "hub-token");
  await(model->load());
  ASSERT_FALSE(h.hubRequests->isEmpty());
  bool carried = false;
  for (const auto& [name, value] : h.hubRequests->first().headers)
    carried = carried || (name == "X-Joomla-Token" && value == "hub-token");
  EXPECT_TRUE(carried);
  EXPECT_EQ(model->history(), std::nullopt);  // the hub unavailable: no note

  using A = TessaretAPI::Answer<QStringList>;
  // The list in a good answer holds the releases the hub does not have yet. An empty list and an
  // unavailable hub both give no note; a signed-out one asks to reconnect.
  EXPECT_EQ(ReleasesModel::historyNote(A::ok({})), std::nullopt);
  EXPECT_EQ(ReleasesModel::historyNote(A::unavailable()), std::nullopt);
  EXPECT_EQ(ReleasesModel::historyNote(A::ok({"Tobrin 1.3.2", "Wesk 2.0"})),
            "Pas encore dans l’historique de Tessaret : Tobrin 1.3.2, Wesk 2.0. Veldin réessaie au prochain « Actualiser ».");
  EXPECT_EQ(ReleasesModel::historyNote(A::signedOut()),
            TessaretAPI::reconnect() + " Les sorties seront inscrites dans Tessaret ensuite.");
}

TEST(ReleasesModel, AFailedLoadKeepsTheListAndTheNextClearsTheError) {
  ReleasesHarness h;
  h.orvo.on("GET", "/api/v1/jobs/job-7", FakeResponse::json(200, jobJson("done")));
  auto model = h.model();
  await(model->load());
  ASSERT_TRUE(spinUntil([&] { return !model->running("p-pellory"); }));
  // Taken before the failing load, to compare with afterwards: the error is set beside the list
  // and does not replace it.
  const auto state = model->state();
  h.orvo.on("GET", "/api/v1/projects", FakeResponse::json(500, R"({"error":"boom"})"));
  await(model->load());
  EXPECT_EQ(model->state(), state);
  EXPECT_TRUE(model->error().has_value());
  h.orvo.on("GET", "/api/v1/projects", FakeResponse::json(200, h.projects()));
  await(model->load());
  EXPECT_EQ(model->error(), std::nullopt);
}

}  // namespace
}  // namespace veldin::test
