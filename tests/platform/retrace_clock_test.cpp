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

// However late the clock is looked at, every deadline gone by is passed and the schedule
// stays where it was.
TEST(RetraceClock, ALateLookPassesEveryDeadlineGoneByOnTheSameSchedule) {
  struct Case {
    std::int64_t lateUs;
    std::int64_t passed;
  };
  const Case cases[] = {
      {0, 1}, {14'285, 1}, {14'286, 2}, {RetraceClock::kLateFrameUs, 4}, {1'000'000, 71},
  };
  for (const Case& c : cases) {
    RetraceClock clock(0);
    clock.pass(clock.next());
    const std::int64_t deadline = clock.next();
    const std::int64_t now = deadline + c.lateUs;
    EXPECT_EQ(clock.pass(now), c.passed) << c.lateUs;
    EXPECT_EQ(clock.passed(), 1 + c.passed) << c.lateUs;
    EXPECT_EQ(clock.last(), clock.timeOf(clock.passed())) << c.lateUs;
    EXPECT_EQ(clock.timeOf(2), deadline) << c.lateUs;
    // The last deadline passed is never further gone than a period.
    EXPECT_LE(now - clock.last(), 14'286) << c.lateUs;
    EXPECT_GT(clock.next(), now) << c.lateUs;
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
