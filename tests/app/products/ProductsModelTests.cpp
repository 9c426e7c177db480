#include "ProductsTestSupport.h"

#include <gtest/gtest.h>

namespace veldin::test {
namespace {

QStringList ids(const QList<Project>& projects) {
  QStringList out;
  for (const Project& p : projects) out << p.id;
  return out;
}

QStringList slugs(const QList<FamilyGroup>& groups) {
  QStringList out;
  for (const FamilyGroup& g : groups) {
    out << g.slug;
    for (const ProductNode& n : g.nodes) out << n.allIDs();
  }
  return out;
}

TEST(ProductsModel, LoadsTheSampleStudio) {
  ProductsHarness h;
  auto model = h.model();
  await(model->load());
  EXPECT_TRUE(model->loaded());
  EXPECT_FALSE(model->loading());
  EXPECT_EQ(model->error(), std::nullopt);
  EXPECT_EQ(model->projects().size(), 7);
  ASSERT_FALSE(model->groups().isEmpty());
  EXPECT_EQ(model->groups().first().slug, Family::sandbox);
  EXPECT_EQ(model->sandbox(), (QSet<QString>{"p-essais"}));
  EXPECT_FALSE(model->escalated().isEmpty());
  ASSERT_TRUE(model->costs().has_value());
  // The month of the injected clock, in the given calendar; all families.
  const auto costs = h.orvo.requestsTo("/api/v1/costs/by-project");
  ASSERT_EQ(costs.size(), 1);
  EXPECT_TRUE(costs[0].queryItems().contains(QPair<QString, QString>("month", "2026-03")));
}

// Each failure point of a load, after a first good load: what the screen keeps and what it says.
TEST(ProductsModel, FailuresKeepWhatTheyShould) {
  struct Case {
    const char* name;
    std::function<void(ProductsHarness&)> breakIt;
    bool error;            // an error line is set
    bool newProjects;      // the second list (without Zarni) is taken
    bool keepsEscalated;   // the first load's flags stay
    bool hasCosts;         // a cost report is held after the load
  };
  const QByteArray fewer = ProductsHarness().projects([](QJsonObject o) {
    return o["id"].toString() == "p-zarni" ? QJsonObject{} : o;
  });
  const QList<Case> cases{
      {"no key", [](ProductsHarness& h) { h.noKey = true; }, true, false, true, true},
      {"projects", [](ProductsHarness& h) {
         h.orvo.on("GET", "/api/v1/projects", FakeResponse::json(500, R"({"error":"boom"})"));
       }, true, false, true, true},
      {"families", [](ProductsHarness& h) {
         h.orvo.on("GET", "/api/v1/families", FakeResponse::json(500, R"({"error":"boom"})"));
       }, false, true, false, true},
      {"escalations", [](ProductsHarness& h) {
         h.orvo.on("GET", "/api/v1/escalations", FakeResponse::json(500, R"({"error":"boom"})"));
       }, true, true, true, true},
      {"costs", [](ProductsHarness& h) {
         h.orvo.on("GET", "/api/v1/costs/by-project", FakeResponse::json(500, R"({"error":"boom"})"));
       }, false, true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProductsHarness h;
    auto model = h.model();
    await(model->load());
    const QList<Family> families = model->families();
    const QSet<QString> escalated = model->escalated();
    ASSERT_FALSE(escalated.isEmpty());
    // The second load sees Zarni gone and no escalation any more.
    h.orvo.on("GET", "/api/v1/projects", FakeResponse::json(200, fewer));
    h.orvo.on("GET", "/api/v1/escalations", FakeResponse::json(200, R"({"escalations":[]})"));
    c.breakIt(h);
    await(model->load());
    EXPECT_TRUE(model->loaded());
    EXPECT_EQ(model->error().has_value(), c.error);
    EXPECT_EQ(ids(model->projects()).contains("p-zarni"), !c.newProjects);
    EXPECT_EQ(model->families(), families);
    EXPECT_EQ(model->escalated() == escalated, c.keepsEscalated);
    EXPECT_EQ(model->costs().has_value(), c.hasCosts);
    EXPECT_EQ(slugs(model->groups()), slugs(Products::grouped(model->projects(), model->families())));
  }
}

TEST(ProductsModel, NoKeyOnAFreshModelSaysSoAndLoadsNothing) {
  ProductsHarness h;
  h.noKey = true;
  auto model = h.model();
  await(model->load());
  EXPECT_TRUE(model->loaded());
  EXPECT_TRUE(model->projects().isEmpty());
  ASSERT_TRUE(model->error().has_value());
  EXPECT_EQ(*model->error(), *PeskError::unreachable(std::make_exception_ptr(
                                 PeskError::noKey("/home/x/.config/pesk/api_key"))));
  EXPECT_EQ(h.orvo.count(), 0);
}

// Calls during a load wait for it and for one more load, shared by all of them, that reads
// after the calls: their awaits end on data written after they were made.
TEST(ProductsModel, CallsDuringALoadJoinAndQueueOneMore) {
  ProductsHarness h;
  auto model = h.model();
  h.orvo.enqueue("GET", "/api/v1/projects", FakeResponse::json(200, h.projects()).after(80));
  const QByteArray fewer = h.projects([](QJsonObject o) {
    return o["id"].toString() == "p-zarni" ? QJsonObject{} : o;
  });
  h.orvo.on("GET", "/api/v1/projects", FakeResponse::json(200, fewer));
  auto first = model->load();
  EXPECT_TRUE(model->loading());
  auto second = model->load();
  auto third = model->load();
  await(std::move(second));
  EXPECT_FALSE(ids(model->projects()).contains("p-zarni"));
  await(std::move(third));
  await(std::move(first));
  EXPECT_EQ(h.orvo.requestsTo("/api/v1/projects").size(), 2);
  EXPECT_FALSE(model->loading());
  // Once idle, a call runs exactly one load.
  await(model->load());
  EXPECT_EQ(h.orvo.requestsTo("/api/v1/projects").size(), 3);
}

TEST(ProductsModel, MastersAndChoosableFamilies) {
  ProductsHarness h;
  auto model = h.model();
  await(model->load());
  const auto find = [&](const QString& id) {
    for (const Project& p : model->projects())
      if (p.id == id) return p;
    return Project{};
  };
  EXPECT_TRUE(model->isMaster(find("p-atelier")));
  EXPECT_FALSE(model->isMaster(find("p-tobrin")));
  Project orphan = find("p-tobrin");
  orphan.parentID = "p-unlisted";
  EXPECT_TRUE(model->isMaster(orphan));
  QStringList slugs;
  for (const Family& f : model->choosableFamilies()) slugs << f.slug;
  EXPECT_EQ(slugs, (QStringList{"outils", "jeux"}));
}

TEST(ProductsModel, SettersNotifyOnlyOnChange) {
  ProductsHarness h;
  auto model = h.model();
  int paths = 0;
  QObject::connect(model.get(), &ProductsModel::pathChanged, [&] { ++paths; });
  Project p;
  p.id = "p1";
  model->setPath({p});
  model->setPath({p});
  model->setPath({});
  EXPECT_EQ(paths, 2);
}

}  // namespace
}  // namespace veldin::test
