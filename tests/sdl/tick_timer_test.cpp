#include "platform/sdl/tick_timer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace gubbos::platform::sdl {
namespace {

using namespace std::chrono_literals;
using Clock = TickTimer::Clock;

// Counts its calls and notices a call that starts while another still runs.
class CountingSink : public TickSink {
 public:
  explicit CountingSink(TickTimer* timer = nullptr, std::chrono::microseconds work = 0us)
      : timer_(timer), work_(work) {}
  void onTimerTick() override {
    if (inside_.exchange(true)) overlapped_ = true;
    if (timer_ && !timer_->inTick()) outsideTick_ = true;
    if (work_ > 0us) std::this_thread::sleep_for(work_);
    ++calls_;
    inside_ = false;
  }
  int calls() const { return calls_.load(); }
  bool inside() const { return inside_.load(); }
  bool overlapped() const { return overlapped_.load(); }
  bool outsideTick() const { return outsideTick_.load(); }

 private:
  TickTimer* timer_;
  std::chrono::microseconds work_;
  std::atomic<int> calls_{0};
  std::atomic<bool> inside_{false};
  std::atomic<bool> overlapped_{false};
  std::atomic<bool> outsideTick_{false};
};

bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds limit = 2000ms) {
  const auto end = Clock::now() + limit;
  while (!done()) {
    if (Clock::now() > end) return false;
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

TEST(TickTimer, CallsAtThePcTickRateWithoutOverlap) {
  TickTimer timer;
  CountingSink sink(&timer);
  const auto start = Clock::now();
  timer.install(&sink);
  std::this_thread::sleep_for(1100ms);
  timer.remove();
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  const double expected = seconds * kTickRateHz;
  EXPECT_NEAR(sink.calls(), expected, 2.0);
  EXPECT_FALSE(sink.overlapped());
  EXPECT_FALSE(sink.outsideTick());
  EXPECT_FALSE(timer.inTick());
}

TEST(TickTimer, NothingRunsOrFollowsOnceRemoved) {
  TickTimer timer(500.0);
  // Each call takes longer than a period, so remove usually lands in the middle of one.
  CountingSink sink(nullptr, 3ms);
  timer.install(&sink);
  ASSERT_TRUE(WaitFor([&] { return sink.calls() >= 3; }));
  timer.remove();
  EXPECT_FALSE(sink.inside());
  const int calls = sink.calls();
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(sink.calls(), calls);
  EXPECT_FALSE(sink.overlapped());
  EXPECT_FALSE(timer.installed());
  timer.remove();  // twice is harmless
  EXPECT_EQ(sink.calls(), calls);
}

TEST(TickTimer, InstallingAgainReplacesTheSink) {
  TickTimer timer(500.0);
  CountingSink first(nullptr, 1ms), second;
  timer.install(&first);
  ASSERT_TRUE(WaitFor([&] { return first.calls() >= 2; }));
  timer.install(&second);
  EXPECT_FALSE(first.inside());
  const int firstCalls = first.calls();
  ASSERT_TRUE(WaitFor([&] { return second.calls() >= 3; }));
  EXPECT_EQ(first.calls(), firstCalls);
  timer.remove();
  // And it starts again after a removal.
  CountingSink third;
  timer.install(&third);
  EXPECT_TRUE(WaitFor([&] { return third.calls() >= 2; }));
}

TEST(TickTimer, TheLockKeepsTicksOutAndLateTicksAreNotLost) {
  TickTimer timer(200.0);
  CountingSink sink;
  timer.install(&sink);
  ASSERT_TRUE(WaitFor([&] { return sink.calls() >= 1; }));
  timer.lock();
  const int held = sink.calls();
  EXPECT_FALSE(sink.inside());
  std::this_thread::sleep_for(30ms);
  EXPECT_EQ(sink.calls(), held);
  timer.unlock();
  // The six or so ticks due meanwhile come at once.
  EXPECT_TRUE(WaitFor([&] { return sink.calls() >= held + 5; }, 20ms));
  timer.remove();
}

TEST(TickTimer, RemoveDoesNotDeadlockWhileTheLockIsHeld) {
  TickTimer timer(500.0);
  CountingSink sink;
  timer.install(&sink);
  ASSERT_TRUE(WaitFor([&] { return sink.calls() >= 1; }));
  timer.lock();
  std::this_thread::sleep_for(5ms);  // the tick is now waiting for the lock
  timer.remove();
  timer.unlock();
  const int calls = sink.calls();
  std::this_thread::sleep_for(20ms);
  EXPECT_EQ(sink.calls(), calls);
}

// A tick that takes the lock itself, and one that removes the hook from inside.
class SelfishSink : public TickSink {
 public:
  explicit SelfishSink(TickTimer& timer) : timer_(timer) {}
  void onTimerTick() override {
    timer_.lock();
    ++calls;
    timer_.unlock();
    if (calls == 3) timer_.remove();
  }
  std::atomic<int> calls{0};

 private:
  TickTimer& timer_;
};

TEST(TickTimer, ATickMayTakeTheLockAndRemoveItself) {
  TickTimer timer(500.0);
  SelfishSink sink(timer);
  timer.install(&sink);
  ASSERT_TRUE(WaitFor([&] { return sink.calls >= 3; }));
  std::this_thread::sleep_for(20ms);
  EXPECT_EQ(sink.calls, 3);
  // The stopped thread is collected by the next install.
  CountingSink next;
  timer.install(&next);
  EXPECT_TRUE(WaitFor([&] { return next.calls() >= 2; }));
}

// Records when each tick came against the time it was due.
class JitterSink : public TickSink {
 public:
  explicit JitterSink(std::size_t capacity) {
    lateUs.reserve(capacity);
    idealUs.reserve(capacity);
  }
  void onTimerTick() override {
    const auto now = Clock::now();
    const auto ideal = TickTimer::currentTickTime();
    if (lateUs.size() < lateUs.capacity()) {
      lateUs.push_back(std::chrono::duration<double, std::micro>(now - ideal).count());
      idealUs.push_back(
          std::chrono::duration<double, std::micro>(ideal.time_since_epoch()).count());
    }
  }
  std::vector<double> lateUs, idealUs;
};

TEST(TickTimer, ScheduleAndJitterOverTenSeconds) {
  TickTimer timer;
  JitterSink sink(400);
  timer.install(&sink);
  std::this_thread::sleep_for(10s);
  timer.remove();
  ASSERT_GE(sink.lateUs.size(), 180u);
  // The ideal times lie exactly on the PC's grid.
  const double periodUs = 1e6 / kTickRateHz;
  for (std::size_t i = 1; i < sink.idealUs.size(); ++i)
    EXPECT_NEAR(sink.idealUs[i] - sink.idealUs[i - 1], periodUs, 1.0) << i;
  std::vector<double> late = sink.lateUs;
  std::sort(late.begin(), late.end());
  double sum = 0;
  for (double v : late) sum += v;
  const double mean = sum / late.size();
  const double p99 = late[late.size() * 99 / 100];
  std::printf(
      "tick jitter over %zu ticks: mean %.0f us, median %.0f us, p99 %.0f us, max %.0f us\n",
      late.size(), mean, late[late.size() / 2], p99, late.back());
  EXPECT_GE(late.front(), 0.0);
  EXPECT_LT(mean, 20000.0);  // late ticks are made up; the figure is printed above
}

}  // namespace
}  // namespace gubbos::platform::sdl
