#include "platform/common/retrace_clock.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace gubbos::platform {
namespace {

TEST(RetraceClock, DeadlinesLieOnTheSeventyHertzGrid) {
  RetraceClock clock(1000);
  for (int i = 0; i < 70; ++i) {
    const std::int64_t before = clock.last();
    clock.pass(clock.next());
    const std::int64_t spacing = clock.last() - before;
    EXPECT_TRUE(spacing == 14285 || spacing == 14286) << spacing;
  }
  EXPECT_EQ(clock.passed(), 70);
  EXPECT_EQ(clock.last(), 1000 + 1'000'000);
}

// How late a retrace is taken, and whether the schedule carries on or starts anew then.
TEST(RetraceClock, ALateRetraceKeepsTheScheduleUpToTheLateFrameRule) {
  struct Case {
    std::int64_t lateUs;
    bool kept;
  };
  const Case cases[] = {
      {0, true},
      {30'000, true},
      {RetraceClock::kLateFrameUs, true},
      {RetraceClock::kLateFrameUs + 1, false},
      {200'000, false},
  };
  for (const Case& c : cases) {
    RetraceClock clock(0);
    clock.pass(clock.next());
    const std::int64_t deadline = clock.next();
    const std::int64_t now = deadline + c.lateUs;
    clock.pass(now);
    EXPECT_EQ(clock.passed(), 2);
    // Whatever happened, the frame begun now is the retrace's and within the rule.
    EXPECT_TRUE(clock.owed(2, now)) << c.lateUs;
    EXPECT_TRUE(RetraceClock::StillOnTime(clock.last(), now)) << c.lateUs;
    if (c.kept) {
      EXPECT_EQ(clock.last(), deadline) << c.lateUs;
      EXPECT_TRUE(clock.onSchedule(1)) << c.lateUs;
    } else {
      // A new schedule from the moment the retrace was taken; what came before is gone.
      EXPECT_EQ(clock.last(), now) << c.lateUs;
      EXPECT_EQ(clock.next(), now + 14286) << c.lateUs;
      EXPECT_FALSE(clock.onSchedule(1)) << c.lateUs;
    }
  }
}

TEST(RetraceClock, AFrameIsOwedWhileItsRetraceIsWithinTheRule) {
  RetraceClock clock(0);
  for (int i = 0; i < 5; ++i) clock.pass(clock.next());
  const std::int64_t third = clock.timeOf(3);
  EXPECT_TRUE(clock.owed(3, third));
  EXPECT_TRUE(clock.owed(3, third + RetraceClock::kLateFrameUs));
  EXPECT_FALSE(clock.owed(3, third + RetraceClock::kLateFrameUs + 1));
}

TEST(RetraceClock, NoRetraceYetIsNeverOnTimeAndNothingOverflows) {
  // The lowest value stands for "no retrace yet"; the check is made without a subtraction
  // that could overflow (the undefined-behaviour sanitizer build runs this too).
  EXPECT_FALSE(RetraceClock::StillOnTime(INT64_MIN, 0));
  EXPECT_FALSE(RetraceClock::StillOnTime(INT64_MIN, 123'456'789));
  EXPECT_TRUE(RetraceClock::StillOnTime(0, 0));
  EXPECT_TRUE(RetraceClock::StillOnTime(100, 0));  // a stamp ahead of now: not late
}

}  // namespace
}  // namespace gubbos::platform
