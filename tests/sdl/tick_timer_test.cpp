#include "platform/sdl/tick_timer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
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

// Waits for what the test needs; the limit only keeps a broken timer from hanging the test.
bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds limit = 60s) {
  const auto end = Clock::now() + limit;
  while (!done()) {
    if (Clock::now() > end) return false;
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

// Notes the ideal time of every call, and calls that overlap or run outside a tick.
class GridSink : public TickSink {
 public:
  explicit GridSink(TickTimer& timer) : timer_(timer) {}
  void onTimerTick() override {
    if (inside_.exchange(true)) overlapped = true;
    if (!timer_.inTick()) outsideTick = true;
    {
      std::lock_guard<std::mutex> guard(mutex_);
      idealUs_.push_back(
          std::chrono::duration<double, std::micro>(TickTimer::currentTickTime().time_since_epoch())
              .count());
    }
    inside_ = false;
  }
  std::vector<double> idealUs() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return idealUs_;
  }
  std::size_t calls() const { return idealUs().size(); }
  std::atomic<bool> overlapped{false};
  std::atomic<bool> outsideTick{false};

 private:
  TickTimer& timer_;
  std::atomic<bool> inside_{false};
  mutable std::mutex mutex_;
  std::vector<double> idealUs_;
};

// Every call one PC tick after the one before on the ideal schedule: none lost, none doubled.
void ExpectConsecutiveTicks(const std::vector<double>& idealUs) {
  for (std::size_t i = 1; i < idealUs.size(); ++i) {
    const auto k = static_cast<std::int64_t>(i);
    EXPECT_EQ(idealUs[i] - idealUs[i - 1], kTickSchedule.timeUs(k + 1) - kTickSchedule.timeUs(k))
        << i;
  }
}

TEST(TickTimer, CallsOnThePcTickScheduleWithoutOverlap) {
  TickTimer timer;
  GridSink sink(timer);
  timer.install(&sink);
  ASSERT_TRUE(WaitFor([&] { return sink.calls() >= 20; }));
  timer.remove();
  ExpectConsecutiveTicks(sink.idealUs());
  EXPECT_FALSE(sink.overlapped);
  EXPECT_FALSE(sink.outsideTick);
  EXPECT_FALSE(timer.inTick());
}

TEST(TickTimer, NothingRunsOrFollowsOnceRemoved) {
  TickTimer timer({500, 1});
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

class FailingSink : public TickSink {
 public:
  void onTimerTick() override {
    ++calls;
    throw std::runtime_error("the mixer broke");
  }
  std::atomic<int> calls{0};
};

TEST(TickTimer, AFailedTickStopsTheTicksAndIsThrownOnceOnTheMainFlow) {
  TickTimer timer({500, 1});
  FailingSink sink;
  timer.install(&sink);
  std::string what;
  ASSERT_TRUE(WaitFor([&] {
    try {
      timer.rethrowFailure();
      return false;
    } catch (const std::runtime_error& e) {
      what = e.what();
      return true;
    }
  }));
  EXPECT_EQ(what, "the timer tick failed: the mixer broke");
  EXPECT_NO_THROW(timer.rethrowFailure());
  std::this_thread::sleep_for(20ms);
  EXPECT_EQ(sink.calls.load(), 1);
  timer.remove();
}

TEST(TickTimer, InstallingAgainReplacesTheSink) {
  TickTimer timer({500, 1});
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
  TickTimer timer;
  GridSink sink(timer);
  timer.install(&sink);
  ASSERT_TRUE(WaitFor([&] { return sink.calls() >= 1; }));
  timer.lock();
  const std::size_t held = sink.calls();
  std::this_thread::sleep_for(200ms);  // at least three ticks fall due meanwhile
  EXPECT_EQ(sink.calls(), held);
  timer.unlock();
  // The ticks due meanwhile are made up: the schedule goes on without a gap.
  ASSERT_TRUE(WaitFor([&] { return sink.calls() >= held + 5; }));
  timer.remove();
  ExpectConsecutiveTicks(sink.idealUs());
  EXPECT_FALSE(sink.overlapped);
}

TEST(TickTimer, RemoveDoesNotDeadlockWhileTheLockIsHeld) {
  TickTimer timer({500, 1});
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
  TickTimer timer({500, 1});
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

}  // namespace
}  // namespace gubbos::platform::sdl
