// The releases and health screens as the user reaches them: in the main window, on the fake
// Orvo, signed in to the fake hub, with the focus helper the application installs.
#include "ProductsTestSupport.h"

#include "app/FakeSleeper.h"
#include "app/Framed.h"
#include "app/products/HealthView.h"
#include "app/products/ReleaseFollowUp.h"
#include "app/products/ReleasesView.h"
#include "app/services/OpenRef.h"
#include "app/shell/RootWindow.h"
#include "app/widgets/Focus.h"
#include "support/Await.h"
#include "../hub/HubTestSupport.h"

#include <QAbstractButton>
#include <QJsonArray>
#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>

namespace veldin::test {
namespace {

struct MainWindow : ProductsHarness {
  FakeHub hub;
  FakeSleeper sleeper;
  OpenRef router;
  std::unique_ptr<TessaretSession> session;
  std::unique_ptr<RootWindow> window;
  ReleasesView* view = nullptr;

  MainWindow() {
    serveSampleHub(hub);
    hub.on("GET", TessaretAPI::Endpoints::bugs(), FakeHub::jsonApi(200, FakeHub::jsonApiList("bugs", {})));
    orvo.on("GET", "/api/v1/system/updates", FakeResponse::stream(200, {}, true));
  }

  void open(int height = 800, Screen screen = Screen::releases) {
    Focus::keepInView();  // as the application does
    session = signedInSession(hub, *this);
    ShellServices s;
    s.defaults = services().defaults;
    s.secrets = SecretStore::shared();
    s.sleep = sleeper.sleeper();
    FakeOrvo* fake = &orvo;
    s.orvo = [fake] { return fake->client(); };
    s.hubSend = hub.sender();
    s.security = [] { return std::optional<QList<KestromAlert>>(); };
    s.timeline = []() -> QCoro::Task<QList<TimelineRelease>> { co_return QList<TimelineRelease>{}; };
    s.beep = [] {};
    s.router = &router;
    s.hub = session.get();
    window = std::make_unique<RootWindow>(std::move(s));
    window->resize(1100, height);
    window->show();
    QApplication::setActiveWindow(window.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    window->setScreen(screen);
    view = qobject_cast<ReleasesView*>(window->page(Screen::releases));
    ASSERT_TRUE(view || screen != Screen::releases);
  }

  QWidget* card(const QString& id) const { return view->card(id); }
  QScrollArea* list() const { return view->findChild<QScrollArea*>(); }
};

// What a card shows: the texts of its visible labels and buttons.
QStringList shown(QWidget* card) {
  QStringList out;
  for (QWidget* w : card->findChildren<QWidget*>()) {
    if (!w->isVisibleTo(card)) continue;
    if (auto* label = qobject_cast<QLabel*>(w); label && !label->text().isEmpty()) out << label->text();
    if (auto* button = qobject_cast<QAbstractButton*>(w)) out << button->text();
  }
  return out;
}

TEST(ReleasesWindow, AClickOnTellingTheReportersLeavesTheListWhereItIs) {
  MainWindow w;
  w.open(560);
  ASSERT_TRUE(spinUntil([&] { return w.card("p-tobrin") && w.card("p-tobrin")->findChild<Published*>(); }));
  auto* published = w.card("p-tobrin")->findChild<Published*>();
  auto* head = byName<QToolButton>(published, "Publiée : 1.3.2");
  QCoreApplication::processEvents();
  w.list()->ensureWidgetVisible(head);
  QCoreApplication::processEvents();
  QTest::mouseClick(head, Qt::LeftButton);
  ASSERT_TRUE(published->isOpen());
  // The user has used the keyboard in this window before.
  QTest::keyClick(w.window.get(), Qt::Key_Tab);
  ASSERT_TRUE(w.window->testAttribute(Qt::WA_KeyboardFocusChange));
  // The button at the top of the list's view, the card's checks above it out of view.
  QPushButton* tell = published->button();
  QScrollBar* bar = w.list()->verticalScrollBar();
  QCoreApplication::processEvents();
  bar->setValue(tell->mapTo(w.list()->widget(), QPoint()).y() - 4);
  const int at = bar->value();
  ASSERT_GT(at, 0);
  ASSERT_TRUE(tell->isEnabled());
  bool left = false;
  QObject::connect(qApp, &QApplication::focusChanged, published,
                   [&](QWidget* old, QWidget*) { left = left || old == tell; });
  QTest::mouseClick(tell, Qt::LeftButton);
  ASSERT_TRUE(spinUntil([&] { return published->message().has_value(); }));
  EXPECT_EQ(*published->message(), FollowUp::noneFound("1.3.2"));
  EXPECT_TRUE(left);  // disabled while busy, it gave the focus away
  EXPECT_EQ(bar->value(), at);
}

// A card shows what its last state gives: a product that loses its recipe shows the missing
// recipe alone, none of the release's follow-up; one that gets it back shows the follow-up again.
TEST(ReleasesWindow, ACardThatLosesItsRecipeShowsTheMissingRecipeAlone) {
  MainWindow w;
  SampleFeeds feeds;
  w.open();
  ASSERT_TRUE(spinUntil([&] { return w.card("p-tobrin") && w.card("p-tobrin")->findChild<RecentVersions*>(); }));
  QWidget* card = w.card("p-tobrin");
  auto* recent = card->findChild<RecentVersions*>();
  ASSERT_TRUE(spinUntil([&] { return recent->versions().size() == 3; }));
  const QString followUp = QStringLiteral("Publiée : 1.3.2");
  ASSERT_TRUE(shown(card).contains(followUp));

  w.orvo.on("GET", "/api/v1/projects/p-tobrin/release",
            FakeResponse::json(404, R"({"error":"no release recipe"})"));
  QTest::keyClick(w.window.get(), Qt::Key_R, Qt::ControlModifier);
  ASSERT_TRUE(spinUntil([&] {
    return card->findChild<QLabel*>("release.version")->text() == QStringLiteral("recette manquante");
  }));
  ASSERT_EQ(w.card("p-tobrin"), card);
  EXPECT_EQ(shown(card).join(" | ").toStdString(),
            QString::fromUtf8("Tobrin | recette manquante | Pas encore de recette de sortie dans Orvo : ni vérification "
                              "ni publication possibles. | Il faut ajouter « tobrin » au bloc `releases:` de la "
                              "configuration d’Orvo (modèle : releases-recipes.yaml du dossier commun), puis "
                              "redémarrer Orvo.")
                .toStdString());

  w.orvo.on("GET", "/api/v1/projects/p-tobrin/release",
            FakeResponse::json(200, jsonBytes({{"release", w.orvo.sample().releases.value("p-tobrin")}})));
  QTest::keyClick(w.window.get(), Qt::Key_R, Qt::ControlModifier);
  // The follow-up and the feed's versions come back from their own reads, in either order.
  EXPECT_TRUE(spinUntil([&] { return shown(card).contains(followUp) && shown(card).contains("1.3.1"); }));
  EXPECT_FALSE(shown(card).contains("recette manquante"));
}

// A running job's log box is as high as its lines, up to a limit where it scrolls, and its step
// stands beside the bar, not over its chunk.
TEST(ReleasesWindow, TheJobsLogFitsItsLinesAndTheStepIsNotDrawnOverTheBar) {
  MainWindow w;
  // Pellory's check runs with one line of log, then with sixty.
  QJsonObject job = w.orvo.sample().jobs.value("job-7");
  w.open();
  ASSERT_TRUE(spinUntil([&] { return w.card("p-pellory") && w.card("p-pellory")->findChild<QPlainTextEdit*>()->isVisible(); }));
  QWidget* card = w.card("p-pellory");
  auto* log = card->findChild<QPlainTextEdit*>();
  auto* bar = card->findChild<QProgressBar*>("release.progress");
  ASSERT_TRUE(bar && bar->isVisible());
  EXPECT_FALSE(bar->isTextVisible());
  auto* step = card->findChild<QLabel*>("release.progress.step");
  ASSERT_TRUE(step && step->isVisible());
  EXPECT_EQ(step->text(), QString::fromUtf8("Vérifications en cours (les tests peuvent prendre quelques minutes)…"));
  EXPECT_FALSE(step->geometry().intersects(bar->geometry()));
  QCoreApplication::processEvents();
  EXPECT_LT(log->height(), 3 * log->fontMetrics().lineSpacing() + 20);
  EXPECT_EQ(log->verticalScrollBar()->maximum(), 0);  // every line in view

  QStringList lines;
  for (int i = 1; i <= 60; ++i) lines << QStringLiteral("test %1… ok").arg(i);
  job["log"] = lines.join('\n');
  w.orvo.on("GET", "/api/v1/jobs/job-7", FakeResponse::json(200, jsonBytes({{"job", job}})));
  w.sleeper.endPending();
  ASSERT_TRUE(spinUntil([&] { return log->toPlainText().endsWith(QStringLiteral("test 60… ok")); }));
  QCoreApplication::processEvents();
  EXPECT_EQ(log->height(), 160);
  EXPECT_GT(log->verticalScrollBar()->maximum(), 0);
  EXPECT_EQ(log->verticalScrollBar()->value(), log->verticalScrollBar()->maximum());  // the last lines in view
}

// From the screen's refresh button round the window to it again by Tab; `at` is called at each
// stop inside the list. The stops inside the list, as "<card>: <name>".
QString tabRound(MainWindow& w, const std::function<void(QWidget*)>& at = {}) {
  QWidget* list = w.list()->widget();
  QWidget* refresh = w.view->findChild<QWidget*>("releases.refresh");
  refresh->setFocus(Qt::TabFocusReason);
  QStringList stops;
  for (int i = 0; i < 200; ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QWidget* now = QApplication::focusWidget();
    if (!now || now == refresh) break;
    if (!list->isAncestorOf(now)) continue;
    QWidget* card = now;
    while (card->parentWidget() != list) card = card->parentWidget();
    stops << card->objectName() + ": " + now->accessibleName();
    if (at) at(now);
  }
  return stops.join(" | ");
}

bool ready(const MainWindow& w) {
  return w.card("p-tobrin") && w.card("p-tobrin")->findChild<Published*>() && w.card("p-pellory") &&
         w.card("p-pellory")->findChild<QPlainTextEdit*>()->isVisible();
}

// Tab goes down each card as it shows it: the checks, the published release, the job's log,
// then the buttons, also once a poll has added a check to a card.
TEST(ReleasesWindow, TabGoesDownEachCardAsItShowsIt) {
  MainWindow w;
  QJsonObject job = w.orvo.sample().jobs.value("job-7");
  w.open();
  ASSERT_TRUE(spinUntil([&] { return ready(w); }));
  EXPECT_EQ(tabRound(w).toStdString(),
            "release.p-pellory: Tests | release.p-pellory: Journal | "
            "release.p-tobrin: Tests | release.p-tobrin: CHANGELOG | release.p-tobrin: Notarisation | "
            "release.p-tobrin: Publiée : 1.3.2 | release.p-tobrin: Vérifier | release.p-tobrin: Publier…");

  // Pellory's check reports a second check: its row comes under the first one.
  QJsonArray gates = job["gates"].toArray();
  gates.append(QJsonObject{{"name", "changelog"}, {"label", "CHANGELOG"}, {"status", "pass"}, {"output", "0.9.0"}});
  job["gates"] = gates;
  w.orvo.on("GET", "/api/v1/jobs/job-7", FakeResponse::json(200, jsonBytes({{"job", job}})));
  w.sleeper.endPending();
  ASSERT_TRUE(spinUntil([&] {
    auto* row = byName<QToolButton>(w.card("p-pellory"), "CHANGELOG");
    return row && row->isVisible();
  }));
  EXPECT_EQ(tabRound(w).toStdString(),
            "release.p-pellory: Tests | release.p-pellory: CHANGELOG | release.p-pellory: Journal | "
            "release.p-tobrin: Tests | release.p-tobrin: CHANGELOG | release.p-tobrin: Notarisation | "
            "release.p-tobrin: Publiée : 1.3.2 | release.p-tobrin: Vérifier | release.p-tobrin: Publier…");
}

// A job's log is a Tab stop, to scroll and select it from the keyboard, and shows the focus
// frame while it has the focus, and only then.
TEST(ReleasesWindow, TheJobsLogShowsTheFocusFrameWhenTabComesToIt) {
  MainWindow w;
  w.open();
  ASSERT_TRUE(spinUntil([&] { return ready(w); }));
  auto* log = w.card("p-pellory")->findChild<QPlainTextEdit*>();
  EXPECT_EQ(framed(log->viewport()), 0);
  int reached = 0;
  tabRound(w, [&](QWidget* now) {
    reached += now == log;
    EXPECT_EQ(framed(log->viewport()) > 0, now == log) << now->accessibleName().toStdString();
  });
  EXPECT_EQ(reached, 1);
  EXPECT_EQ(framed(log->viewport()), 0);
}

// While the health screen loads, it shows the busy bar every screen shows, not a text.
TEST(HealthWindow, WhileItLoadsItShowsTheSharedBusyBar) {
  MainWindow w;
  w.orvo.on("GET", "/api/v1/projects", FakeResponse::hang());
  w.open(800, Screen::health);
  auto* health = qobject_cast<HealthView*>(w.window->page(Screen::health));
  ASSERT_TRUE(health);
  auto* busy = health->findChild<QProgressBar*>("health.busy");
  ASSERT_TRUE(busy);
  EXPECT_TRUE(busy->isVisible());
  EXPECT_EQ(busy->maximum(), 0);  // indeterminate
  EXPECT_FALSE(busy->isTextVisible());
  for (QLabel* label : health->findChildren<QLabel*>())
    EXPECT_FALSE(label->isVisible() && label->text() == QString::fromUtf8("…"));
}

}  // namespace
}  // namespace veldin::test
