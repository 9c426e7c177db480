/*
 * Feeds timed project samples to ProjectClock and checks the spans of working time it builds. Two
 * successive samples of the same project credit the time between them, provided it does not exceed
 * the maximum gap. Finished and running spans stay pending until take() hands them over, and
 * putBack() returns them.
 */
#include "core/local/ProjectClock.h"

#include <gtest/gtest.h>

using namespace veldin;

namespace {
const QDateTime t0(QDate(2025, 3, 2), QTime(9, 0), Qt::UTC);
// Goes through milliseconds, so a fraction such as 90.5 survives.
QDateTime at(double seconds) { return t0.addMSecs(qint64(seconds * 1000)); }
const std::optional<QString> shop = QStringLiteral("shop"), blog = QStringLiteral("blog"), none;
}  // namespace

TEST(ProjectClock, SamplesBecomeSpans) {
  const struct {
    const char* name;
    QList<std::pair<std::optional<QString>, double>> samples;
    QList<ProjectTime> pending;
  } cases[] = {
      {"first sample credits nothing", {{shop, 0}}, {}},
      {"two samples", {{shop, 0}, {shop, 30}}, {{"shop", at(0), 30}}},
      {"three samples", {{shop, 0}, {shop, 30}, {shop, 60}}, {{"shop", at(0), 60}}},
      {"gap of exactly maxGap", {{shop, 0}, {shop, 90}}, {{"shop", at(0), 90}}},
      {"gap past maxGap", {{shop, 0}, {shop, 90.5}}, {}},
      {"another project ends it", {{shop, 0}, {shop, 30}, {blog, 60}, {shop, 90}, {shop, 120}},
       {{"shop", at(0), 30}, {"shop", at(90), 30}}},
      {"no project ends it", {{shop, 0}, {shop, 30}, {none, 60}, {shop, 70}, {shop, 80}},
       {{"shop", at(0), 30}, {"shop", at(70), 10}}},
      {"same time", {{shop, 0}, {shop, 0}}, {}},
      {"earlier time ends the span", {{shop, 0}, {shop, 30}, {shop, 20}, {shop, 40}},
       {{"shop", at(0), 30}, {"shop", at(20), 20}}},
  };
  for (const auto& c : cases) {
    ProjectClock clock(90);
    for (const auto& [project, seconds] : c.samples) clock.sample(project, at(seconds));
    EXPECT_EQ(clock.pending(), c.pending) << c.name;
  }
}

TEST(ProjectClock, TakeHandsOverWithoutLosingOrDoublingTime) {
  ProjectClock clock(90);
  clock.sample(shop, at(0));
  clock.sample(shop, at(30));
  EXPECT_EQ(clock.take(), (QList<ProjectTime>{{"shop", at(0), 30}}));
  EXPECT_TRUE(clock.pending().isEmpty());
  EXPECT_FALSE(clock.running());
  clock.sample(shop, at(60));
  // take() closes the span but keeps the time of the last sample, so the new one starts at 30, not
  // 60.
  EXPECT_EQ(clock.pending(), (QList<ProjectTime>{{"shop", at(30), 30}}));
  EXPECT_TRUE(ProjectClock(90).take().isEmpty());
}

TEST(ProjectClock, PutBackSpansGoBeforeTheRunningOne) {
  ProjectClock clock(90);
  clock.sample(shop, at(0));
  clock.sample(shop, at(30));
  const auto taken = clock.take();
  clock.putBack(taken);
  EXPECT_EQ(clock.pending(), taken);

  // A span runs again, then the earlier ones come back: the next sample still extends the
  // running span, not a put-back one.
  clock.sample(shop, at(60));
  const auto second = clock.take();
  clock.sample(shop, at(90));
  clock.putBack(second);
  clock.sample(shop, at(120));
  // The three spans touch but stay separate, and their 30 + 30 + 60 seconds cover the full 120
  // once.
  EXPECT_EQ(clock.pending(), (QList<ProjectTime>{{"shop", at(0), 30}, {"shop", at(30), 30}, {"shop", at(60), 60}}));
}
