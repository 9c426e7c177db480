// The main window as composition root, against the fake Orvo: what loads at start, how
// revisions reload the dashboard and the security alerts, the router's cases, the hub session's
// reloads of the bugs, and the search and dashboard targets.
#include "app/products/LinkSheet.h"
#include "app/products/ProductDetailView.h"
#include "app/products/ProductsView.h"
#include "app/dashboard/TodayView.h"
#include "app/hub/NewRequestForm.h"
#include "app/orvo/RunView.h"
#include "app/dashboard/DashboardModel.h"
#include "app/dashboard/Today.h"
#include "app/hub/BugsModel.h"
#include "app/hub/BugsScreen.h"
#include "app/widgets/Placeholder.h"
#include "app/insights/SecurityModel.h"
#include "app/orvo/AutomationsView.h"
#include "app/orvo/CostsModel.h"
#include "app/products/ProductsModel.h"
#include "app/services/OpenRef.h"
#include "app/shell/AppWindows.h"
#include "app/shell/RootWindow.h"
#include "app/services/TessaretSession.h"
#include "app/widgets/Focus.h"
#include "app/widgets/Look.h"

#include "app/FakeSleeper.h"
#include "support/AppProcess.h"
#include "support/Await.h"
#include "support/FakeHub.h"
#include "support/FakeOrvo.h"
#include "support/ReadCountingStore.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QStyleOptionButton>
#include <QStackedWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QTreeView>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace veldin;
using namespace veldin::test;

namespace {

struct Root : ::testing::Test {
  QTemporaryDir dir;
  FakeOrvo orvo;
  FakeHub hub;
  FakeSleeper sleeper;
  std::shared_ptr<MemorySecretStore> store = std::make_shared<MemorySecretStore>();
  std::unique_ptr<TessaretSession> session;
  OpenRef router;
  int beeps = 0;
  int securityReads = 0;
  int timelineFetches = 0;

  void SetUp() override {
    orvo.serveSample(SampleStudio::make(QDateTime::currentDateTimeUtc()));
    // The stream stays open; each test sends the revisions it needs.
    orvo.on("GET", "/api/v1/system/updates", FakeResponse::stream(200, {}, true));
    TessaretSession::Services s;
    s.defaults = Defaults::iniFile(dir.filePath("d.ini"));
    s.secrets = store;
    s.send = hub.sender();
    session = std::make_unique<TessaretSession>(std::move(s));
  }

  ShellServices services() {
    ShellServices s;
    s.defaults = Defaults::iniFile(dir.filePath("d.ini"));
    s.secrets = store;
    s.sleep = sleeper.sleeper();
    const auto http = orvo.session();
    s.orvo = [http] { return PeskClient("test-key", http); };
    s.hubSend = hub.sender();
    s.security = [this] {
      ++securityReads;
      return std::optional<QList<KestromAlert>>();
    };
    s.timeline = [this]() -> QCoro::Task<QList<TimelineRelease>> {
      ++timelineFetches;
      co_return QList<TimelineRelease>{TimelineRelease{"wesk", "Wesk", "2.1", std::nullopt, std::nullopt}};
    };
    s.beep = [this] { ++beeps; };
    s.router = &router;
    s.hub = session.get();
    return s;
  }

  static bool until(const std::function<bool()>& done) { return QTest::qWaitFor(done, 10000); }

  // The window at its usual size, shown and active as a user's is, so that keys reach it.
  void showLive(RootWindow& window) {
    window.resize(1180, 760);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  }
};

TEST_F(Root, AtStartTheDashboardLoadsAtOnceAndTheProductsWaitForTheirScreen) {
  RootWindow window(services());
  window.show();
  ASSERT_TRUE(until([&] { return window.dashboard().input().has_value(); }));
  EXPECT_EQ(window.dashboard().loads(), 1);
  EXPECT_TRUE(sleeper.waits().isEmpty());  // no input yet: no wait before the first load
  EXPECT_FALSE(window.products().loaded());
  ASSERT_TRUE(until([&] { return window.bugs().loads() == 1 && window.security().loads() == 1; }));
  EXPECT_TRUE(window.bugs().bugs().isEmpty());  // signed out
  EXPECT_EQ(window.products().loads(), 0);
}

TEST_F(Root, TheCostsAndAutomationsScreensReadTheWindowsOrvo) {
  RootWindow window(services());
  auto* automations = qobject_cast<AutomationsView*>(window.page(Screen::automations));
  ASSERT_TRUE(automations);
  await(window.costs().load());
  await(automations->load());
  EXPECT_EQ(window.costs().error(), std::nullopt);
  EXPECT_FALSE(window.costs().reports().isEmpty());
  EXPECT_EQ(automations->state().error, std::nullopt);
  EXPECT_EQ(automations->state().tasks.size(), 3);
  for (const RecordedRequest& request : orvo.requests())
    EXPECT_EQ(request.header("Authorization"), QByteArray("Bearer test-key")) << request.target.toStdString();
}

TEST_F(Root, ABurstOfRevisionsGivesOneDashboardReloadAfterTheLast) {
  orvo.on("GET", "/api/v1/system/updates",
          // The first revision comes well after the first dashboard load has ended: with no input
          // yet, a revision reloads at once instead of waiting 2 s.
          FakeResponse::stream(200, {{3000, FakeOrvo::event(7)}, {300, FakeOrvo::event(8)}, {300, FakeOrvo::event(9)}}, true));
  RootWindow window(services());
  window.show();
  ASSERT_TRUE(until([&] { return window.today().revision() == 9u; }));
  ASSERT_TRUE(until([&] { return window.security().loads() == 4; }));  // at start, then per revision
  ASSERT_TRUE(until([&] { return !window.dashboard().loading(); }));
  // Each revision waited 2 s; the newer ones cut the older waits short.
  ASSERT_TRUE(until([&] { return sleeper.pending().size() == 1; }));
  ASSERT_TRUE(until([&] { return !window.dashboard().loading(); }));
  const int before = window.dashboard().loads();
  ASSERT_EQ(sleeper.pending().size(), 1);
  EXPECT_EQ(sleeper.pending().first().ms, std::chrono::milliseconds(2000));
  EXPECT_GE(sleeper.waits().size(), 2);
  sleeper.endPending();
  ASSERT_TRUE(until([&] { return window.dashboard().loads() == before + 1 && !window.dashboard().loading(); }));
  QTest::qWait(50);
  EXPECT_EQ(window.dashboard().loads(), before + 1);
  EXPECT_FALSE(window.products().loaded());
}

TEST_F(Root, RevisionsReloadTheProductsOnlyOnceTheyWereLoaded) {
  orvo.on("GET", "/api/v1/system/updates",
          FakeResponse::stream(200, {{400, FakeOrvo::event(7)}}, true));
  RootWindow window(services());
  window.show();
  QCoro::waitFor(window.products().load());
  ASSERT_EQ(window.products().loads(), 1);
  ASSERT_TRUE(until([&] { return window.today().revision() == 7u; }));
  ASSERT_TRUE(until([&] { return window.products().loads() == 2; }));
}

TEST_F(Root, RoutedReferencesSwitchScreensAndOpenTheProjectLoadingFirst) {
  RootWindow window(services());
  window.show();
  // A project link that arrives before the products load still opens.
  router.route("qim:pesk-project/p-wesk");
  EXPECT_EQ(window.screen(), Screen::products);
  EXPECT_EQ(router.selected(), std::nullopt);
  ASSERT_TRUE(until([&] { return window.products().path().size() == 1; }));
  EXPECT_EQ(window.products().path().first().id, "p-wesk");
  router.route("qim:release/2.0");
  EXPECT_EQ(window.screen(), Screen::timeline);
  // An unknown project leaves the list as it is.
  window.products().setPath({});
  router.route("qim:pesk-project/p-none");
  QTest::qWait(100);
  EXPECT_TRUE(window.products().path().isEmpty());
  EXPECT_EQ(beeps, 0);
}

TEST_F(Root, DocumentationLinksOpenTheProjectOrBeepOnce) {
  RootWindow window(services());
  window.show();
  router.route("veldin://docs?product=tobrin");
  // The product's page opens on its documentation tab and takes the request.
  ASSERT_TRUE(until([&] {
    auto* page = window.findChild<ProductDetailView*>();
    return page && page->project().id == "p-tobrin" && page->tab() == ProductDetail::Tab::docs;
  }));
  EXPECT_EQ(window.products().path().first().id, "p-tobrin");
  EXPECT_EQ(window.products().docs(), std::nullopt);
  EXPECT_EQ(router.docs(), std::nullopt);
  window.products().setPath({});
  router.route("veldin://docs?product=inconnu");
  ASSERT_TRUE(until([&] { return beeps == 1; }));
  EXPECT_EQ(window.screen(), Screen::products);
  EXPECT_TRUE(window.products().path().isEmpty());
}

TEST_F(Root, AReportReferenceOpensTheReportSheetAndClosingItReloadsDashboardThenBugs) {
  RootWindow window(services());
  window.show();
  ASSERT_TRUE(until([&] { return window.dashboard().loads() == 1 && !window.dashboard().loading(); }));
  const int bugsBefore = window.bugs().loads();
  router.route("qim:bug/12");
  ASSERT_TRUE(window.report().has_value());
  EXPECT_EQ(window.report()->ref, (ReportRef{ReportRef::Source::tracker, "12"}));
  auto* sheet = window.findChild<QDialog*>("reportSheet");
  ASSERT_TRUE(sheet);
  sheet->reject();
  EXPECT_FALSE(window.report().has_value());
  ASSERT_TRUE(until([&] { return window.dashboard().loads() == 2 && window.bugs().loads() == bugsBefore + 1; }));
}

TEST_F(Root, SigningOutReloadsTheBugsAndABugsLoadFromBeforeStoresNothing) {
  store->set("tessaret", "tok-1");
  hub.on("GET", TessaretAPI::Path("v1/interactions/bugs"),
         FakeHub::jsonApi(200, FakeHub::jsonApiList("bugs", {{"12", QJsonObject{{"title", "Plante"}, {"status", "new"}}}})));
  TessaretSession::Services s;
  s.defaults = Defaults::iniFile(dir.filePath("d.ini"));
  s.secrets = store;
  session = std::make_unique<TessaretSession>(std::move(s));
  ASSERT_TRUE(session->signedIn());
  RootWindow window(services());
  window.show();
  ASSERT_TRUE(until([&] { return window.bugs().bugs().size() == 1; }));
  EXPECT_EQ(window.badge(Screen::bugs), 1);
  const int loads = window.bugs().loads();
  session->signOut();
  ASSERT_TRUE(until([&] { return window.bugs().loads() == loads + 1 && window.bugs().bugs().isEmpty(); }));
  EXPECT_TRUE(window.bugs().bugs().isEmpty());
  EXPECT_EQ(window.badge(Screen::bugs), 0);
  // The session's reloads and the badge come from the window's model: the screen is never built.
  EXPECT_FALSE(window.built(Screen::bugs));
}

TEST_F(Root, SearchingFetchesTheTimelineOnceAndHitsOpenTheirPlace) {
  RootWindow window(services());
  window.show();
  ASSERT_TRUE(until([&] { return window.dashboard().input().has_value(); }));
  window.setSearching(true);
  ASSERT_TRUE(until([&] { return window.timeline().has_value(); }));
  ASSERT_TRUE(window.findChild<QDialog*>("sheet.search"));
  window.setSearching(false);
  window.setSearching(true);
  QTest::qWait(50);
  EXPECT_EQ(timelineFetches, 1);
  // The index holds each project once, the release fetched, the dashboard's tasks.
  const QList<SearchHit> index = window.searchIndex();
  int wesk = 0;
  bool release = false;
  for (const SearchHit& hit : index) {
    if (hit.kind == SearchHit::Kind::project && hit.id == "p-wesk") ++wesk;
    if (hit.kind == SearchHit::Kind::release) release = true;
  }
  EXPECT_EQ(wesk, 1);
  EXPECT_TRUE(release);
  window.open(SearchHit(SearchHit::Kind::run, "r-9", "Run", ""));
  EXPECT_EQ(router.run(), RunLink{"r-9"});
  window.open(SearchHit(SearchHit::Kind::release, "wesk/2.1", "Wesk 2.1", ""));
  EXPECT_EQ(window.screen(), Screen::timeline);
  window.open(SearchHit(SearchHit::Kind::card, "c", "Carte", ""));
  EXPECT_EQ(window.screen(), Screen::roadmaps);
  window.open(Blocker::Target{Blocker::Costs{}});
  EXPECT_EQ(window.screen(), Screen::costs);
  window.open(Blocker::Target{Blocker::Project{"p-pellory"}});
  EXPECT_EQ(window.screen(), Screen::products);
  ASSERT_TRUE(until([&] { return !window.products().path().isEmpty(); }));
  EXPECT_EQ(window.products().path().first().id, "p-pellory");
}

TEST_F(Root, TheApprovalsBadgeCountsTheItemsWaiting) {
  orvo.on("GET", "/api/v1/system/updates", FakeResponse::stream(200, {{0, FakeOrvo::event(3)}}, true));
  RootWindow window(services());
  window.show();
  ASSERT_TRUE(until([&] { return window.today().status() == "En direct"; }));
  EXPECT_EQ(window.badge(Screen::today), window.today().items().size());
  EXPECT_GT(window.badge(Screen::today), 0);
  EXPECT_EQ(window.total(SidebarGroup::today), window.badge(Screen::today));
}

// Notes whether a widget of one window has painted yet.
class PaintWatch final : public QObject {
 public:
  explicit PaintWatch(QWidget* window) : window_(window) { qApp->installEventFilter(this); }
  ~PaintWatch() override { qApp->removeEventFilter(this); }
  bool painted = false;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    auto* widget = qobject_cast<QWidget*>(watched);
    if (event->type() == QEvent::Paint && widget && widget->window() == window_) painted = true;
    return QObject::eventFilter(watched, event);
  }

 private:
  QWidget* window_;
};

// The loads wait for the first picture; a window that never reaches the screen, or one hidden
// before it painted and shown again, still starts them, once.
TEST_F(Root, TheLoadsStartOnceTheWindowHasPaintedAndOnceOnly) {
  enum class Way { onScreen, offScreen, hiddenThenShown };
  for (Way way : {Way::onScreen, Way::offScreen, Way::hiddenThenShown}) {
    SCOPED_TRACE(static_cast<int>(way));
    ShellServices s = services();
    int starts = 0;
    bool paintedBefore = false;
    RootWindow* shown = nullptr;
    std::unique_ptr<PaintWatch> watch;
    s.startLocal = [&] {
      ++starts;
      paintedBefore = watch && watch->painted;
      EXPECT_TRUE(shown && shown->isVisible());
    };
    RootWindow window(std::move(s));
    shown = &window;
    watch = std::make_unique<PaintWatch>(&window);
    if (way == Way::offScreen) window.setAttribute(Qt::WA_DontShowOnScreen);
    window.show();
    EXPECT_EQ(starts, 0);
    EXPECT_EQ(window.dashboard().loads(), 0);
    if (way == Way::hiddenThenShown) {
      window.hide();
      QTest::qWait(400);
      EXPECT_EQ(starts, 0);
      window.show();
    }
    ASSERT_TRUE(until([&] { return starts == 1 && window.dashboard().loads() == 1; }));
    if (way != Way::offScreen) {
      EXPECT_TRUE(paintedBefore);
    }
    window.hide();
    window.show();
    QTest::qWait(400);
    EXPECT_EQ(starts, 1);
  }
}

// Nothing before the first picture waits on the keychain: neither the desktop services with
// their process-wide hub session nor the window read it until the window has painted; the first
// read is the bugs' question to the session once it has.
TEST_F(Root, TheDesktopServicesAndTheWindowReadNoKeychainBeforeTheFirstPaint) {
  auto counting = std::make_shared<ReadCountingStore>();
  const std::shared_ptr<SecretStore> before = SecretStore::shared();
  SecretStore::setShared(counting);
  std::unique_ptr<PaintWatch> watch;
  counting->mark = [&watch] { return watch && watch->painted; };
  {
    ShellServices s = ShellServices::standard(orvo.session());
    s.sleep = sleeper.sleeper();
    s.security = [] { return std::optional<QList<KestromAlert>>(); };
    s.timeline = []() -> QCoro::Task<QList<TimelineRelease>> { co_return QList<TimelineRelease>{}; };
    RootWindow window(std::move(s));
    watch = std::make_unique<PaintWatch>(&window);
    window.show();
    ASSERT_TRUE(until([&] { return window.bugs().loads() == 1 && !counting->reads.isEmpty(); }));
    EXPECT_TRUE(window.bugs().needsSignIn());
    EXPECT_FALSE(counting->reads.contains(false)) << "a keychain read before the first paint";
  }
  counting->mark = nullptr;  // the process-wide session keeps the store
  SecretStore::setShared(before);
}

TEST_F(Root, AFreshWindowBuildsOnlyItsFirstScreenAndTheBadgesStillFollowTheirModels) {
  orvo.on("GET", "/api/v1/system/updates", FakeResponse::stream(200, {{0, FakeOrvo::event(3)}}, true));
  ShellServices s = services();
  int debugStarts = 0;
  s.startLocal = [&] { ++debugStarts; };
  RootWindow window(std::move(s));
  window.show();
  // The approvals, bugs and security models load and count from the window, with none of
  // their screens built.
  ASSERT_TRUE(until([&] { return window.today().status() == "En direct"; }));
  ASSERT_TRUE(until([&] { return window.bugs().loads() == 1 && window.security().loads() >= 1; }));
  EXPECT_EQ(debugStarts, 1);
  EXPECT_GT(window.badge(Screen::today), 0);
  EXPECT_EQ(window.total(SidebarGroup::today), window.badge(Screen::today));
  for (Screen screen : Screens::all()) EXPECT_EQ(window.built(screen), screen == Screen::dashboard) << key(screen).toStdString();
}

// Every way in to a screen builds it first, on a window that has shown only its dashboard.
TEST_F(Root, EachRouteBuildsItsScreenOnAFreshWindow) {
  struct Case {
    const char* name;
    std::function<void(RootWindow&, OpenRef&)> go;
    Screen screen;
  };
  const QList<Case> cases = {
      {"project link", [](RootWindow&, OpenRef& r) { r.route("veldin://open?ref=qim:pesk-project/p-wesk"); },
       Screen::products},
      {"release link", [](RootWindow&, OpenRef& r) { r.route("veldin://open?ref=qim:release/2.0"); }, Screen::timeline},
      {"docs link", [](RootWindow&, OpenRef& r) { r.route("veldin://docs?product=tobrin"); }, Screen::products},
      {"search project", [](RootWindow& w, OpenRef&) { w.open(SearchHit(SearchHit::Kind::project, "p-wesk", "Wesk", "")); },
       Screen::products},
      {"search automation",
       [](RootWindow& w, OpenRef&) { w.open(SearchHit(SearchHit::Kind::automation, "t-1", "Tâche", "")); },
       Screen::automations},
      {"search release",
       [](RootWindow& w, OpenRef&) { w.open(SearchHit(SearchHit::Kind::release, "wesk/2.1", "Wesk 2.1", "")); },
       Screen::timeline},
      {"search card", [](RootWindow& w, OpenRef&) { w.open(SearchHit(SearchHit::Kind::card, "c", "Carte", "")); },
       Screen::roadmaps},
      {"dashboard today", [](RootWindow& w, OpenRef&) { w.open(Blocker::Target{Blocker::Today{}}); }, Screen::today},
      {"dashboard automations", [](RootWindow& w, OpenRef&) { w.open(Blocker::Target{Blocker::Automations{}}); },
       Screen::automations},
      {"dashboard sandbox", [](RootWindow& w, OpenRef&) { w.open(Blocker::Target{Blocker::Sandbox{}}); },
       Screen::products},
      {"dashboard bugs", [](RootWindow& w, OpenRef&) { w.open(Blocker::Target{Blocker::Bugs{}}); }, Screen::bugs},
      {"dashboard costs", [](RootWindow& w, OpenRef&) { w.open(Blocker::Target{Blocker::Costs{}}); }, Screen::costs},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RootWindow window(services());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_FALSE(window.built(c.screen));
    c.go(window, router);
    EXPECT_EQ(window.screen(), c.screen);
    ASSERT_TRUE(window.built(c.screen));
    QWidget* page = window.page(c.screen);
    EXPECT_EQ(window.findChild<QStackedWidget*>("root.detail")->currentWidget(), page);
    EXPECT_TRUE(page->isVisible());
    EXPECT_EQ(page->objectName(), key(c.screen));
    // The loads end before the window goes (a view torn down mid-load is another matter).
    ASSERT_TRUE(until([&] { return !window.products().loading(); }));
    if (auto* automations = qobject_cast<AutomationsView*>(page)) {
      ASSERT_TRUE(until([&] { return automations->state().loaded; }));
    }
  }
}

TEST_F(Root, ReportAndRunReferencesOpenTheirSheetsOnAFreshWindow) {
  {
    RootWindow window(services());
    window.show();
    router.route("veldin://open?ref=qim:bug/12");
    ASSERT_TRUE(window.findChild<QDialog*>("reportSheet"));
    EXPECT_EQ(window.report()->ref, (ReportRef{ReportRef::Source::tracker, "12"}));
    EXPECT_EQ(window.screen(), Screen::dashboard);
    window.setReport(std::nullopt);
  }
  RootWindow window(services());
  window.show();
  router.route("veldin://open?ref=qim:run/r-1");
  ASSERT_TRUE(window.findChild<RunView*>());
  EXPECT_EQ(window.screen(), Screen::dashboard);
}

// ---- sheets: whatever closes one, it ends, its value goes and the window is given back ----

// The sidebar row of a screen, clicked as a user does.
void clickRow(RootWindow& window, Screen screen) {
  auto* sidebar = window.findChild<QTreeWidget*>("sidebar");
  ASSERT_TRUE(sidebar);
  QTreeWidgetItem* row = nullptr;
  for (QTreeWidgetItem* item : sidebar->findItems(rawValue(screen), Qt::MatchExactly | Qt::MatchRecursive))
    if (item->parent()) row = item;  // a screen's row, not a group's header of the same title
  ASSERT_TRUE(row);
  sidebar->scrollToItem(row);
  QTest::mouseClick(sidebar->viewport(), Qt::LeftButton, {}, sidebar->visualItemRect(row).center());
}

// The one dialog that shows, none when nothing does.
QDialog* shownDialog() {
  QDialog* shown = nullptr;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible()) {
      EXPECT_EQ(shown, nullptr) << "two dialogs show: " << shown->objectName().toStdString() << ", "
                                << d->objectName().toStdString();
      shown = d;
    }
  return shown;
}

// No dialog left on screen, none blocking the window: a click on the sidebar changes the screen.
void expectGivenBack(RootWindow& window, Screen away) {
  EXPECT_EQ(shownDialog(), nullptr);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  ASSERT_NE(window.screen(), away);
  clickRow(window, away);
  EXPECT_EQ(window.screen(), away);
}

// Escape as a user presses it: to the widget holding the focus in the sheet.
void pressEscape(QDialog* sheet) {
  QWidget* target = QApplication::focusWidget();
  if (!target || target->window() != sheet) target = sheet;
  QTest::keyClick(target, Qt::Key_Escape);
}

enum class Close { button, escape, window };

struct Sheet {
  const char* name;
  // Opens the sheet as a user reaches it; the screen it is opened from is shown.
  std::function<void(RootWindow&)> open;
  // The button that closes it.
  const char* closeButton;
  // Nothing is left of it: the value that presented it is gone.
  std::function<bool(RootWindow&)> gone;
};

TEST_F(Root, EverySheetTheWindowPresentsEndsOnItsButtonEscapeOrWindowCloseAndGivesTheWindowBack) {
  // A revision, so that the approvals list goes live and shows the escalation.
  orvo.on("GET", "/api/v1/system/updates", FakeResponse::stream(200, {{0, FakeOrvo::event(3)}}, true));
  int runValues = 0;
  int runClears = 0;
  QObject::connect(&router, &OpenRef::runChanged, [&] { (router.run() ? runValues : runClears)++; });
  RootWindow window(services());
  window.resize(1180, 760);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  auto* automations = qobject_cast<AutomationsView*>(window.page(Screen::automations));
  ASSERT_TRUE(automations);

  // Each time on another automation's last run: the second sheet comes after the first closed.
  const QStringList tasks{"veldin-nightly-tests", "watch-assets", "sync-hub"};
  int runs = 0;
  const QList<Sheet> sheets{
      {"run",
       [&](RootWindow& w) {
         clickRow(w, Screen::automations);
         ASSERT_TRUE(until([&] { return automations->state().loaded; }));
         auto* last = automations->findChild<QPushButton*>("automations.lastRun." + tasks.at(runs++ % tasks.size()));
         ASSERT_TRUE(last);
         QTest::mouseClick(last, Qt::LeftButton);
       },
       "run.close", [&](RootWindow&) { return !router.run(); }},
      {"report", [&](RootWindow&) { router.route("qim:bug/12"); }, "closeSheet",
       [](RootWindow& w) { return !w.report(); }},
      {"request",
       [&](RootWindow&) {
         router.setRequest(RequestLink(RequestTemplate::improvement, "Un export plus rapide",
                                       "Le devis met dix secondes.", QString("pellory"), std::nullopt, "a1b2c3"));
       },
       "newRequest.cancel", [&](RootWindow&) { return !router.request(); }},
      {"search", [&](RootWindow& w) { QTest::keyClick(&w, Qt::Key_K, Qt::ControlModifier); }, nullptr,
       [](RootWindow& w) { return !w.searching(); }},
      {"link",
       [&](RootWindow& w) {
         clickRow(w, Screen::products);
         ASSERT_TRUE(until([&] { return w.products().loaded() && !w.products().projects().isEmpty(); }));
         w.products().setLinking(w.products().projects().first());
       },
       "linkSheet.cancel", [](RootWindow& w) { return !w.products().linking(); }},
      {"resolve",
       [&](RootWindow& w) {
         clickRow(w, Screen::today);
         QPushButton* resolve = nullptr;
         ASSERT_TRUE(until([&] { return (resolve = w.page(Screen::today)->findChild<QPushButton*>("today.row.resolve")); }));
         QTest::mouseClick(resolve, Qt::LeftButton);
       },
       "resolve.cancel",
       [](RootWindow& w) {
         const ResolveSheet* sheet = qobject_cast<TodayView*>(w.page(Screen::today))->sheet();
         return !sheet || !sheet->isVisible();
       }},
  };
  for (const Sheet& sheet : sheets)
    for (Close close : {Close::button, Close::escape, Close::window}) {
      if (close == Close::button && !sheet.closeButton) continue;
      SCOPED_TRACE(std::string(sheet.name) + " closed by " +
                   (close == Close::button ? "its button" : close == Close::escape ? "Escape" : "the window"));
      sheet.open(window);
      if (HasFatalFailure()) return;
      const Screen from = window.shown();
      QDialog* shown = nullptr;
      ASSERT_TRUE(until([&] { return (shown = shownDialog()); }));
      // One dialog, modal to the main window only, with nothing wrapped around it.
      EXPECT_EQ(shown->windowModality(), Qt::WindowModal);
      EXPECT_EQ(shown->parentWidget()->window(), &window);
      EXPECT_EQ(QApplication::activeModalWidget(), shown);
      if (close == Close::button) {
        auto* button = shown->findChild<QPushButton*>(sheet.closeButton);
        ASSERT_TRUE(button);
        QTest::mouseClick(button, Qt::LeftButton);
      } else if (close == Close::escape) {
        pressEscape(shown);
      } else {
        shown->close();
      }
      EXPECT_TRUE(sheet.gone(window));
      expectGivenBack(window, from == Screen::dashboard ? Screen::costs : Screen::dashboard);
    }
  // Every run sheet set the router once and was cleared once.
  EXPECT_EQ(runValues, 3);
  EXPECT_EQ(runClears, 3);
}

// Ctrl+Q asks to quit from a sheet as from the main window.
TEST_F(Root, CtrlQQuitsAlsoWithTheRunSheetOpen) {
  AppWindows windows(services(), {});
  RootWindow& window = *windows.root();
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  auto* quit = window.findChild<QAction*>("menu.quit");
  ASSERT_TRUE(quit);
  int asked = 0;
  QObject::connect(quit, &QAction::triggered, [&] { ++asked; });
  router.route("qim:run/run-104");
  RunView* sheet = nullptr;
  ASSERT_TRUE(until([&] { return (sheet = window.findChild<RunView*>()) && sheet->isVisible(); }));
  // The sheet is the window the keys go to, as on a desktop.
  QApplication::setActiveWindow(sheet);
  ASSERT_EQ(QApplication::activeWindow(), sheet);
  QWidget* target = QApplication::focusWidget() && QApplication::focusWidget()->window() == sheet
                        ? QApplication::focusWidget()
                        : sheet;
  QTest::keyClick(target, Qt::Key_Q, Qt::ControlModifier);
  EXPECT_EQ(asked, 1);
  sheet->close();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  QTest::keyClick(&window, Qt::Key_Q, Qt::ControlModifier);
  EXPECT_EQ(asked, 2);
}

// A desktop palette of its own, dark or light, for as long as it lives. Qt's palette made from
// one colour: its placeholders are near-black, whatever the colour.
struct DesktopPalette {
  explicit DesktopPalette(bool dark) : before(QApplication::palette()) {
    QApplication::setPalette(QPalette(dark ? QColor(0x20, 0x20, 0x22) : QColor(0xF0, 0xF0, 0xF0)));
  }
  ~DesktopPalette() { QApplication::setPalette(before); }
  DesktopPalette(const DesktopPalette&) = delete;
  DesktopPalette& operator=(const DesktopPalette&) = delete;
  const QPalette before;
};

// An unticked box keeps an edge that shows on the page, in the dark look and the light one.
TEST_F(Root, AnUntickedBoxShowsItsEdgeInBothLooks) {
  for (const bool dark : {true, false}) {
    SCOPED_TRACE(dark ? "dark" : "light");
    const DesktopPalette desktop(dark);
    RootWindow window(services());
    window.resize(1180, 760);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    clickRow(window, Screen::automations);
    // A task paused as the user pauses it: its box, unticked, now reads "En pause".
    QCheckBox* active = nullptr;
    ASSERT_TRUE(until([&] { return (active = window.findChild<QCheckBox*>("automations.active.sync-hub")); }));
    QStyleOptionButton option;
    option.initFrom(active);
    const QRect clickable = active->style()->subElementRect(QStyle::SE_CheckBoxClickRect, &option, active);
    QTest::mouseClick(active, Qt::LeftButton, {}, clickable.center());
    QCheckBox* paused = nullptr;
    ASSERT_TRUE(until([&] {
      for (auto* box : window.page(Screen::automations)->findChildren<QCheckBox*>())
        if (box->text() == "En pause" && box->isVisible()) paused = box;
      return paused;
    }));
    ASSERT_FALSE(paused->isChecked());
    Focus::Style style;
    paused->setStyle(&style);
    option.initFrom(paused);
    const QRect indicator = style.subElementRect(QStyle::SE_CheckBoxIndicator, &option, paused);
    const QImage drawn = paused->grab().toImage();
    const int page = qGray(paused->palette().color(QPalette::Window).rgb());
    int edge = 0;
    for (int y = indicator.top(); y <= indicator.bottom(); ++y)
      for (int x = indicator.left(); x <= indicator.right(); ++x)
        edge += std::abs(qGray(drawn.pixel(x, y)) - page) >= 40;
    // At least the four sides of the box.
    EXPECT_GE(edge, 2 * (indicator.width() + indicator.height()) - 8);
    paused->setStyle(nullptr);
  }
}

// On a desktop of its own palette, dark or light, every window and sheet the program opens is
// drawn in the main window's look: its page, its texts and its fields' placeholders.
TEST_F(Root, EveryWindowAndSheetTakesTheMainWindowsLook) {
  for (const bool dark : {true, false}) {
    SCOPED_TRACE(dark ? "dark desktop" : "light desktop");
    const DesktopPalette desktop(dark);
    AppWindows windows(services(), {});
    RootWindow& window = *windows.root();
    window.resize(1180, 760);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_EQ(Look::of(&window).dark, dark);
    const QPalette look = window.palette();
    const auto expectInLook = [&](QWidget* shown, const char* name) {
      ASSERT_TRUE(shown) << name;
      for (const auto role : {QPalette::Window, QPalette::WindowText, QPalette::Base, QPalette::Text,
                              QPalette::PlaceholderText, QPalette::Button, QPalette::Highlight})
        EXPECT_EQ(shown->palette().color(role), look.color(role)) << name << " role " << int(role);
      for (auto* field : shown->findChildren<QLineEdit*>()) {
        if (field->placeholderText().isEmpty()) continue;
        EXPECT_EQ(field->palette().color(QPalette::PlaceholderText), look.color(QPalette::PlaceholderText))
            << name << " " << field->placeholderText().toStdString();
      }
    };

    // The automation editor, from the automations screen's key.
    clickRow(window, Screen::automations);
    auto* automations = qobject_cast<AutomationsView*>(window.page(Screen::automations));
    ASSERT_TRUE(automations);
    ASSERT_TRUE(until([&] { return automations->state().loaded; }));
    QTest::keyClick(&window, Qt::Key_N, Qt::ControlModifier);
    QDialog* editor = nullptr;
    ASSERT_TRUE(until([&] { return (editor = shownDialog()); }));
    expectInLook(editor, "editor");
    editor->close();

    // A run sheet, from an automation's last run.
    auto* last = automations->findChild<QPushButton*>("automations.lastRun.veldin-nightly-tests");
    ASSERT_TRUE(last);
    QTest::mouseClick(last, Qt::LeftButton);
    QDialog* run = nullptr;
    ASSERT_TRUE(until([&] { return (run = window.findChild<RunView*>()) && run->isVisible(); }));
    expectInLook(run, "run");
    run->close();

    // The settings and shortcuts windows, from their keys.
    QTest::keyClick(&window, Qt::Key_Comma, Qt::ControlModifier);
    ASSERT_TRUE(windows.settings());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(windows.settings()));
    expectInLook(windows.settings(), "settings");
    windows.settings()->close();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QTest::keyClick(&window, Qt::Key_Slash, Qt::ControlModifier);
    ASSERT_TRUE(windows.shortcuts());
    expectInLook(windows.shortcuts(), "shortcuts");
    windows.shortcuts()->close();
  }
}

TEST_F(Root, TheRunSheetGoesWhenTheRouterLetsGoOfItsRunAndMakesWayForAnother) {
  RootWindow window(services());
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  router.route("qim:run/run-104");
  QDialog* first = nullptr;
  ASSERT_TRUE(until([&] { return (first = shownDialog()); }));
  ASSERT_TRUE(qobject_cast<RunView*>(first));
  // A link to another run while one shows: the other run's sheet takes its place.
  router.route("qim:run/run-105");
  QDialog* second = shownDialog();
  ASSERT_TRUE(qobject_cast<RunView*>(second));
  EXPECT_NE(second, first);
  EXPECT_EQ(qobject_cast<RunView*>(second)->state().runID, "run-105");
  EXPECT_EQ(router.run(), RunLink{"run-105"});
  router.setRun(std::nullopt);
  expectGivenBack(window, Screen::costs);
}

}  // namespace

namespace {

// The widget that holds the keyboard, as a key press reaches it; the window when none does.
void pressKey(RootWindow& window, int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
  QWidget* target = QApplication::focusWidget();
  QTest::keyClick(target ? target : &window, Qt::Key(key), mods);
}

}  // namespace

TEST_F(Root, ClosingASheetOfTheApprovalsSelectsNothingAndCtrlReturnThenDecidesNothing) {
  orvo.on("GET", "/api/v1/system/updates", FakeResponse::stream(200, {{0, FakeOrvo::event(3)}}, true));
  RootWindow window(services());
  showLive(window);
  clickRow(window, Screen::today);
  QWidget* page = window.page(Screen::today);
  ASSERT_TRUE(until([&] { return page->findChild<QPushButton*>("today.row.run") &&
                                 page->findChild<QPushButton*>("today.row.resolve"); }));
  // The user clicks into the list below its rows: the list holds the keyboard, no row is chosen.
  auto* list = page->findChild<QListView*>("today.list");
  ASSERT_TRUE(list);
  const QModelIndex last = list->model()->index(list->model()->rowCount() - 1, 0);
  const QPoint below(list->viewport()->width() / 2, list->visualRect(last).bottom() + 20);
  ASSERT_LT(below.y(), list->viewport()->height());
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, below);
  ASSERT_EQ(QApplication::focusWidget(), list);
  ASSERT_EQ(window.today().selected(), std::nullopt);
  auto posts = [&] {
    int n = 0;
    for (const auto& r : orvo.requests()) n += r.method == "POST";
    return n;
  };
  struct Case {
    const char* name;
    const char* opener;  // the row button that presents it
    const char* closer;  // the sheet's button that closes it
  };
  const QList<Case> cases{{"run", "today.row.run", "run.close"},
                          {"resolve", "today.row.resolve", "resolve.cancel"},
                          {"refusal", "today.row.refuse", "today.refusal.cancel"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto* opener = page->findChild<QPushButton*>(c.opener);
    ASSERT_TRUE(opener);
    QTest::mouseClick(opener, Qt::LeftButton);
    QDialog* shown = nullptr;
    ASSERT_TRUE(until([&] { return (shown = shownDialog()); }));
    auto* close = shown->findChild<QPushButton*>(c.closer);
    ASSERT_TRUE(close);
    QPointer<QDialog> gone(shown);
    QTest::mouseClick(close, Qt::LeftButton);
    ASSERT_TRUE(until([&] { return !gone; }));
    // The window system hands the window back, and with it the list its focus.
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    ASSERT_EQ(QApplication::focusWidget(), list);
    EXPECT_EQ(window.today().selected(), std::nullopt);
    pressKey(window, Qt::Key_Return, Qt::ControlModifier);
    pressKey(window, Qt::Key_Delete);
    QTest::qWait(50);
    EXPECT_EQ(shownDialog(), nullptr);
    EXPECT_EQ(posts(), 0);
    EXPECT_EQ(router.run(), std::nullopt);
  }
  // A row the user picks is the one the keys act on.
  const AttentionItem second = window.today().items().at(1);
  ASSERT_EQ(second.kind, AttentionItem::Kind::approval);
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(1, 0)).topLeft() + QPoint(4, 4));
  EXPECT_EQ(window.today().selected(), second.id);
  EXPECT_EQ(QApplication::focusWidget(), list);
  pressKey(window, Qt::Key_Return, Qt::ControlModifier);
  ASSERT_TRUE(until([&] { return posts() == 1; }));
  EXPECT_EQ(orvo.last().path, "/api/v1/approvals/" + second.sourceID() + "/approve");
}

TEST_F(Root, TheBugsListWalksEveryBugByKeyboardAndAReloadKeepsSelectionFocusAndScroll) {
  // Ten bugs in each of three products: more than the list shows at once.
  const QStringList products{"pellory", "wesk", "tobrin"};
  auto bugs = [&](const QString& changedStatus) {
    QList<QPair<QString, QJsonObject>> rows;
    for (int i = 0; i < 30; ++i)
      rows.append({QString::number(100 + i),
                   QJsonObject{{"title", QString("Bug numéro %1").arg(i)},
                               {"status", i == 5 ? changedStatus : QString("new")},
                               {"project", products.at(i % 3)}}});
    return FakeHub::jsonApi(200, FakeHub::jsonApiList("bugs", rows));
  };
  const TessaretAPI::Path bugsPath("v1/interactions/bugs");
  hub.on("GET", bugsPath, bugs("new"));
  store->set("tessaret", "tok-1");
  TessaretSession::Services s;
  s.defaults = Defaults::iniFile(dir.filePath("d.ini"));
  s.secrets = store;
  s.send = hub.sender();
  session = std::make_unique<TessaretSession>(std::move(s));
  ASSERT_TRUE(session->signedIn());
  RootWindow window(services());
  showLive(window);
  clickRow(window, Screen::bugs);
  auto* screen = qobject_cast<BugsScreen*>(window.page(Screen::bugs));
  ASSERT_TRUE(screen);
  QTreeView* list = screen->list();
  ASSERT_TRUE(until([&] { return list->isVisible() && list->model()->rowCount() == 3; }));
  ASSERT_TRUE(until([&] { return !window.bugs().loading(); }));
  // The bugs as the list orders them, across the sections.
  QStringList order;
  QAbstractItemModel* rows = list->model();
  for (int g = 0; g < rows->rowCount(); ++g)
    for (int r = 0; r < rows->rowCount(rows->index(g, 0)); ++r)
      order << rows->index(r, 0, rows->index(g, 0)).data(BugRows::id).toString();
  ASSERT_EQ(order.size(), 30);
  auto* detail = screen->findChild<Placeholder*>("bugsDetailState");
  auto shows = [&](const QString& id) {
    return screen->selected() == QSet<QString>{id} && screen->report() && screen->report()->isVisible() &&
           screen->report()->state().report.ref.id == id;
  };

  const QModelIndex first = rows->index(0, 0, rows->index(0, 0));
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(first).center());
  ASSERT_EQ(QApplication::focusWidget(), list);
  ASSERT_TRUE(shows(order.first()));
  for (int i = 1; i < order.size(); ++i) {
    SCOPED_TRACE("down to " + order.at(i).toStdString());
    pressKey(window, Qt::Key_Down);
    ASSERT_TRUE(shows(order.at(i))) << detail->title().toStdString();
  }
  // At the end of the list, scrolled down: a reload that changes one bug keeps what the user had.
  QApplication::processEvents();  // the list's own pending layout
  const int scroll = list->verticalScrollBar()->value();
  ASSERT_GT(scroll, 0);
  const QModelIndex current = list->currentIndex();
  hub.on("GET", bugsPath, bugs("in_progress"));
  const int loads = window.bugs().loads();
  pressKey(window, Qt::Key_R, Qt::ControlModifier);
  ASSERT_TRUE(until([&] { return window.bugs().loads() == loads + 1 && !window.bugs().loading(); }));
  QStringList statuses;
  for (const Bug& b : window.bugs().bugs()) statuses << b.status;
  ASSERT_EQ(statuses.count("in_progress"), 1);
  EXPECT_TRUE(shows(order.last()));
  EXPECT_EQ(list->currentIndex(), current);
  EXPECT_EQ(list->verticalScrollBar()->value(), scroll);
  EXPECT_EQ(QApplication::focusWidget(), list);
  for (int i = order.size() - 2; i >= 0; --i) {
    SCOPED_TRACE("up to " + order.at(i).toStdString());
    pressKey(window, Qt::Key_Up);
    ASSERT_TRUE(shows(order.at(i))) << detail->title().toStdString();
  }
  // Up at the top stays on the first bug; Shift+Down takes the next ones along.
  pressKey(window, Qt::Key_Up);
  EXPECT_TRUE(shows(order.first()));
  pressKey(window, Qt::Key_Down, Qt::ShiftModifier);
  pressKey(window, Qt::Key_Down, Qt::ShiftModifier);
  EXPECT_EQ(screen->selected(), (QSet<QString>{order.at(0), order.at(1), order.at(2)}));
  EXPECT_EQ(detail->title(), "3 bugs choisis");
}

TEST_F(Root, GoingBackFromAProductPageGivesTheFocusToTheProductRowThatWasOpened) {
  RootWindow window(services());
  showLive(window);
  clickRow(window, Screen::products);
  ASSERT_TRUE(until([&] { return window.products().loaded() && !window.products().projects().isEmpty(); }));
  auto* products = qobject_cast<ProductsView*>(window.page(Screen::products));
  ASSERT_TRUE(products);
  QTreeView* tree = products->tree();
  ASSERT_TRUE(until([&] { return tree->isVisible() && tree->model()->rowCount() > 0; }));
  // By keyboard: into the tree, on the first product of the last section, Return.
  tree->setFocus(Qt::TabFocusReason);
  ASSERT_GE(tree->model()->rowCount(), 2);
  const QModelIndex section = tree->model()->index(tree->model()->rowCount() - 1, 0);
  ASSERT_GE(tree->model()->rowCount(section), 1);
  const QModelIndex row = tree->model()->index(0, 0, section);
  tree->setCurrentIndex(row);
  const QString name = row.data().toString();
  pressKey(window, Qt::Key_Return);
  ASSERT_TRUE(until([&] { return products->detail() != nullptr; }));
  ASSERT_EQ(window.products().path().last().name, name);
  // Tab to "Produits", the way back, and press it with the space bar.
  auto* back = window.findChild<QPushButton*>("products.back");
  ASSERT_TRUE(back);
  for (int i = 0; i < 40 && QApplication::focusWidget() != back; ++i) pressKey(window, Qt::Key_Tab);
  ASSERT_EQ(QApplication::focusWidget(), back);
  pressKey(window, Qt::Key_Space);
  ASSERT_TRUE(until([&] { return window.products().path().isEmpty(); }));
  QApplication::processEvents();
  EXPECT_EQ(QApplication::focusWidget(), tree);
  EXPECT_EQ(tree->currentIndex().data().toString(), name);
  // Return now opens that product again, not a link of the sidebar.
  pressKey(window, Qt::Key_Return);
  ASSERT_TRUE(until([&] { return !window.products().path().isEmpty(); }));
  EXPECT_EQ(window.products().path().last().name, name);
}

namespace {

// From the sidebar, Tab goes into the screen shown (by way of the sidebar's footer link, its last
// stop): the area that only scrolls the screens is no stop of its own, where the keyboard would
// sit unseen (and Ctrl+Return would reach nothing).
TEST_F(Root, TabFromTheSidebarGoesIntoTheScreenShown) {
  orvo.on("GET", "/api/v1/system/updates", FakeResponse::stream(200, {{0, FakeOrvo::event(3)}}, true));
  RootWindow window(services());
  showLive(window);
  ASSERT_TRUE(until([&] { return window.today().items().size() == 5; }));
  for (Screen s : {Screen::today, Screen::products, Screen::automations, Screen::costs}) {
    SCOPED_TRACE(rawValue(s).toStdString());
    clickRow(window, s);
    QCoreApplication::processEvents();
    auto* sidebar = window.findChild<QTreeWidget*>("sidebar");
    ASSERT_EQ(QApplication::focusWidget(), sidebar);
    QTest::keyClick(sidebar, Qt::Key_Tab);
    QWidget* focus = QApplication::focusWidget();
    ASSERT_TRUE(focus);
    if (focus->objectName() == QLatin1String("footerLink")) {
      QTest::keyClick(focus, Qt::Key_Tab);
      focus = QApplication::focusWidget();
      ASSERT_TRUE(focus);
    }
    EXPECT_NE(focus->objectName().toStdString(), "root.detailScroll");
    EXPECT_TRUE(window.page(s)->isAncestorOf(focus)) << focus->metaObject()->className() << " "
                                                     << focus->objectName().toStdString();
  }
}

}  // namespace
