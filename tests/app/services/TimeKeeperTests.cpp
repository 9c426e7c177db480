// The time keeper with a fake clock, idle time and sleeper: what each sample credits, the flush
// every tenth sample, the spans Orvo does not take, and a flush that never holds sampling up.
#include "app/services/TimeKeeper.h"

#include "app/FakeSleeper.h"
#include "support/AppProcess.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace veldin;
using namespace veldin::test;

namespace {

struct Keeper : ::testing::Test {
  FakeSleeper sleeper;
  QDateTime now = QDateTime(QDate(2026, 3, 2), QTime(9, 0), Qt::UTC);
  double idle = 10;
  bool active = true;
  bool keyFile = true;
  QList<ProjectTime> recorded;
  // How each span's call ends: nothing = recorded; a transport failure; Orvo's refusal.
  std::function<int(const ProjectTime&)> outcome = [](const ProjectTime&) { return 0; };
  QList<std::shared_ptr<Wake>> holds;  // calls kept hanging until the test lets them go
  bool hang = false;

  std::unique_ptr<TimeKeeper> make() {
    TimeKeeper::Services s;
    s.sleep = sleeper.sleeper();
    s.clock = [this] { return now; };
    s.idle = [this] { return std::optional<double>(idle); };
    s.active = [this] { return active; };
    s.orvo = [this] {
      if (!keyFile) throw PeskError::noKey("/x");
      return PeskClient("k", std::make_shared<HttpSession>());
    };
    s.record = [this](PeskClient, ProjectTime span) -> QCoro::Task<void> {
      if (hang) {
        auto wake = std::make_shared<Wake>();
        holds << wake;
        co_await qCoro(wake.get(), &Wake::woken);
      }
      const int o = outcome(span);
      if (o == 1) throw TransportError(TransportError::Kind::timedOut, "délai dépassé");
      if (o == 2) throw PeskError::http(500, "non");
      recorded << span;
    };
    return std::make_unique<TimeKeeper>(std::move(s));
  }

  // Lets the loop's current 30 s wait end, then lets the sample happen.
  void tick(TimeKeeper& keeper, int n = 1) {
    for (int i = 0; i < n; ++i) {
      ASSERT_TRUE(QTest::qWaitFor([&] { return !sleeper.pending().isEmpty(); }, 5000));
      now = now.addSecs(30);
      QSignalSpy sampled(&keeper, &TimeKeeper::sampled);
      sleeper.endPending();
      ASSERT_TRUE(QTest::qWaitFor([&] { return sampled.count() == 1; }, 5000));
    }
  }
};

TEST_F(Keeper, StartsOneLoopWhateverTheCalls) {
  auto keeper = make();
  keeper->start();
  keeper->start();
  QCoreApplication::processEvents();
  EXPECT_EQ(sleeper.pending().size(), 1);
  EXPECT_EQ(sleeper.pending().first().ms, std::chrono::milliseconds(30000));
}

TEST_F(Keeper, TenSamplesOnOneProjectFlushOneSpanOfNineGaps) {
  auto keeper = make();
  keeper->setOpenProject(QStringLiteral("p1"));
  keeper->start();
  const QDateTime first = now.addSecs(30);
  tick(*keeper, 10);
  ASSERT_TRUE(QTest::qWaitFor([&] { return recorded.size() == 1; }, 5000));
  EXPECT_EQ(recorded[0].projectID, "p1");
  EXPECT_EQ(recorded[0].start, first);
  EXPECT_EQ(recorded[0].seconds, 270);
}

TEST_F(Keeper, NoProjectInTheBackgroundWhenIdleOrWithNothingOpen) {
  auto keeper = make();
  keeper->start();
  tick(*keeper, 3);  // nothing open
  keeper->setOpenProject(QStringLiteral("p1"));
  active = false;
  tick(*keeper, 3);
  active = true;
  idle = 300;
  tick(*keeper, 4);
  QTest::qWait(20);
  EXPECT_TRUE(recorded.isEmpty());
  EXPECT_TRUE(keeper->clock().pending().isEmpty());
  // Leaving another project's detail does not clear this one.
  keeper->leaveProject("p2");
  EXPECT_EQ(keeper->openProject(), "p1");
  keeper->leaveProject("p1");
  EXPECT_EQ(keeper->openProject(), std::nullopt);
}

TEST_F(Keeper, SpansOrvoRefusesAreKeptAndAFlushStopsAtTheFirstTransportFailure) {
  auto keeper = make();
  keeper->clockForTests().putBack({{"a", now, 60}, {"b", now.addSecs(100), 60}, {"c", now.addSecs(200), 60}});
  outcome = [](const ProjectTime& s) { return s.projectID == "a" ? 2 : s.projectID == "b" ? 1 : 0; };
  QCoro::waitFor(keeper->send());
  EXPECT_TRUE(recorded.isEmpty());  // c never sent: Orvo was away
  ASSERT_EQ(keeper->clock().pending().size(), 3);
  EXPECT_EQ(keeper->clock().pending()[0].projectID, "a");
  EXPECT_EQ(keeper->clock().pending()[2].projectID, "c");
  outcome = [](const ProjectTime&) { return 0; };
  QCoro::waitFor(keeper->send());
  EXPECT_EQ(recorded.size(), 3);
  EXPECT_TRUE(keeper->clock().pending().isEmpty());
}

TEST_F(Keeper, WithoutAKeyFileEverySpanWaits) {
  auto keeper = make();
  keyFile = false;
  keeper->clockForTests().putBack({{"a", now, 60}});
  QCoro::waitFor(keeper->send());
  EXPECT_EQ(keeper->clock().pending().size(), 1);
}

TEST_F(Keeper, SamplingGoesOnWhileAFlushWaitsForOrvo) {
  auto keeper = make();
  keeper->setOpenProject(QStringLiteral("p1"));
  hang = true;
  keeper->start();
  tick(*keeper, 10);
  ASSERT_TRUE(QTest::qWaitFor([&] { return holds.size() == 1; }, 5000));
  EXPECT_TRUE(keeper->flushing());
  tick(*keeper, 10);  // ten more samples while the flush hangs; no second flush starts
  EXPECT_EQ(holds.size(), 1);
  holds[0]->wake();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !keeper->flushing(); }, 5000));
  EXPECT_EQ(recorded.size(), 1);
}

}  // namespace
