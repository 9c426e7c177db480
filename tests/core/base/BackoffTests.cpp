/*
 * Feeds Backoff rows of changed and unchanged outcomes, compares each delay it gives, then checks
 * what equality takes into account.
 */
#include "core/base/Backoff.h"

#include <gtest/gtest.h>

#include <vector>

using namespace veldin;

TEST(BackoffTest, DoublesUpToTheCapAndStartsAgainAfterAChange) {
  // Without a change the next delay is the smaller of twice the current one and the cap; a change
  // gives the start, even above the cap. From 4 with cap 60: 8, 16, 32, then 60, since 64 is too
  // much.
  const struct {
    double start, cap;
    std::vector<bool> changed;
    std::vector<double> delays;
  } cases[] = {
      {1, 8, {false, false, false, false, true, false}, {2, 4, 8, 8, 1, 2}},
      {4, 60, {false, false, false, false, false}, {8, 16, 32, 60, 60}},
      {2, 60, {true, true}, {2, 2}},
      {10, 5, {false, false, true, false}, {5, 5, 10, 5}},  // a cap below the start
      {0.5, 3, {false, false, false}, {1, 2, 3}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "start " << c.start << ", cap " << c.cap);
    Backoff backoff(c.start, c.cap);
    EXPECT_EQ(backoff.current(), c.start);
    std::vector<double> delays;
    for (bool changed : c.changed) {
      delays.push_back(backoff.next(changed));
      EXPECT_EQ(backoff.current(), delays.back());
    }
    EXPECT_EQ(delays, c.delays);
    EXPECT_EQ(backoff.start(), c.start);
    EXPECT_EQ(backoff.cap(), c.cap);
  }
}

TEST(BackoffTest, EqualityComparesAllThreeFields) {
  Backoff a(4, 60);
  // A change at the start leaves the delay at 4; only the step to 8 makes a differ.
  a.next(true);
  EXPECT_EQ(a, Backoff(4, 60));
  a.next(false);
  EXPECT_NE(a, Backoff(4, 60));
  EXPECT_NE(Backoff(4, 60), Backoff(4, 30));
  EXPECT_NE(Backoff(4, 60), Backoff(2, 60));
  Backoff capped(5, 5);  // the capped delay equals the start
  capped.next(false);
  EXPECT_EQ(capped, Backoff(5, 5));
}
