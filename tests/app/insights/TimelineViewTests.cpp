// The release timeline: the filter and the empty-state text, the screen off-screen with a
// scripted fetch (the newest fetch wins), the week's notes on the clipboard and "Copié" for two
// seconds of virtual time, and the snapshot.
#include "app/insights/TimelineView.h"

#include "InsightTestSupport.h"
#include "app/insights/InsightWidgets.h"
#include "kit/Snapshot.h"
#include "support/Await.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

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
