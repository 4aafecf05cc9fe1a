// The timer interrupt: a thread that calls the installed sink at the PC's tick rate against a
// fixed schedule. The tick holds the tick lock while it runs, so the main flow keeps it out by
// taking the same lock.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#include "platform/machine.h"

namespace gubbos::platform::sdl {

class TickTimer {
 public:
  using Clock = std::chrono::steady_clock;

  explicit TickTimer(double rateHz = kTickRateHz);
  ~TickTimer();
  TickTimer(const TickTimer&) = delete;
  TickTimer& operator=(const TickTimer&) = delete;

  // Starts the calls; installing again only replaces the sink.
  void install(TickSink* sink);
  // When it returns, no call runs and none will follow (called from inside a tick, the
  // calls stop after the running one).
  void remove();
  bool installed() const { return sink_.load() != nullptr; }

  void lock() { tickMutex_.lock(); }
  void unlock() { tickMutex_.unlock(); }

  // True on the timer's thread while it runs a tick.
  bool inTick() const;
  // Ideal time of the tick running on this thread; meaningful only when inTick().
  static Clock::time_point currentTickTime();

 private:
  void run(Clock::time_point start);
  void join();

  const std::chrono::duration<double, std::nano> period_;
  // Recursive, so a tick that calls into code taking the lock does not block itself.
  std::recursive_timed_mutex tickMutex_;
  std::mutex controlMutex_;
  std::condition_variable wake_;
  std::atomic<bool> stop_{false};
  std::atomic<TickSink*> sink_{nullptr};
  std::thread thread_;
};

}  // namespace gubbos::platform::sdl
