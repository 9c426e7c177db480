// The dashboard screen off-screen against the fake Orvo, hub and forum: the family picker, Ctrl+R,
// the toast on a virtual clock, unpinning, the mission creation through its confirmation, and the
// pictures of the board, light and dark.
#include "app/dashboard/DashboardContent.h"
#include "app/dashboard/DashboardView.h"
#include "app/dashboard/Tile.h"
#include "app/dashboard/ToHandleList.h"

#include "app/FakeSleeper.h"
#include "app/Framed.h"
#include "app/Pixels.h"
#include "app/Snapshots.h"
#include "app/widgets/Focus.h"
#include "support/Await.h"
#include "support/FakeHub.h"
#include "support/FakeOrvo.h"

#include "core/hub/TessaretEndpoints.h"
#include "kit/Appearance.h"

#include <QApplication>
#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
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
  s.view->findChild<QToolButton*>(QStringLiteral("dashboard.refresh"))->setFocus();
  QTest::keyClick(s.view.get(), Qt::Key_R, Qt::ControlModifier);
  ASSERT_TRUE(spinUntil([&] { return s.model->loads() == loads + 1 && !s.model->loading(); }));
  EXPECT_TRUE(s.view->content());
}

// The share of `page`'s pixels, in the picture of the whole screen, that are the window's colour.
double windowShare(QWidget* view, QWidget* page) {
  const QColor window = view->palette().color(QPalette::Window);
  const int plain = countPixels(view, page, [&](QColor c) { return nearColour(c, window, 1); });
  const qreal dpr = view->grab().devicePixelRatio();
  return plain / (page->width() * page->height() * dpr * dpr);
}

// While the first load runs and after it failed, the page stands on the kit's backdrop, as the
// board does, light and dark.
TEST(DashboardView, TheBusyAndErrorPagesStandOnTheBackdrop) {
  Screen s;
  QWidget* busy = s.view->findChild<QWidget*>(QStringLiteral("dashboard.busy"))->parentWidget();
  ASSERT_TRUE(busy->isVisible());
  for (bool dark : {false, true}) {
    qim::applyAppearance(s.view.get(), qim::Appearance::forDark(dark));
    QCoreApplication::processEvents();
    EXPECT_LT(windowShare(s.view.get(), busy), 0.05) << (dark ? "dark" : "light");
  }
  qim::applyAppearance(s.view.get(), qim::Appearance::light());
  s.orvo.on("GET", "/api/v1/projects", FakeResponse::json(500, R"({"error":"en panne"})"));
  await(s.model->load());
  auto* error = s.view->findChild<QWidget*>(QStringLiteral("dashboard.error"));
  ASSERT_TRUE(error);
  ASSERT_TRUE(error->isVisible());
  for (bool dark : {false, true}) {
    qim::applyAppearance(s.view.get(), qim::Appearance::forDark(dark));
    QCoreApplication::processEvents();
    EXPECT_LT(windowShare(s.view.get(), error), 0.05) << (dark ? "dark" : "light");
  }
}

// A source's note that wraps has its symbol level with its first line, not centred on the note.
TEST(DashboardView, ANotesSymbolIsLevelWithItsFirstLine) {
  Screen s;
  s.hub.hub.on("GET", kBugs, FakeResponse::json(500, "{}"));
  await(s.model->load());
  QCoreApplication::processEvents();
  auto* note = s.view->findChild<QLabel*>("dashboard.note");
  auto* symbol = s.view->findChild<QLabel*>("dashboard.noteSymbol");
  ASSERT_TRUE(note && symbol);
  note->setText(note->text().repeated(8));
  s.view->resize(700, 900);
  QCoreApplication::processEvents();
  ASSERT_GT(note->height(), 2 * note->fontMetrics().height());
  auto centreY = [&](const QWidget* w) { return w->mapTo(s.view.get(), w->rect().center()).y(); };
  const int firstLine = note->mapTo(s.view.get(), QPoint(0, 0)).y() + note->fontMetrics().height() / 2;
  EXPECT_LE(std::abs(centreY(symbol) - firstLine), 2);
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

// The morning's rows are Tab stops each; the arrows also go over them, Home and End to either
// end, and the frame of a row runs clear of its symbol and chevron, which stay in line with the
// list's other parts.
TEST(DashboardView, TheArrowsGoOverTheMorningRowsWhoseFrameClearsTheirSymbols) {
  Screen s;
  await(s.model->load());
  auto* seen = s.view->findChild<QPushButton*>("morning.allSeen");
  ASSERT_TRUE(spinUntil([&] { return seen->height() > 0; }));
  QApplication::setActiveWindow(s.view.get());
  ASSERT_TRUE(QTest::qWaitForWindowActive(s.view.get()));
  QWidget* night = seen->parentWidget();
  QList<QWidget*> rows;
  for (QWidget* w : night->findChildren<QWidget*>("navRow"))
    if (w->isVisibleTo(s.view.get())) rows << w;
  ASSERT_GE(rows.size(), 3);
  const int last = int(rows.size()) - 1;
  rows[0]->setFocus(Qt::TabFocusReason);
  struct Step {
    Qt::Key key;
    int at;
  };
  const Step steps[] = {{Qt::Key_Down, 1}, {Qt::Key_Down, 2}, {Qt::Key_Up, 1}, {Qt::Key_End, last},
                        {Qt::Key_Down, last}, {Qt::Key_Home, 0}, {Qt::Key_Up, 0}};
  for (const Step& step : steps) {
    SCOPED_TRACE(QKeySequence(step.key).toString().toStdString());
    QTest::keyClick(QApplication::focusWidget(), step.key);
    EXPECT_EQ(QApplication::focusWidget(), rows[step.at]);
    EXPECT_GT(framed(rows[step.at]), 0);
  }
  // Tab goes on past the list from its last row.
  rows[last]->setFocus(Qt::TabFocusReason);
  QTest::keyClick(rows[last], Qt::Key_Tab);
  EXPECT_FALSE(rows.contains(QApplication::focusWidget()));

  QWidget* row = rows[0];
  row->setFocus(Qt::TabFocusReason);
  QWidget* symbol = row->layout()->itemAt(0)->widget();
  auto* chevron = row->findChild<QLabel*>("navRow.chevron");
  ASSERT_TRUE(symbol && chevron);
  EXPECT_GT(framed(row), 0);
  EXPECT_EQ(framed(row, symbol->geometry()), 0);
  EXPECT_EQ(framed(row, chevron->geometry()), 0);
  const auto left = [night](const QWidget* w) { return w->mapTo(night, QPoint()).x(); };
  EXPECT_EQ(left(symbol), left(night->findChild<QLabel*>("morning.summary")));
  EXPECT_EQ(left(chevron) + chevron->width(), left(seen) + seen->width());
}

// The dashboard loaded in a view `height` high, active, the keyboard kept in view as the
// application keeps it: the morning's « Tout vu », the page's scroll area and its accent strip.
struct ShownMorning {
  QPushButton* seen = nullptr;
  QScrollArea* scroll = nullptr;
  QWidget* strip = nullptr;
};

void showMorning(Screen& s, int height, ShownMorning& m) {
  Focus::keepInView();
  s.view->resize(1200, height);
  await(s.model->load());
  m.seen = s.view->findChild<QPushButton*>("morning.allSeen");
  ASSERT_TRUE(m.seen);
  ASSERT_TRUE(spinUntil([&] { return m.seen->height() > 0; }));
  QApplication::setActiveWindow(s.view.get());
  ASSERT_TRUE(QTest::qWaitForWindowActive(s.view.get()));
  m.scroll = s.view->findChild<QScrollArea*>("dashboard.scroll");
  m.strip = s.view->findChild<QWidget*>("accentStrip");
  ASSERT_TRUE(m.scroll && m.strip);
}

// The accent strip lies over the backdrop's top: a control the keyboard scrolls into view at
// the top shows below it, its frame whole.
TEST(DashboardView, AControlScrolledIntoViewAtTheTopShowsBelowTheAccentStrip) {
  Screen s;
  ShownMorning m;
  ASSERT_NO_FATAL_FAILURE(showMorning(s, 420, m));
  auto* const seen = m.seen;
  auto* const scroll = m.scroll;
  QWidget* const strip = m.strip;
  scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
  // From the morning's first row, Backtab goes back up to "Tout vu", out of view above.
  QWidget* row = seen->parentWidget()->findChild<QWidget*>("navRow");
  ASSERT_TRUE(row);
  row->setFocus(Qt::OtherFocusReason);
  ASSERT_LT(seen->mapTo(scroll->viewport(), QPoint()).y(), 0);
  QTest::keyClick(row, Qt::Key_Backtab);
  ASSERT_EQ(QApplication::focusWidget(), seen);
  const int stripBottom = strip->mapTo(s.view.get(), QPoint(0, strip->height())).y();
  EXPECT_GE(seen->mapTo(s.view.get(), QPoint()).y(), stripBottom);
  EXPECT_GE(seen->mapTo(scroll->viewport(), QPoint()).y(), 0);
}

// Home and End from a row of the morning go to its first or last row, out of view: the page
// scrolls to it, framed, as for the arrows.
TEST(DashboardView, HomeAndEndScrollTheMorningsFirstOrLastRowIntoView) {
  Screen s;
  ShownMorning m;
  ASSERT_NO_FATAL_FAILURE(showMorning(s, 200, m));  // lower than the morning's list
  auto* const seen = m.seen;
  auto* const scroll = m.scroll;
  QWidget* const strip = m.strip;
  QList<QWidget*> rows;
  for (QWidget* w : seen->parentWidget()->findChildren<QWidget*>("navRow"))
    if (w->isVisibleTo(s.view.get())) rows << w;
  ASSERT_GE(rows.size(), 3);
  // Whole in the view, below the strip that lies over its top.
  const int stripBottom = strip->mapTo(s.view.get(), QPoint(0, strip->height())).y() -
                          scroll->viewport()->mapTo(s.view.get(), QPoint()).y();
  auto whole = [&](QWidget* w) {
    const QRect r(w->mapTo(scroll->viewport(), QPoint()), w->size());
    return r.top() >= stripBottom && r.bottom() <= scroll->viewport()->rect().bottom();
  };
  QScrollBar* bar = scroll->verticalScrollBar();
  // The view scrolled so that the row the key is pressed on is the first below the strip.
  auto atTop = [&](QWidget* w) { return w->mapTo(scroll->widget(), QPoint()).y() - stripBottom; };
  const struct {
    Qt::Key key;
    QWidget* from;
    QWidget* to;
  } cases[] = {{Qt::Key_End, rows.first(), rows.last()}, {Qt::Key_Home, rows.last(), rows.first()}};
  for (const auto& c : cases) {
    SCOPED_TRACE(QKeySequence(c.key).toString().toStdString());
    c.from->setFocus(Qt::TabFocusReason);
    bar->setValue(atTop(c.from));
    ASSERT_TRUE(whole(c.from));
    ASSERT_FALSE(whole(c.to));
    QTest::keyClick(c.from, c.key);
    ASSERT_EQ(QApplication::focusWidget(), c.to);
    EXPECT_TRUE(whole(c.to));
    EXPECT_GT(framed(c.to), 0);
  }
}

// Tab from `first` on, as a user walks the screen: each control the focus lands on, until it
// comes back to one already passed.
QList<QWidget*> tabWalk(QWidget* first) {
  QList<QWidget*> stops;
  first->setFocus(Qt::TabFocusReason);
  while (QWidget* w = QApplication::focusWidget()) {
    if (stops.contains(w) || stops.size() > 200) break;
    stops << w;
    QTest::keyClick(w, Qt::Key_Tab);
  }
  return stops;
}

TEST(DashboardView, TabReachesEveryActionOfTheBoardWithAFrameAndAReloadKeepsTheFocus) {
  Screen s;
  await(s.model->load());
  ASSERT_TRUE(s.view->content());
  ASSERT_TRUE(s.model->morning() && !s.model->morning()->isEmpty());
  // Laid out, so that each control is drawn.
  ASSERT_TRUE(spinUntil([&] { return s.view->findChild<QPushButton*>("morning.allSeen")->height() > 0; }));
  QApplication::setActiveWindow(s.view.get());
  ASSERT_TRUE(QTest::qWaitForWindowActive(s.view.get()));
  auto* family = s.view->findChild<QComboBox*>("dashboard.family");
  const QList<QWidget*> stops = tabWalk(family);
  auto reached = [&](const QString& name) {
    int n = 0;
    for (QWidget* w : stops) n += w->objectName() == name;
    return n;
  };
  // The morning's "Tout vu" and its lines, the tiles that lead somewhere, the pins and their
  // unpin buttons, the lists of the board: each is a Tab stop.
  EXPECT_EQ(reached("morning.allSeen"), 1);
  int morningLines = 0;
  const Morning morning = *s.model->morning();
  for (const auto* lines : {&morning.failed, &morning.releases, &morning.bugs, &morning.approvals})
    morningLines += int(lines->size());
  const auto* night = s.view->findChild<QWidget*>("morning.allSeen")->parentWidget();
  int nightRows = 0;
  for (QWidget* w : stops) nightRows += w->objectName() == "navRow" && w->parentWidget() == night;
  EXPECT_EQ(nightRows, morningLines);
  int actionTiles = 0;
  for (const Tile* t : s.view->findChildren<Tile*>()) actionTiles += bool(t->face().action);
  EXPECT_EQ(reached("tile"), actionTiles);
  EXPECT_EQ(reached("pins.unpin"), s.model->pinned().size());
  EXPECT_EQ(reached("toHandle"), 1);
  EXPECT_GE(reached("toHandle.group"), 1);
  EXPECT_EQ(reached("dashboard.refresh"), 1);
  // No control that takes a click is left out: every enabled button and row of the board.
  for (QWidget* w : s.view->content()->findChildren<QWidget*>()) {
    const bool control = qobject_cast<QAbstractButton*>(w) || w->objectName() == "navRow";
    if (control && w->isVisibleTo(s.view.get()) && w->isEnabled()) {
      EXPECT_TRUE(stops.contains(w)) << w->objectName().toStdString() << " " << w->accessibleName().toStdString();
    }
  }
  // The focus shows: each stop is drawn otherwise while it holds it.
  QHash<QWidget*, QImage> focused;
  for (QWidget* w : stops) {
    w->setFocus(Qt::TabFocusReason);
    focused.insert(w, w->grab().toImage());

  }
  s.view->setFocus();
  for (QWidget* w : stops)
    EXPECT_NE(w->grab().toImage(), focused.value(w)) << w->objectName().toStdString() << " "
                                                   << w->accessibleName().toStdString();

  // Space on "Tout vu" marks the morning seen.
  auto* seen = s.view->findChild<QPushButton*>("morning.allSeen");
  seen->setFocus(Qt::TabFocusReason);
  // A reload rebuilds the board: the control with the focus keeps it.
  await(s.model->load());
  ASSERT_TRUE(QApplication::focusWidget());
  EXPECT_EQ(QApplication::focusWidget()->objectName(), "morning.allSeen");
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
  EXPECT_TRUE(s.model->morning()->isEmpty());
  // Return on a blocker row goes where it points.
  QWidget* blocker = nullptr;
  ASSERT_TRUE(spinUntil([&] {
    for (QWidget* w : s.view->content()->findChildren<QWidget*>("navRow"))
      if (w->isVisibleTo(s.view.get()) && w->isEnabled()) blocker = w;
    return blocker != nullptr;
  }));
  const auto before = s.opened.size();
  blocker->setFocus(Qt::TabFocusReason);
  QTest::keyClick(blocker, Qt::Key_Return);
  EXPECT_EQ(s.opened.size(), before + 1);
}

}  // namespace
