#include "app/hub/DocsModel.h"
#include "app/products/TessaretSection.h"
#include "core/hub/Forvale.h"
#include "app/services/TessaretSession.h"
#include "core/hub/TessaretEndpoints.h"
#include "support/Await.h"
#include "support/FakeHub.h"
#include "../hub/HubTestSupport.h"
#include "../orvo/OrvoTestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

namespace veldin::test {
namespace {

namespace Endpoints = TessaretAPI::Endpoints;

const QByteArray spaces = R"({"spaces":[
  {"id":4,"alias":"pellory","title":"Pellory","current_version":"1.4.0","release_date":"2026-03-14 10:00:00",
   "doc_url":"https://docs.example/pellory","download_url":"pas une adresse"},
  {"id":6,"alias":"wesk","title":"Wesk"}]})";

QByteArray topics(int count) {
  QJsonArray rows;
  for (int i = 0; i < count; ++i)
    rows.append(QJsonObject{{"id", 100 + i}, {"title", QStringLiteral("Sujet %1").arg(i)},
                            {"type", i == 0 ? "bug" : i == 1 ? "idee" : "annonce"}, {"status", "open"}});
  return QJsonDocument(QJsonObject{{"topics", rows}}).toJson(QJsonDocument::Compact);
}

Project product(const QString& id, const QString& name, const QString& hub) {
  Project p;
  p.id = id;
  p.name = name;
  p.hubProduct = hub;
  return p;
}

struct SectionFixture : ::testing::Test {
  FakeHub hub;
  OrvoHarness orvo;
  std::unique_ptr<TessaretSession> session = signedInSession(hub, orvo);

  void SetUp() override { hub.setForumKey("forum-key"); }

  std::unique_ptr<TessaretSection> section(const Project& p) {
    auto s = std::make_unique<TessaretSection>(p, reportServices(hub, orvo, session.get()));
    return s;
  }
  // Widgets added to a shown section show on the next turn of the event loop: it comes before
  // what shows is read.
  static void shown() { QCoreApplication::sendPostedEvents(); }
  QStringList labels(QWidget* w) {
    shown();
    QStringList out;
    for (auto* l : w->findChildren<QLabel*>())
      if (!l->isHidden()) out << l->text();
    return out;
  }
};

}  // namespace

TEST(HubSection, PublishedVersionAndLinks) {
  CommunitySpace s;
  EXPECT_EQ(HubSection::published(s), "aucune");
  s.releaseDate = "2026-03-14 10:00:00";
  EXPECT_EQ(HubSection::published(s), "du 2026-03-14");
  s.currentVersion = "1.4.0";
  EXPECT_EQ(HubSection::published(s), "1.4.0 du 2026-03-14");
  EXPECT_EQ(HubSection::link(std::nullopt), std::nullopt);
  EXPECT_EQ(HubSection::link(QString("pas une adresse")), std::nullopt);
  EXPECT_EQ(HubSection::link(QString("javascript:alert(1)")), std::nullopt);
  EXPECT_EQ(HubSection::link(QString("https://docs.example/p")), QUrl("https://docs.example/p"));
}

TEST_F(SectionFixture, ShowsTheSpaceAndAtMostFifteenTopics) {
  hub.on("GET", Endpoints::spaces(), FakeResponse::json(200, spaces));
  hub.on("GET", Endpoints::topics(), FakeResponse::json(200, topics(20)));
  auto s = section(product("p-pellory", "Pellory", "pellory"));
  s->show();
  ASSERT_TRUE(spinUntil([&] { return s->topics().size() == 20; }));
  shown();
  EXPECT_EQ(s->findChild<QLabel*>("hub.version")->text(), "1.4.0 du 2026-03-14");
  // The download text is no address: only the documentation link.
  QStringList links;
  for (auto* b : s->findChildren<QPushButton*>())
    if (!b->isHidden()) links << b->text();
  EXPECT_EQ(links, QStringList{"Documentation"});
  QList<QToolButton*> rows;
  for (auto* b : s->findChildren<QToolButton*>("hub.topic"))
    if (!b->isHidden()) rows << b;
  ASSERT_EQ(rows.size(), 15);
  EXPECT_EQ(rows[0]->findChild<QLabel*>("hub.topic.kind")->text(), "Bug");
  EXPECT_EQ(rows[1]->findChild<QLabel*>("hub.topic.kind")->text(), QString::fromUtf8("Idée"));
  EXPECT_EQ(rows[2]->findChild<QLabel*>("hub.topic.kind")->text(), "annonce");
  EXPECT_EQ(rows[0]->toolTip(), "Ouvrir dans Veldin");
}

TEST_F(SectionFixture, NotesTable) {
  struct Case {
    const char* name;
    QByteArray spacesBody;
    int status;
    QString note;
  };
  const QList<Case> cases = {
      {"no space", R"({"spaces":[{"id":6,"alias":"wesk","title":"Wesk"}]})", 200,
       QString::fromUtf8("Pas d’espace pour ce produit dans Tessaret.")},
      {"forum down", "{}", 500, DocsModel::forumSilent()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    hub.on("GET", Endpoints::spaces(), FakeResponse::json(c.status, c.spacesBody));
    auto s = section(product("p-pellory", "Pellory", "pellory"));
    await(s->load());
    EXPECT_EQ(s->note(), std::optional<QString>(c.note));
    EXPECT_EQ(s->findChild<QLabel*>("hub.note")->text(), c.note);
  }
}

TEST_F(SectionFixture, SignedOutInvitesAndAsksNothing) {
  session->signOut();
  auto s = section(product("p-pellory", "Pellory", "pellory"));
  s->show();
  await(s->load());
  EXPECT_TRUE(labels(s.get()).contains(
      QString::fromUtf8("Connecte Veldin à Tessaret pour voir la version, les bugs et les idées.")));
  EXPECT_EQ(hub.forum.count(), 0);
}

TEST_F(SectionFixture, OfTwoOverlappingLoadsTheLastStartedWins) {
  // The first load's spaces answer comes late and names no space for the product.
  hub.enqueue("GET", Endpoints::spaces(),
              [] {
                FakeResponse r = FakeResponse::json(200, R"({"spaces":[]})");
                r.delayMs = 300;
                return r;
              }());
  hub.on("GET", Endpoints::spaces(), FakeResponse::json(200, spaces));
  hub.on("GET", Endpoints::topics(), FakeResponse::json(200, topics(2)));
  auto s = section(product("p-pellory", "Pellory", "pellory"));
  auto first = s->load();
  ASSERT_TRUE(spinUntil([&] { return hub.forum.count() == 1; }));
  auto second = s->load();
  await(std::move(second));
  await(std::move(first));
  EXPECT_TRUE(s->space());
  EXPECT_EQ(s->note(), std::nullopt);
  EXPECT_EQ(s->topics().size(), 2);
}

}  // namespace veldin::test
