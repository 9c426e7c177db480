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
#include "app/insights/SecurityModel.h"
#include "app/orvo/AutomationsView.h"
#include "app/orvo/CostsModel.h"
#include "app/products/ProductsModel.h"
#include "app/services/OpenRef.h"
#include "app/shell/RootWindow.h"
#include "app/services/TessaretSession.h"

#include "app/FakeSleeper.h"
#include "support/AppProcess.h"
#include "support/Await.h"
#include "support/FakeHub.h"
#include "support/FakeOrvo.h"
#include "support/ReadCountingStore.h"

#include <QApplication>
#include <QDialog>
#include <QStackedWidget>
#include <QPushButton>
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
