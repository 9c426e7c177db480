/*
 * Checks the part of a product's page that shows its hub space and topics, against a fake hub and
 * without a real network. A test scripts the spaces and topics replies, builds a section for a
 * product, starts a load by showing it or by calling load(), then compares the getters with the
 * labels and buttons found by object name. The replies have to be in place before the load starts,
 * since the section reads them then. The fixture owns the fake servers and the signed-in session
 * that the sections work on.
 */
#include "app/hub/DocsModel.h"
#include "app/products/TessaretSection.h"
#include "core/hub/Forvale.h"
#include "app/services/TessaretSession.h"
#include "core/hub/TessaretEndpoints.h"
#include "support/Await.h"
#include "support/FakeHub.h"
#include "../hub/HubTestSupport.h"
#include "../orvo/OrvoTestSupport.h"
#include "../Pixels.h"
#include "../Snapshots.h"
#include "app/widgets/Look.h"
#include "kit/Appearance.h"
#include "kit/Snapshot.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

namespace veldin::test {
namespace {

namespace Endpoints = TessaretAPI::Endpoints;

// The product under test matches the first space by its alias, "pellory". Its download_url is
// plain text, so it must give no button; the second space belongs to another product and has
// neither version nor date.
const QByteArray spaces = R"({"spaces":[
  {"id":4,"alias":"pellory","title":"Pellory","current_version":"1.4.0","release_date":"2026-03-14 10:00:00",
   "doc_url":"https://docs.example/pellory","download_url":"pas une adresse"},
  {"id":6,"alias":"wesk","title":"Wesk"}]})";

// Ids run from 100. The first topic is a bug, the second an idea and the rest "annonce", a kind
// without a French label of its own, so topics(3) holds each kind once.
QByteArray topics(int count) {
  QJsonArray rows;
  for (int i = 0; i < count; ++i)
    rows.append(QJsonObject{{"id", 100 + i}, {"title", QStringLiteral("Sujet %1").arg(i)},
                            {"type", i == 0 ? "bug" : i == 1 ? "idee" : "annonce"}, {"status", "open"}});
  return QJsonDocument(QJsonObject{{"topics", rows}}).toJson(QJsonDocument::Compact);
}

// `hub` is the alias looked up among the spaces, apart from the product's own id and name.
Project product(const QString& id, const QString& name, const QString& hub) {
  Project p;
  p.id = id;
  p.name = name;
  p.hubProduct = hub;
  return p;
}

// Member order matters: the session is built from the two fakes, so it is declared after them and
// destroyed before them.
struct SectionFixture : ::testing::Test {
  FakeHub hub;
  OrvoHarness orvo;
  std::unique_ptr<TessaretSession> session = signedInSession(hub, orvo);

  void SetUp() override { hub.setForumKey("forum-key"); }

  // The section gets a plain pointer to the session, which the fixture keeps owning. Tests hold
  // their sections as locals, so these are gone before the session is.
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
    // isHidden() asks about the label itself and not its parents, so this also works on a section
    // that was never shown, where isVisible() would be false for every label.
    for (auto* l : w->findChildren<QLabel*>())
      if (!l->isHidden()) out << l->text();
    return out;
  }
};

}  // namespace

TEST(HubSection, PublishedVersionAndLinks) {
  CommunitySpace s;
  EXPECT_EQ(HubSection::published(s), "aucune");
  // With a date and no version the text is the day alone: the time of "2026-03-14 10:00:00" is
  // dropped. Adding the version below puts it in front.
  s.releaseDate = "2026-03-14 10:00:00";
  EXPECT_EQ(HubSection::published(s), "du 2026-03-14");
  s.currentVersion = "1.4.0";
  EXPECT_EQ(HubSection::published(s), "1.4.0 du 2026-03-14");
  // No address, text that is not one and a javascript: scheme all give no link, so no button could
  // open them; an https address comes back as it was.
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
  // No load() here: showing the section starts the read. All 20 topics are held, while the limit
  // of fifteen checked below applies to the rows only.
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
  // A kind the section does not know is shown as the hub sent it.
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
  // Both notes come from the spaces read alone, so no topics reply is set. In the first case the
  // read succeeds but only "wesk" comes back, which does not match "pellory"; in the second the
  // read itself fails.
  const QList<Case> cases = {
      {"no space", R"({"spaces":[{"id":6,"alias":"wesk","title":"Wesk"}]})", 200,
       QString::fromUtf8("Pas d’espace pour ce produit dans Tessaret.")},
      {"forum down", "{}", 500, DocsModel::forumSilent()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    hub.on("GET", Endpoints::spaces(), FakeResponse::json(c.status, c.spacesBody));
    // A new section for each case, so that a note cannot be left over from the case before.
    auto s = section(product("p-pellory", "Pellory", "pellory"));
    await(s->load());
    EXPECT_EQ(s->note(), std::optional<QString>(c.note));
    EXPECT_EQ(s->findChild<QLabel*>("hub.note")->text(), c.note);
  }
}

TEST_F(SectionFixture, TopicStatusesInFrenchAndAFailedReadShowsItsSentence) {
  hub.on("GET", Endpoints::spaces(), FakeResponse::json(200, spaces));
  QJsonArray rows;
  const char* statuses[] = {"new", "in_progress", "resolved"};
  for (int i = 0; i < 3; ++i)
    rows.append(QJsonObject{{"id", 100 + i}, {"title", QStringLiteral("Sujet %1").arg(i)}, {"type", "bug"},
                            {"status", statuses[i]}});
  hub.on("GET", Endpoints::topics(),
         FakeResponse::json(200, QJsonDocument(QJsonObject{{"topics", rows}}).toJson(QJsonDocument::Compact)));
  auto s = section(product("p-pellory", "Pellory", "pellory"));
  await(s->load());
  QStringList shown;
  for (auto* l : s->findChildren<QLabel*>("hub.topic.status"))
    if (!l->isHidden()) shown << l->text();
  EXPECT_EQ(shown, (QStringList{"Nouveau", "En cours", QString::fromUtf8("Résolu")}));

  // The topics read fails: the rows held stay, with the hub's sentence; never "none".
  hub.on("GET", Endpoints::topics(), FakeResponse::json(500, "{}"));
  await(s->load());
  EXPECT_EQ(s->topics().size(), 3);
  EXPECT_EQ(s->topicsError(), std::optional<QString>(DocsModel::forumSilent()));
  auto* error = s->findChild<QLabel*>("hub.topics.error");
  ASSERT_TRUE(error);
  EXPECT_EQ(error->text(), DocsModel::forumSilent());

  // On a first load there is nothing held: the sentence, not "Aucun bug ni idée ouverts.".
  auto fresh = section(product("p-pellory", "Pellory", "pellory"));
  // The failing topics reply is still in place, so this section's very first read of them fails.
  await(fresh->load());
  EXPECT_TRUE(fresh->findChild<QLabel*>("hub.topics.error"));
  EXPECT_FALSE(labels(fresh.get()).contains(QString::fromUtf8("Aucun bug ni idée ouverts.")));
}

TEST_F(SectionFixture, SignedOutInvitesAndAsksNothing) {
  session->signOut();
  auto s = section(product("p-pellory", "Pellory", "pellory"));
  s->show();
  await(s->load());
  EXPECT_TRUE(labels(s.get()).contains(
      QString::fromUtf8("Connecte Veldin à Tessaret pour voir la version, les bugs et les idées.")));
  // Neither showing the section nor the explicit load may send the forum a request while signed
  // out.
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
  // The queued reply serves one request; later ones get this one.
  hub.on("GET", Endpoints::spaces(), FakeResponse::json(200, spaces));
  hub.on("GET", Endpoints::topics(), FakeResponse::json(200, topics(2)));
  auto s = section(product("p-pellory", "Pellory", "pellory"));
  auto first = s->load();
  // The first load must have taken the slow, empty reply before the second starts, or the second
  // could take it instead.
  ASSERT_TRUE(spinUntil([&] { return hub.forum.count() == 1; }));
  auto second = s->load();
  await(std::move(second));
  // The first load ends last, with no space found. Had it been applied, the space would be gone
  // and the note set.
  await(std::move(first));
  EXPECT_TRUE(s->space());
  EXPECT_EQ(s->note(), std::nullopt);
  EXPECT_EQ(s->topics().size(), 2);
}

// The kind of a topic is coloured inside its row's button, which draws its labels with its own
// text colour: red for a bug, orange for an idea and any other kind, the title in the accent
// colour; light and dark.
TEST_F(SectionFixture, TopicKindsKeepTheirColoursInsideTheirButtons) {
  hub.on("GET", Endpoints::spaces(), FakeResponse::json(200, spaces));
  hub.on("GET", Endpoints::topics(), FakeResponse::json(200, topics(3)));
  auto s = section(product("p-pellory", "Pellory", "pellory"));
  s->resize(640, 300);
  s->show();
  ASSERT_TRUE(spinUntil([&] { return s->topics().size() == 3; }));
  // The rows are collected once, before the appearance changes, so the same buttons have to
  // recolour themselves for dark.
  QList<QToolButton*> rows;
  for (auto* b : s->findChildren<QToolButton*>("hub.topic"))
    if (!b->isHidden()) rows << b;
  ASSERT_EQ(rows.size(), 3);
  struct Row {
    QString kind;
    // A function, because the expected colour is taken from the look of the current pass.
    std::function<QColor(const Look&)> colour;
    QColor other;  // the colour the kind must not take
  };
  for (const bool dark : {false, true}) {
    qim::applyAppearance(s.get(), qim::Appearance::forDark(dark));
    const Look look = Look::forDark(dark);
    const QList<Row> expected{{"Bug", [](const Look& l) { return l.red; }, look.orange},
                              {QString::fromUtf8("Idée"), [](const Look& l) { return l.orange; }, look.red},
                              {"annonce", [](const Look& l) { return l.orange; }, look.red}};
    for (int i = 0; i < 3; ++i) {
      SCOPED_TRACE((expected[i].kind + (dark ? " dark" : " light")).toStdString());
      QToolButton* row = rows[i];
      auto* kind = row->findChild<QLabel*>("hub.topic.kind");
      ASSERT_TRUE(kind);
      EXPECT_EQ(kind->text(), expected[i].kind);
      const QColor colour = expected[i].colour(look);
      // Text edges are blended with the background, so the check asks for more than 20 pixels near
      // the colour rather than an exact match.
      EXPECT_GT(countPixels(row, kind, [&](QColor c) { return nearColour(c, colour, 40); }), 20);
      // One pixel is enough to fail here, so the tolerance is tighter: 20 instead of 40.
      EXPECT_EQ(countPixels(row, kind, [&](QColor c) { return nearColour(c, expected[i].other, 20); }), 0);
      EXPECT_EQ(countPixels(row, kind, [&](QColor c) { return nearColour(c, look.primary, 40); }), 0);
      QLabel* title = nullptr;
      for (auto* l : row->findChildren<QLabel*>())
        if (l != kind) title = l;
      ASSERT_TRUE(title);
      EXPECT_GT(countPixels(row, title, [&](QColor c) { return nearColour(c, Look::accent(), 40); }), 20);
    }
    qim::writeSnapshot(s.get(), 640, dark, snapshotPath(dark ? "ProductHub-dark.png" : "ProductHub.png"));
  }
}

}  // namespace veldin::test
