#include "input/timer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

#include "input/fake_machine.h"

namespace gubbos::input {
namespace {

using testing::FakeMachine;

// Records the tick number of every call.
struct Recorder : TickProc {
  int tick = 0;
  std::vector<int> calls;
  void OnTick() override { calls.push_back(tick); }
};

struct TimerTest : ::testing::Test {
  FakeMachine machine;
  Timer timer{machine};
  Recorder proc;
  void Ticks(int n) {
    for (int i = 0; i < n; ++i) {
      ++proc.tick;
      machine.fireTick();
    }
  }
};

TEST_F(TimerTest, IntervalsCallOnTheirTicks) {
  struct Case {
    std::uint8_t interval;
    int ticks;
    std::vector<int> calls;
  };
  const Case cases[] = {
      {1, 4, {1, 2, 3, 4}},
      {3, 10, {3, 6, 9}},
      {255, 600, {255, 510}},
      {0, 800, {256, 512, 768}},  // the 8-bit countdown wraps: 0 behaves as 256
  };
  for (const Case& c : cases) {
    FakeMachine m;
    Timer t{m};
    Recorder r;
    t.SetTickProc(&r, c.interval);
    t.InstallTickHook();
    for (int i = 0; i < c.ticks; ++i) {
      ++r.tick;
      m.fireTick();
    }
    EXPECT_EQ(r.calls, c.calls) << "interval " << int(c.interval);
  }
}

TEST_F(TimerTest, SetTickProcTouchesNeitherCountdownNorHook) {
  timer.TickCountdown = 9;
  timer.SetTickProc(&proc, 4);
  EXPECT_EQ(timer.Proc, &proc);
  EXPECT_EQ(timer.TickInterval, 4);
  EXPECT_EQ(timer.TickCountdown, 9);
  EXPECT_EQ(machine.installs, 0);
  EXPECT_EQ(machine.sink, nullptr);
}

TEST_F(TimerTest, NewIntervalWhileInstalledAppliesFromTheNextReload) {
  timer.SetTickProc(&proc, 3);
  timer.InstallTickHook();
  Ticks(1);
  timer.SetTickProc(&proc, 1);
  Ticks(5);  // the running countdown of 3 ends first, then every tick
  EXPECT_EQ(proc.calls, (std::vector<int>{3, 4, 5, 6}));
}

TEST_F(TimerTest, NoCallAfterRemoveEvenMidCountdown) {
  timer.SetTickProc(&proc, 3);
  timer.InstallTickHook();
  Ticks(2);
  timer.RemoveTickHook();
  Ticks(10);
  EXPECT_TRUE(proc.calls.empty());
  EXPECT_EQ(machine.sink, nullptr);
  // A tick the machine had already started when the hook came off does nothing.
  timer.TickHandler();
  EXPECT_TRUE(proc.calls.empty());
}

TEST_F(TimerTest, ReinstallRestartsTheCountdown) {
  timer.SetTickProc(&proc, 3);
  timer.InstallTickHook();
  Ticks(2);
  timer.RemoveTickHook();
  timer.InstallTickHook();
  Ticks(3);
  EXPECT_EQ(proc.calls, std::vector<int>{5});
}

TEST_F(TimerTest, OutOfTurnInstallAndRemoveLeaveNoStaleHandler) {
  timer.SetTickProc(&proc, 1);
  timer.RemoveTickHook();  // never installed: harmless
  EXPECT_TRUE(proc.calls.empty());
  timer.InstallTickHook();
  timer.InstallTickHook();  // one handler, not two
  Ticks(3);
  EXPECT_EQ(proc.calls, (std::vector<int>{1, 2, 3}));
  timer.RemoveTickHook();
  timer.RemoveTickHook();
  Ticks(3);
  EXPECT_EQ(proc.calls.size(), 3u);
  EXPECT_EQ(machine.sink, nullptr);
}

TEST_F(TimerTest, NoProcedureMeansTicksJustCount) {
  timer.SetTickProc(nullptr, 2);
  timer.InstallTickHook();
  Ticks(5);
  EXPECT_EQ(timer.TickCountdown, 1);
}

// A real tick thread calling the handler under the machine's lock while the main flow
// changes the procedure and interval: run under the thread sanitizer.
struct Counter : TickProc {
  std::atomic<int> calls{0};
  void OnTick() override { calls.fetch_add(1, std::memory_order_relaxed); }
};

TEST(TimerThreads, SetTickProcAgainstATickThread) {
  FakeMachine machine;
  Timer timer{machine};
  Counter a, b;
  timer.SetTickProc(&a, 1);
  timer.InstallTickHook();
  std::atomic<bool> stop{false};
  std::thread tickThread([&] {
    while (!stop.load()) machine.fireTick();
  });
  for (int i = 0; i < 2000; ++i) {
    timer.SetTickProc(i % 2 ? &a : &b, static_cast<std::uint8_t>(1 + i % 3));
    if (i % 500 == 499) {
      timer.RemoveTickHook();
      timer.InstallTickHook();
    }
  }
  // Let the thread tick a few times more, then stop it the way the play loop does.
  const int before = a.calls.load() + b.calls.load();
  while (a.calls.load() + b.calls.load() < before + 3) std::this_thread::yield();
  timer.RemoveTickHook();
  const int atRemove = a.calls.load() + b.calls.load();
  stop = true;
  tickThread.join();
  EXPECT_EQ(a.calls.load() + b.calls.load(), atRemove);
}

}  // namespace
}  // namespace gubbos::input
