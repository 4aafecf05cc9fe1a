// The timer interrupt: a thread that calls the installed sink at the PC's tick rate against a
// fixed schedule. The tick holds the tick lock while it runs, so the main flow keeps it out by
// taking the same lock.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <mutex>
#include <thread>

#include "platform/common/pc_clocks.h"
#include "platform/machine.h"

namespace gubbos::platform::sdl {

class TickTimer {
 public:
  using Clock = std::chrono::steady_clock;

  explicit TickTimer(EventSchedule schedule = kTickSchedule);
  ~TickTimer();
  TickTimer(const TickTimer&) = delete;
  TickTimer& operator=(const TickTimer&) = delete;

  // Starts the calls; installing again only replaces the sink.
  void install(TickSink* sink);
  // When it returns, no call runs and none will follow (called from inside a tick, the
  // calls stop after the running one).
  void remove();
  bool installed() const { return sink_.load() != nullptr; }

  // Holds the ticks (the game's time stands still): none runs once hold returns, and after
  // resume they go on one period later, on a schedule of their own.
  void hold();
  void resume();

  // The tick lock; the thread that holds it may take it again (a tick calling code that
  // locks). An unlock by a thread that does not hold it changes nothing.
  void lock();
  void unlock();

  // When a tick failed (the sink threw), the ticks have stopped; this throws what went wrong,
  // once, on the calling thread.
  void rethrowFailure();

  // True on the timer's thread while it runs a tick.
  bool inTick() const;
  // Ideal time of the tick running on this thread; meaningful only when inTick().
  static Clock::time_point currentTickTime();

 private:
  void run(Clock::time_point start);
  void join();
  // Takes the tick lock for a tick; false when a stop came first.
  bool lockForTick();

  const EventSchedule schedule_;
  std::mutex lockMutex_;
  std::condition_variable lockFree_;
  std::thread::id owner_;
  int depth_ = 0;
  std::mutex controlMutex_;
  std::condition_variable wake_;
  std::atomic<bool> stop_{false};
  bool held_ = false;  // under controlMutex_
  std::atomic<bool> heldFlag_{false};
  std::atomic<TickSink*> sink_{nullptr};
  std::thread thread_;
  std::atomic<bool> failed_{false};
  std::exception_ptr failure_;  // written by the tick thread before failed_ is set
};

}  // namespace gubbos::platform::sdl
