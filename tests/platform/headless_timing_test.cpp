// Virtual time of the headless machine: retraces, timer ticks, the run-away guard, the end.
#include <gtest/gtest.h>

#include <vector>

#include "platform/headless/headless_machine.h"

namespace gubbos::platform {
namespace {

// Checks how virtual time advances and what the machine delivers on the way. The clock moves when
// a test waits or polls, so exact microseconds can be asserted. As it crosses a due moment, the
// machine runs the retrace callback, applies scripted input or calls the installed sink, and those
// callbacks may call the machine again. This sink notes the time and nesting depth of each tick,
// then runs its optional action; it keeps a reference, so the machine must outlive it. A run with
// nothing left to wait for ends in one ShutdownRequest.
struct RecordingSink : TickSink {
  explicit RecordingSink(HeadlessMachine& m) : machine(m) {}
  void onTimerTick() override {
    ++depth;
    maxDepth = std::max(maxDepth, depth);
    // Recorded before the action runs, so an action that looks at times.size() already counts the
    // current tick.
    times.push_back(machine.nowUs());
    if (action) action();
    --depth;
  }
  HeadlessMachine& machine;
  std::vector<std::int64_t> times;
  std::function<void()> action;
  int depth = 0, maxDepth = 0;
};

TEST(HeadlessTiming, RetracesBeginAtCeilingOfTheirSeventieth) {
  HeadlessMachine m;
  std::vector<std::int64_t> seen;
  // Retrace 0 is reported after this line, not during construction, so a callback set before the
  // first wait sees it.
  m.onRetrace = [&](std::int64_t r) { seen.push_back(r); };
  for (std::int64_t n = 1; n <= 140; ++n) {
    m.waitRetrace();
    // Adding 69 before dividing by 70 rounds up: n = 1 gives 14 286, n = 2 gives 28 572. Working
    // from n keeps rounding errors from adding up.
    ASSERT_EQ(m.nowUs(), (n * 1000000 + 69) / 70) << n;
    ASSERT_EQ(m.retraceCount(), n);
  }
  EXPECT_EQ(m.nowUs(), 2000000);  // two seconds, exactly
  ASSERT_EQ(seen.size(), 141u);   // retrace 0 too, each once, in order
  for (std::size_t i = 0; i < seen.size(); ++i) EXPECT_EQ(seen[i], std::int64_t(i));
}

TEST(HeadlessTiming, WaitRetraceFromInsideAFrameGoesToTheNextStart) {
  HeadlessMachine m;
  m.delayMs(20);  // past retrace 1 (14 286 us), before retrace 2 (28 572 us)
  m.waitRetrace();
  EXPECT_EQ(m.nowUs(), 28572);
  m.waitRetrace();
  EXPECT_EQ(m.nowUs(), 42858);
}

TEST(HeadlessTiming, OnlyAWaitForTheRetraceShowsAFrame) {
  HeadlessMachine m;
  std::vector<std::int64_t> shownAt;  // at each retrace from retrace 2 on
  m.onRetrace = [&](std::int64_t r) {
    if (r >= 2) shownAt.push_back(m.framesShown());
  };
  m.waitRetrace();
  m.waitRetrace();
  EXPECT_EQ(m.framesShown(), 2);
  // Retraces that pass while the program waits otherwise go on showing the same frame.
  m.delayMs(100);
  while (m.retraceCount() < 12) m.keyWaiting();
  m.waitRetrace();
  EXPECT_EQ(m.framesShown(), 3);
  ASSERT_EQ(shownAt.size(), 12u);  // retraces 2 to 13
  // The callback sees the count already raised by its own wait: 2 at retrace 2 and 3 at retrace
  // 13, which is why the last entry is left out here.
  for (std::size_t i = 0; i + 1 < shownAt.size(); ++i) EXPECT_EQ(shownAt[i], 2) << i;
  EXPECT_EQ(shownAt.back(), 3);
}

TEST(HeadlessTiming, PollsLetTimePassInSmallSteps) {
  HeadlessMachine m;
  m.mouseState();
  m.keyWaiting();
  m.shiftFlags();
  m.voiceBusy();
  EXPECT_EQ(m.nowUs(), 4 * kPollQuantumUs);
  // A busy loop on a poll reaches the next retrace.
  while (m.retraceCount() < 1) m.keyWaiting();
  EXPECT_GE(m.nowUs(), 14286);
  // The loop stops at the first poll past the retrace, so it overshoots by less than one step.
  EXPECT_LT(m.nowUs(), 14286 + kPollQuantumUs);
}

TEST(HeadlessTiming, TicksFireAtThePcTimerTimesInterleavedWithRetraces) {
  HeadlessMachine m;
  RecordingSink sink(m);
  std::vector<std::pair<std::int64_t, char>> order;
  sink.action = [&] { order.emplace_back(m.nowUs(), 't'); };
  m.onRetrace = [&](std::int64_t) { order.emplace_back(m.nowUs(), 'r'); };
  m.timerInstall(&sink);
  m.delayMs(1000);
  ASSERT_EQ(sink.times.size(), 18u);  // 18.2 per second
  for (std::size_t k = 1; k <= sink.times.size(); ++k) {
    // A tick comes every 65536 / 1193182 s, about 54 925.4 us, rounded up from the start of time.
    // Tick 18 falls near 988 658 us and tick 19 after the second is over. The products need 64
    // bits.
    EXPECT_EQ(sink.times[k - 1], (std::int64_t(k) * 65536000000LL + 1193181) / 1193182);
  }
  EXPECT_EQ(sink.times[0], 54926);
  for (std::size_t i = 1; i < order.size(); ++i) EXPECT_LE(order[i - 1].first, order[i].first);
  // Retrace 70 begins at exactly 1 000 000 us, and the delay still includes it.
  EXPECT_EQ(std::count_if(order.begin(), order.end(), [](auto& e) { return e.second == 'r'; }),
            71);  // retraces 0..70
}

TEST(HeadlessTiming, TicksOnlyWhileInstalled) {
  HeadlessMachine m;
  RecordingSink sink(m);
  m.delayMs(100);  // ticks 1 (54 926) passes uninstalled
  // Installing does not restart the schedule, or the first tick would come near 154 926 us; nor is
  // the missed tick 1 made up.
  m.timerInstall(&sink);
  m.delayMs(100);  // 200 ms: tick 2 at 109 851, tick 3 at 164 777
  EXPECT_EQ(sink.times, (std::vector<std::int64_t>{109851, 164777}));
  m.timerRemove();
  m.delayMs(1000);
  EXPECT_EQ(sink.times.size(), 2u);
  EXPECT_FALSE(m.timerInstalled());
}

TEST(HeadlessTiming, RemovingInsideATickStopsAtOnceAndInstallingAgainReplacesTheSink) {
  HeadlessMachine m;
  RecordingSink first(m), second(m);
  first.action = [&] {
    if (first.times.size() == 2) m.timerInstall(&second);
  };
  second.action = [&] {
    if (second.times.size() == 3) m.timerRemove();
  };
  m.timerInstall(&first);
  // About 36 ticks fall into these two seconds and five are delivered: 1 and 2 to the first sink,
  // 3 to 5 to the second, which then removes itself.
  m.delayMs(2000);
  EXPECT_EQ(first.times.size(), 2u);
  ASSERT_EQ(second.times.size(), 3u);
  EXPECT_EQ(second.times[0], HeadlessMachine::tickTimeUs(3));  // the schedule goes on
  EXPECT_EQ(m.timerInstalls(), 2);
}

TEST(HeadlessTiming, TicksNeverOverlapEvenWhenTheSinkLetsTimePass) {
  HeadlessMachine m;
  RecordingSink sink(m);
  // Further ticks fall due while the sink is still inside this one. Delivering them here would
  // raise maxDepth to 2.
  sink.action = [&] { m.delayMs(200); };  // longer than three tick periods
  m.timerInstall(&sink);
  m.delayMs(1000);
  EXPECT_EQ(sink.maxDepth, 1);
  for (std::size_t i = 1; i < sink.times.size(); ++i) EXPECT_LT(sink.times[i - 1], sink.times[i]);
}

TEST(HeadlessTiming, ATickDueUnderTheLockComesLateNotLost) {
  HeadlessMachine m;
  RecordingSink sink(m);
  m.timerInstall(&sink);
  m.tickLock();
  m.delayMs(120);  // ticks 1 and 2 fall due
  EXPECT_TRUE(sink.times.empty());
  m.tickUnlock();
  // Both were due earlier, at 54 926 and 109 851 us. tickUnlock itself delivers them, at the time
  // it is called.
  EXPECT_EQ(sink.times, (std::vector<std::int64_t>{120000, 120000}));
  m.delayMs(50);
  // Late delivery does not shift the schedule: tick 3 still comes at its own 164 777 us.
  EXPECT_EQ(sink.times.back(), HeadlessMachine::tickTimeUs(3));
}

TEST(HeadlessTiming, EndAtRetraceThrowsOnceAtThatRetrace) {
  HeadlessOptions o;
  o.endAtRetrace = 5;
  HeadlessMachine m(o);
  int waits = 0;
  try {
    for (;;) {
      m.waitRetrace();
      ++waits;
    }
  } catch (const ShutdownRequest&) {
  }
  // The fifth wait throws instead of returning, so it is not counted.
  EXPECT_EQ(waits, 4);
  EXPECT_EQ(m.nowUs(), HeadlessMachine::retraceStartUs(5));
  EXPECT_NO_THROW(for (int i = 0; i < 100; ++i) m.waitRetrace());
  EXPECT_NO_THROW(m.readKey());  // nothing can come any more: Esc, not a hang
}

TEST(HeadlessTiming, ReadKeyWaitsForTheScriptedKey) {
  HeadlessMachine m;
  m.addEvents(ParseInputScript("30 key esc\n"));
  EXPECT_EQ(m.readKey(), 0x011B);
  EXPECT_EQ(m.nowUs(), HeadlessMachine::retraceStartUs(30));
}

TEST(HeadlessTiming, AWaitWithNothingToComeEndsAfterTheIdleLimit) {
  HeadlessOptions o;
  o.idleLimitUs = 5000000;
  HeadlessMachine m(o);
  m.addEvents(ParseInputScript("70 key a\n"));
  // Retrace 70 begins at 1 000 000 us, where the idle time starts anew; the mask keeps just the
  // character.
  EXPECT_EQ(m.readKey() & 0xFF, 'a');
  EXPECT_THROW(m.readKey(), ShutdownRequest);
  EXPECT_EQ(m.nowUs(), 1000000 + 5000000);  // five seconds after the last input
  EXPECT_EQ(m.readKey(), 0x011B);           // and never a second time
}

TEST(HeadlessTiming, APollLoopWithNothingToComeEndsToo) {
  HeadlessOptions o;
  o.idleLimitUs = 2000000;
  HeadlessMachine m(o);
  EXPECT_THROW(
      for (;;) {
        if (m.keyWaiting()) break;
      },
      ShutdownRequest);
  // No input came at all, so the limit runs from time 0, and polling ends the same way as a
  // blocking read.
  EXPECT_EQ(m.nowUs(), 2000000);
}

TEST(HeadlessTiming, ACallbackKeepsTheRunAlive) {
  HeadlessOptions o;
  o.idleLimitUs = 1000000;
  HeadlessMachine m(o);
  m.onRetrace = [&](std::int64_t r) {
    // Retrace 700 comes at 10 s, ten times the idle limit. The run must last that long because the
    // callback may still type a key.
    if (r == 700) m.typeKey(28, 13);
  };
  EXPECT_EQ(m.readKey(), 0x1C0D);
  EXPECT_EQ(m.retraceCount(), 700);
}

TEST(HeadlessTiming, TimeOfDayGivesBackTheSeed) {
  for (std::uint32_t seed : {0u, 1u, 0x12345678u, 0xFFFFFFFFu, 0x00FF00FFu}) {
    HeadlessOptions o;
    o.seed = seed;
    HeadlessMachine m(o);
    TimeOfDay t = m.timeOfDay();
    // The seed is spread over the four fields as bytes: 0x12345678 gives hours 0x56, minutes 0x78,
    // seconds 0x12 and hundredths 0x34. The fields need not form a real clock time.
    std::uint32_t low = std::uint32_t{t.hours} * 256 + t.minutes;
    std::uint32_t high = std::uint32_t{t.seconds} * 256 + t.hundredths;
    EXPECT_EQ(high << 16 | low, seed);
  }
  HeadlessMachine a, b;
  // Five seconds pass on one machine and the answer stays the same, since it comes from the seed
  // and not from the clock.
  b.delayMs(5000);
  TimeOfDay ta = a.timeOfDay(), tb = b.timeOfDay();
  EXPECT_EQ(std::tie(ta.hours, ta.minutes, ta.seconds, ta.hundredths),
            std::tie(tb.hours, tb.minutes, tb.seconds, tb.hundredths));
}

}  // namespace
}  // namespace gubbos::platform
