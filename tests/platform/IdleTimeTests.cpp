/*
 * Checks that idle time is unknown when no session monitor answers, and that a source set as the
 * shared one feeds idleSeconds() until null brings back a SessionIdleTime.
 */
#include "platform/IdleTime.h"

#include <gtest/gtest.h>

using namespace veldin;

TEST(IdleTime, UnknownWhenNoSessionMonitorAnswers) {
  // Tests run without a session bus.
  EXPECT_EQ(SessionIdleTime(100).idleSeconds(), std::nullopt);
}

TEST(IdleTime, TheSharedSourceCanBeReplacedAndRestored) {
  auto fake = std::make_shared<FakeIdleTime>(42.5);
  IdleTime::setShared(fake);
  EXPECT_EQ(idleSeconds(), 42.5);
  fake->set(std::nullopt);
  EXPECT_EQ(idleSeconds(), std::nullopt);
  IdleTime::setShared(nullptr);
  EXPECT_NE(dynamic_cast<SessionIdleTime*>(IdleTime::shared().get()), nullptr);
}
