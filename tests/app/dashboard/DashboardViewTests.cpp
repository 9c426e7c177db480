// The dashboard screen off-screen against the fake Orvo, hub and forum: the family picker, Ctrl+R,
// the toast on a virtual clock, unpinning, the mission creation through its confirmation, and the
// pictures of the board, light and dark.
#include "app/dashboard/DashboardContent.h"
#include "app/dashboard/DashboardView.h"
#include "app/dashboard/ToHandleList.h"

#include "app/FakeSleeper.h"
#include "app/Snapshots.h"
#include "support/Await.h"
#include "support/FakeHub.h"
#include "support/FakeOrvo.h"

#include "core/hub/TessaretEndpoints.h"

#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace veldin;
using namespace veldin::test;

namespace {

const QString kBugs = QStringLiteral("/api/index.php/v1/interactions/bugs");

QJsonObject bugRow(int id, const QString& title, const QString& product, const QString& gravity = "high",
                   const QString& type = "bug") {
  return {{"id", id}, {"type", "bugs"},
          {"attributes", QJsonObject{{"title", title}, {"project", product}, {"gravity", gravity}, {"status", "new"},
                                     {"type", type}, {"created", QDateTime::currentDateTimeUtc().addSecs(-id * 3600).toString(Qt::ISODate)}}}};
}

KestromAlert urgentAlert() {
  KestromFinding f;
  f.key = "web|openssl|3.0.1";
  f.host = "web";
  f.name = "openssl";
  f.version = "3.0.1";
  f.severity = "critical";
  f.kev = true;
  f.title = "Faille connue";
  return KestromAlert{{f}, QDateTime::currentDateTimeUtc().addDays(-1), std::nullopt};
}

struct Screen {
  QTemporaryDir dir;
  FakeOrvo orvo;
  FakeHub hub;
  FakeSleeper sleeper;
  Defaults defaults = Defaults::iniFile(dir.filePath("defaults.ini"));
  std::unique_ptr<DashboardModel> model;
  std::unique_ptr<DashboardView> view;
  QList<Blocker::Target> opened;

  Screen() {
    orvo.serveSample(SampleStudio::make(QDateTime::currentDateTimeUtc()));
    hub.setForumKey("forum-key");
    const QJsonArray rows{bugRow(5, QString::fromUtf8("déc. 26 · Export PDF"), "zarni"),
                          bugRow(6, QString::fromUtf8("déc. 26 · Mode sombre"), "atelier", "low"),
                          bugRow(7, QStringLiteral("Plantage au lancement"), "pellory", "critical")};
    hub.hub.on("GET", kBugs, FakeResponse::json(200, QJsonDocument(QJsonObject{{"data", rows}}).toJson()));
    hub.on("GET", TessaretAPI::Endpoints::topics(), FakeResponse::json(200, FakeHub::topics({})));
    Pins pins(defaults);
    pins.toggle(Pin::bug("7"), QStringLiteral("Plantage au lancement"));
    pins.toggle(Pin::project("p-pellory"), QStringLiteral("Pellory"));
    DashboardModel::Services s;
    s.client = [this] { return orvo.client(); };
    s.signedIn = [] { return true; };
    s.token = []() -> QCoro::Task<std::optional<QString>> { co_return std::optional<QString>(QStringLiteral("hub-token")); };
    s.signOut = [](const QString&) {};
    s.send = hub.sender();
    s.security = [] { return std::optional<QList<KestromAlert>>(QList<KestromAlert>{urgentAlert()}); };
    s.defaults = defaults;
    model = std::make_unique<DashboardModel>(s);
    DashboardView::Services v;
    v.open = [this](const Blocker::Target& t) { opened << t; };
    v.sleep = sleeper.sleeper();
    view = std::make_unique<DashboardView>(*model, v);
    view->resize(1200, 900);
    view->show();
  }
  ~Screen() {
    view.reset();
    sleeper.endPending();
  }
  template <typename T = QWidget>
  T* named(const QString& accessible) {
    for (T* w : view->findChildren<T*>())
      if (w->accessibleName() == accessible && w->isVisibleTo(view.get())) return w;
    return nullptr;
  }
  QLabel* toast() { return view->findChild<QLabel*>(QStringLiteral("dashboard.toast")); }
};

TEST(DashboardView, ShowsProgressThenTheBoardAndTheFamilyPickerSendsNothing) {
  Screen s;
  EXPECT_FALSE(s.view->content());
  EXPECT_FALSE(s.view->findChild<QLabel*>(QStringLiteral("dashboard.updated"))->isVisibleTo(s.view.get()));
  await(s.model->load());
  ASSERT_TRUE(s.view->content());
  EXPECT_TRUE(s.view->findChild<QLabel*>(QStringLiteral("dashboard.updated"))->text().startsWith(QString::fromUtf8("À jour ")));
  auto* family = s.named<QComboBox>(QStringLiteral("Famille"));
  ASSERT_TRUE(family);
  ASSERT_EQ(family->count(), 3);
  EXPECT_EQ(family->itemText(0), QStringLiteral("Toutes les familles"));
  const int requests = s.orvo.count();
  family->setCurrentIndex(2);
  EXPECT_EQ(s.model->family(), family->itemData(2).toString());
  EXPECT_EQ(s.view->content()->board().activeProjects, s.model->board()->activeProjects);
  family->setCurrentIndex(0);
  EXPECT_EQ(s.model->family(), std::nullopt);
  EXPECT_EQ(s.orvo.count(), requests);
}

TEST(DashboardView, CtrlRAsksForOneLoadAndAFailedFirstLoadShowsItsLine) {
  Screen s;
  s.orvo.on("GET", "/api/v1/projects", FakeResponse::json(500, R"({"error":"en panne"})"));
  await(s.model->load());
  auto* error = s.view->findChild<QWidget*>(QStringLiteral("dashboard.error"));
  ASSERT_TRUE(error);
  EXPECT_EQ(error->accessibleName(), PeskError::http(500, QStringLiteral("en panne")).errorDescription());
  s.orvo.on("GET", "/api/v1/projects", FakeResponse::json(200, QJsonDocument(QJsonObject{{"projects", s.orvo.sample().projects}}).toJson()));
  const int loads = s.model->loads();
  s.view->findChild<QPushButton*>(QStringLiteral("dashboard.refresh"))->setFocus();
  QTest::keyClick(s.view.get(), Qt::Key_R, Qt::ControlModifier);
  ASSERT_TRUE(spinUntil([&] { return s.model->loads() == loads + 1 && !s.model->loading(); }));
  EXPECT_TRUE(s.view->content());
}

TEST(DashboardView, TheReportsToHandleKeepTheKeyboardAcrossAReload) {
  Screen s;
  await(s.model->load());
  ASSERT_TRUE(s.view->content());
  auto* list = s.view->findChild<ToHandleList*>();
  ASSERT_TRUE(list);
  ASSERT_GE(list->visible().size(), 2);
  list->setFocus();
  QTest::keyClick(s.view->focusWidget(), Qt::Key_J);
  const auto first = list->visible()[0].ref;
  EXPECT_EQ(list->state().current, first);
  // A board change (a closed report sheet, a new Orvo revision) rebuilds the sections.
  await(s.model->load());
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  auto* again = s.view->findChild<ToHandleList*>();
  ASSERT_TRUE(again);
  EXPECT_EQ(s.view->focusWidget(), again);
  EXPECT_EQ(again->state().current, first);
  QTest::keyClick(s.view->focusWidget(), Qt::Key_J);
  EXPECT_EQ(again->state().current, again->visible()[1].ref);
}

TEST(DashboardView, TheToastStaysSixSecondsOfTheFirstTimerAndLeavesWithTheScreen) {
  Screen s;
  await(s.model->load());
  s.model->setNotice(QStringLiteral("1 carte créée dans Orvo."));
  ASSERT_TRUE(s.toast()->isVisibleTo(s.view.get()));
  EXPECT_EQ(s.toast()->text(), QString::fromUtf8("1 carte créée dans Orvo."));
  ASSERT_EQ(s.sleeper.pending().size(), 1);
  EXPECT_EQ(s.sleeper.pending().at(0).ms, std::chrono::milliseconds(6000));
  s.model->setNotice(QStringLiteral("2 cartes créées dans Orvo."));
  EXPECT_EQ(s.toast()->text(), QString::fromUtf8("2 cartes créées dans Orvo."));
  EXPECT_EQ(s.sleeper.pending().size(), 1);  // no new 6 seconds
  s.sleeper.endPending();
  ASSERT_TRUE(spinUntil([&] { return !s.model->notice(); }));
  EXPECT_FALSE(s.toast()->isVisibleTo(s.view.get()));

  s.model->setNotice(QStringLiteral("Encore"));
  s.view->hide();
  EXPECT_FALSE(s.model->notice());
  // A notice set while away waits for the screen.
  s.model->setNotice(QStringLiteral("Plus tard"));
  EXPECT_TRUE(s.toast()->isHidden());
  s.view->show();
  EXPECT_EQ(s.toast()->text(), QStringLiteral("Plus tard"));
  EXPECT_TRUE(s.toast()->isVisibleTo(s.view.get()));
}

TEST(DashboardView, UnpinRemovesTheLineAndCreatingCardsGoesThroughTheConfirmation) {
  Screen s;
  await(s.model->load());
  ASSERT_EQ(s.model->pinned().size(), 2);
  s.named<QToolButton>(QString::fromUtf8("Désépingler"))->click();
  EXPECT_EQ(s.model->pins().size(), 1);
  EXPECT_EQ(Pins(s.defaults).all().size(), 1);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QCoreApplication::processEvents();

  auto* create = s.named<QPushButton>(QString::fromUtf8("Créer dans Orvo (2)…"));
  ASSERT_TRUE(create);
  create->click();
  QMessageBox* box = s.view->content()->confirmation();
  ASSERT_TRUE(box);
  EXPECT_EQ(box->text(), QString::fromUtf8("Créer 2 cartes dans Orvo ?"));
  box->findChild<QPushButton*>(QStringLiteral("cards.confirm.create"))->click();
  ASSERT_TRUE(spinUntil([&] { return s.model->notice().has_value(); }));
  int posts = 0;
  for (const auto& r : s.orvo.requests()) posts += r.method == "POST" && r.path.endsWith("/missions");
  EXPECT_EQ(posts, 2);
  EXPECT_EQ(s.toast()->text(), QString::fromUtf8("2 cartes créées dans Orvo."));
}

TEST(DashboardView, ARowLeadsWhereItPoints) {
  Screen s;
  await(s.model->load());
  auto* list = s.view->content()->findChild<ToHandleList*>();
  ASSERT_TRUE(list);
  list->setFocus();
  QTest::keyClick(list, Qt::Key_J);
  QTest::keyClick(list, Qt::Key_Return);
  ASSERT_EQ(s.opened.size(), 1);
  EXPECT_TRUE(std::holds_alternative<Report>(s.opened[0]));
}

TEST(DashboardView, SnapshotsOfTheBoardLightAndDark) {
  Screen s;
  await(s.model->load());
  const auto board = s.model->board();
  ASSERT_TRUE(board);
  EXPECT_TRUE(board->needsAttention());
  for (bool dark : {false, true}) {
    const QImage image = renderSnapshot(*board, dark, s.model->morning(), s.model->pinned());
    EXPECT_EQ(image.width(), 2360);
    ASSERT_TRUE(image.save(snapshotPath(dark ? QStringLiteral("Dashboard-dark.png") : QStringLiteral("Dashboard.png"))));
  }
}

}  // namespace
