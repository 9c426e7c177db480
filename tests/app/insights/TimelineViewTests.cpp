// The release timeline: the filter and the empty-state text, the screen off-screen with a
// scripted fetch (the newest fetch wins), a reload that keeps the rows the user opened, the
// week's notes on the clipboard and "Copié" for two seconds of virtual time, and the snapshot.
#include "app/insights/TimelineView.h"

#include "InsightTestSupport.h"
#include "app/insights/InsightWidgets.h"
#include "kit/Snapshot.h"
#include "support/Await.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>

using namespace veldin;
using namespace veldin::test;
using namespace std::chrono_literals;

namespace {

const QDateTime kNow(QDate(2026, 3, 5), QTime(10, 0), Qt::UTC);  // a Thursday

TimelineRelease release(const QString& product, const QString& app, const QString& version,
                        std::optional<QDateTime> date, std::optional<QString> notes) {
  return TimelineRelease{product, app, version, date, notes};
}

QList<TimelineRelease> sample() {
  return {release("tobrin", "Tobrin", "3.2.0", QDateTime(QDate(2026, 3, 4), QTime(9, 0), Qt::UTC),
                  "- Export CSV des factures\n- Thème sombre corrigé"),
          release("wesk", "Wesk", "1.8.1", QDateTime(QDate(2026, 3, 2), QTime(17, 0), Qt::UTC),
                  "- Synchro des coffres plus rapide"),
          release("tobrin", "Tobrin", "3.1.4", QDateTime(QDate(2026, 2, 20), QTime(9, 0), Qt::UTC), std::nullopt),
          release("veldin", "Veldin", "0.9.0", QDateTime(QDate(2026, 2, 3), QTime(9, 0), Qt::UTC),
                  "- Écran du journal"),
          release("zarni", "Zarni", "2.0.0-beta", std::nullopt, std::nullopt)};
}

struct Harness {
  TimelineList list;
  VirtualTime time;
  QStringList copies;
  QList<std::shared_ptr<QList<TimelineRelease>>> answers;
  int fetches = 0;
  QList<std::function<void()>> pending;

  TimelineView::Services services(bool immediate = true) {
    TimelineView::Services s;
    s.fetch = [this, immediate]() -> QCoro::Task<QList<TimelineRelease>> {
      ++fetches;
      co_return sample();
    };
    s.clock = [] { return kNow; };
    s.calendar = Calendar::paris();
    s.sleep = time.sleeper();
    s.copy = [this](const QString& t) { copies.append(t); };
    return s;
  }
};

}  // namespace

TEST(TimelineScreen, FilterAndEmptyText) {
  EXPECT_TRUE(TimelineScreen::shown(std::nullopt, {}).isEmpty());
  EXPECT_EQ(TimelineScreen::shown(sample(), {}).size(), 5);
  const auto tobrin = TimelineScreen::shown(sample(), "tobrin");
  ASSERT_EQ(tobrin.size(), 2);
  EXPECT_EQ(tobrin[1].version, "3.1.4");
  EXPECT_TRUE(TimelineScreen::shown(sample(), "Tobrin").isEmpty());  // slugs compare exactly
  EXPECT_EQ(TimelineScreen::nothing("updates.example"),
            QStringLiteral("Les flux de mise à jour (updates.example) n’ont rien donné. Vérifie ta connexion, puis « Actualiser »."));
}

TEST(TimelineView, LoadsFiltersAndCopiesTheWeek) {
  Harness h;
  TimelineView view(&h.list, h.services());
  view.resize(720, 500);
  auto* copy = view.findChild<QToolButton*>("timeline.copy");
  EXPECT_FALSE(copy->isEnabled());  // nothing to copy before the first fetch
  EXPECT_TRUE(view.findChild<QWidget*>("timeline.busy")->isVisibleTo(&view));
  view.show();
  ASSERT_TRUE(spinUntil([&] { return h.list.releases().has_value(); }));
  EXPECT_EQ(view.findChildren<QWidget*>("timeline.row").size(), 5);
  // An undated release shows no date.
  EXPECT_EQ(view.findChildren<QLabel*>("timeline.date").size(), 4);

  auto* picker = named<QComboBox>(&view, "App");
  picker->setCurrentIndex(picker->findData("tobrin"));
  EXPECT_EQ(view.findChildren<QWidget*>("timeline.row").size(), 2);
  picker->setCurrentIndex(picker->findData("brommel"));
  EXPECT_EQ(view.findChild<Insight::EmptyState*>()->title(), QStringLiteral("Aucune version publiée"));

  // With Tobrin chosen, the week's notes hold only its release of this week.
  picker->setCurrentIndex(picker->findData("tobrin"));
  ASSERT_EQ(copy->text(), QStringLiteral("Notes de version de la semaine"));
  QTest::mouseClick(copy, Qt::LeftButton);
  ASSERT_EQ(h.copies.size(), 1);
  EXPECT_EQ(h.copies[0], Timeline::weekNotes(TimelineScreen::shown(sample(), "tobrin"), kNow, Calendar::paris()));
  EXPECT_TRUE(h.copies[0].contains("3.2.0"));
  EXPECT_FALSE(h.copies[0].contains("Wesk"));
  EXPECT_EQ(copy->text(), QStringLiteral("Copié"));
  h.time.advance(1s);
  QTest::mouseClick(copy, Qt::LeftButton);  // a second press has its own two seconds
  h.time.advance(1s);
  EXPECT_EQ(copy->text(), QStringLiteral("Notes de version de la semaine"));
  EXPECT_EQ(h.time.waits, (QList<std::chrono::milliseconds>{2s, 2s}));
}

// While it says « Copié », the copy button keeps the width it has with its title: the app picker
// and its label beside it stay where they are, pressed and two seconds later.
TEST(TimelineView, TheCopyButtonKeepsItsWidthWhileItSaysCopie) {
  Harness h;
  TimelineView view(&h.list, h.services());
  view.resize(900, 500);
  view.show();
  ASSERT_TRUE(spinUntil([&] { return h.list.releases().has_value(); }));
  auto* copy = view.findChild<QToolButton*>("timeline.copy");
  auto* picker = named<QComboBox>(&view, "App");
  auto places = [&] {
    view.layout()->activate();
    return QList<QRect>{copy->geometry(), picker->geometry()};
  };
  const QList<QRect> before = places();
  QTest::mouseClick(copy, Qt::LeftButton);
  ASSERT_EQ(copy->text(), QStringLiteral("Copié"));
  EXPECT_EQ(places(), before);
  h.time.advance(2s);
  ASSERT_EQ(copy->text(), QStringLiteral("Notes de version de la semaine"));
  EXPECT_EQ(places(), before);
}

TEST(TimelineView, TheClipboardHoldsTheWeekNotes) {
  Harness h;
  TimelineView::Services s = h.services();
  s.copy = {};  // the real clipboard
  TimelineView view(&h.list, std::move(s));
  h.list.setReleases(sample());
  QTest::mouseClick(view.findChild<QToolButton*>("timeline.copy"), Qt::LeftButton);
  EXPECT_EQ(QApplication::clipboard()->text(), Timeline::weekNotes(sample(), kNow, Calendar::paris()));
  EXPECT_TRUE(QApplication::clipboard()->text().startsWith("# Notes de version de la semaine\n"));
}

TEST(TimelineView, TheFetchStartedLastSetsTheList) {
  Harness h;
  // The first fetch waits until the test lets it end, after the second.
  VirtualTime gate;
  int calls = 0;
  TimelineView::Services s = h.services();
  auto sleeper = gate.sleeper();
  s.fetch = [&calls, sleeper]() -> QCoro::Task<QList<TimelineRelease>> {
    const int n = ++calls;
    if (n == 1) {
      co_await sleeper(1s);
      co_return QList<TimelineRelease>{};
    }
    co_return sample();
  };
  TimelineView view(&h.list, std::move(s));
  auto older = view.reload();
  await(view.reload());
  EXPECT_EQ(h.list.releases()->size(), 5);
  gate.advance(1s);
  await(std::move(older));
  EXPECT_EQ(h.list.releases()->size(), 5);
}

// A reload changes the rows in place: the notes the user opened stay open, the focus stays on
// its row's control and the list where it was scrolled, while the rows show what changed; a new
// release takes its place at the top, and Tab goes down the rows as they show.
TEST(TimelineView, AReloadKeepsTheOpenedNotesTheFocusAndTheScroll) {
  Harness h;
  QList<TimelineRelease> releases = sample();
  for (int i = 20; i > 0; --i)
    releases.append(release("wesk", "Wesk", QStringLiteral("1.%1.0").arg(i - 1), std::nullopt, "- Corrections"));
  TimelineView::Services s = h.services();
  s.fetch = [&releases]() -> QCoro::Task<QList<TimelineRelease>> {
    QList<TimelineRelease> copy = releases;  // returned by name, the test's own list would be moved from
    co_return copy;
  };
  TimelineView view(&h.list, std::move(s));
  view.resize(720, 400);
  view.show();
  QApplication::setActiveWindow(&view);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
  ASSERT_TRUE(spinUntil([&] { return h.list.releases().has_value(); }));
  const auto row = [&](const QString& id) -> QWidget* {
    for (QWidget* r : view.findChildren<QWidget*>("timeline.row"))
      if (r->property("releaseID").toString() == id) return r;
    return nullptr;
  };
  const auto disclose = [](QWidget* r) { return r->findChild<QToolButton*>("timeline.disclose"); };
  const auto notes = [](QWidget* r) { return r->findChild<QLabel*>("timeline.notes"); };
  QScrollBar* bar = view.findChild<QScrollArea*>("timeline.list")->verticalScrollBar();

  // Wesk 1.8.1's notes open, the focus on its row, the list scrolled down.
  QTest::mouseClick(disclose(row("wesk/1.8.1")), Qt::LeftButton);
  disclose(row("wesk/1.8.1"))->setFocus(Qt::TabFocusReason);
  QCoreApplication::processEvents();
  ASSERT_GT(bar->maximum(), 60);
  bar->setValue(60);

  // Zarni's notes come, an older Tobrin release too.
  releases[4].notes = "- Première bêta";
  releases.append(release("tobrin", "Tobrin", "3.0.0", std::nullopt, std::nullopt));
  await(view.reload());
  QCoreApplication::processEvents();
  ASSERT_EQ(view.findChildren<QWidget*>("timeline.row").size(), releases.size());
  EXPECT_EQ(notes(row("zarni/2.0.0-beta"))->text(), "- Première bêta");
  EXPECT_TRUE(notes(row("wesk/1.8.1"))->isVisibleTo(&view));
  EXPECT_EQ(disclose(row("wesk/1.8.1"))->arrowType(), Qt::DownArrow);
  EXPECT_FALSE(notes(row("tobrin/3.2.0"))->isVisibleTo(&view));
  EXPECT_EQ(QApplication::focusWidget(), disclose(row("wesk/1.8.1")));
  EXPECT_EQ(bar->value(), 60);

  // A new release at the top: the rows show and Tab goes in the list's order.
  releases.prepend(release("veldin", "Veldin", "1.0.0", kNow, "- Première version"));
  await(view.reload());
  QCoreApplication::processEvents();
  EXPECT_EQ(QApplication::focusWidget(), disclose(row("wesk/1.8.1")));
  EXPECT_TRUE(notes(row("wesk/1.8.1"))->isVisibleTo(&view));
  QStringList ids, shown, tabbed;
  for (const TimelineRelease& r : releases) ids << r.id();
  QList<QWidget*> rows = view.findChildren<QWidget*>("timeline.row");
  std::sort(rows.begin(), rows.end(), [](QWidget* a, QWidget* b) { return a->y() < b->y(); });
  for (QWidget* r : rows) shown << r->property("releaseID").toString();
  EXPECT_EQ(shown.join(u' ').toStdString(), ids.join(u' ').toStdString());
  disclose(row(ids.first()))->setFocus(Qt::TabFocusReason);
  tabbed << ids.first();
  for (qsizetype i = 1; i < ids.size(); ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    tabbed << QApplication::focusWidget()->parentWidget()->property("releaseID").toString();
  }
  EXPECT_EQ(tabbed.join(u' ').toStdString(), ids.join(u' ').toStdString());
}

TEST(TimelineView, Snapshot) {
  for (bool dark : {false, true}) {
    Harness h;
    TimelineView view(&h.list, h.services());
    h.list.setReleases(sample());
    view.findChildren<QToolButton*>("timeline.disclose").first()->click();
    view.findChildren<QToolButton*>("timeline.disclose")[2]->click();
    EXPECT_TRUE(view.findChildren<QLabel*>("timeline.notes").first()->isVisibleTo(&view));
    view.setMinimumHeight(470);
    qim::writeSnapshot(&view, 720, dark, snapshotPath(dark ? "Timeline-dark.png" : "Timeline.png"));
  }
}
