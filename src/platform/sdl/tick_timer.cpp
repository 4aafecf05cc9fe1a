#include "platform/sdl/tick_timer.h"

#include <new>
#include <stdexcept>
#include <string>
#include <system_error>

namespace gubbos::platform::sdl {
namespace {

thread_local const TickTimer* tlsTimer = nullptr;
thread_local bool tlsInTick = false;
thread_local TickTimer::Clock::time_point tlsTickTime{};

}  // namespace

TickTimer::TickTimer(EventSchedule schedule) : schedule_(schedule) {}

TickTimer::~TickTimer() { remove(); }

bool TickTimer::inTick() const { return tlsTimer == this && tlsInTick; }

TickTimer::Clock::time_point TickTimer::currentTickTime() { return tlsTickTime; }

void TickTimer::lock() {
  std::unique_lock<std::mutex> guard(lockMutex_);
  const auto me = std::this_thread::get_id();
  lockFree_.wait(guard, [&] { return depth_ == 0 || owner_ == me; });
  owner_ = me;
  ++depth_;
}

void TickTimer::unlock() {
  std::unique_lock<std::mutex> guard(lockMutex_);
  if (depth_ == 0 || owner_ != std::this_thread::get_id()) return;
  if (--depth_ == 0) {
    owner_ = std::thread::id();
    guard.unlock();
    lockFree_.notify_all();
  }
}

bool TickTimer::lockForTick() {
  std::unique_lock<std::mutex> guard(lockMutex_);
  const auto me = std::this_thread::get_id();
  // The main flow may hold the lock for a while; a stop meanwhile must not wait for it.
  lockFree_.wait(guard, [&] { return depth_ == 0 || owner_ == me || stop_.load(); });
  if (stop_.load()) return false;
  owner_ = me;
  ++depth_;
  return true;
}

void TickTimer::install(TickSink* sink) {
  if (sink == nullptr) {
    remove();
    return;
  }
  if (tlsTimer == this) {
    // From inside a tick: the running thread carries on with the new sink.
    sink_.store(sink);
    stop_.store(false);
    return;
  }
  if (thread_.joinable() && stop_.load()) join();
  if (thread_.joinable()) {
    // Swapped under the tick lock, so the old sink is not running when this returns.
    lock();
    sink_.store(sink);
    unlock();
    return;
  }
  stop_.store(false);
  sink_.store(sink);
  try {
    thread_ = std::thread([this, start = Clock::now()] { run(start); });
  } catch (const std::system_error& e) {
    // No thread to be had (a limit on threads or memory): there is no timer to install.
    sink_.store(nullptr);
    stop_.store(true);
    throw std::runtime_error(std::string("the timer could not be started: ") + e.what());
  }
}

void TickTimer::rethrowFailure() {
  if (!failed_.exchange(false)) return;
  std::exception_ptr failure = std::move(failure_);
  failure_ = nullptr;
  std::rethrow_exception(failure);
}

void TickTimer::remove() {
  if (tlsTimer == this) {
    stop_.store(true);
    sink_.store(nullptr);
    return;
  }
  {
    std::lock_guard<std::mutex> control(controlMutex_);
    std::lock_guard<std::mutex> locking(lockMutex_);
    stop_.store(true);
  }
  wake_.notify_all();
  lockFree_.notify_all();
  join();
  sink_.store(nullptr);
}

void TickTimer::hold() {
  // Under the tick lock, so no tick runs once this returns.
  lock();
  {
    std::lock_guard<std::mutex> control(controlMutex_);
    held_ = true;
    heldFlag_.store(true);
  }
  unlock();
}

void TickTimer::resume() {
  {
    std::lock_guard<std::mutex> control(controlMutex_);
    held_ = false;
    heldFlag_.store(false);
  }
  wake_.notify_all();
}

void TickTimer::join() {
  if (thread_.joinable()) thread_.join();
  thread_ = std::thread();
}

void TickTimer::run(Clock::time_point start) {
  tlsTimer = this;
  for (std::int64_t k = 1;; ++k) {
    const auto due = start + std::chrono::microseconds(schedule_.timeUs(k));
    {
      std::unique_lock<std::mutex> guard(controlMutex_);
      if (wake_.wait_until(guard, due, [this] { return stop_.load() || held_; })) {
        if (stop_.load()) break;
        // Held: no tick until resumed, and then a schedule from that moment.
        wake_.wait(guard, [this] { return stop_.load() || !held_; });
        if (stop_.load()) break;
        start = Clock::now();
        k = 0;
        continue;
      }
    }
    if (!lockForTick()) break;
    if (heldFlag_.load()) {
      // Held while waiting for the lock: this tick is not owed.
      unlock();
      --k;
      continue;
    }
    if (TickSink* sink = sink_.load()) {
      tlsTickTime = due;
      tlsInTick = true;
      bool failed = false;
      try {
        sink->onTimerTick();
      } catch (const std::bad_alloc&) {
        failure_ = std::current_exception();
        failed = true;
      } catch (const std::exception& e) {
        failure_ = std::make_exception_ptr(
            std::runtime_error(std::string("the timer tick failed: ") + e.what()));
        failed = true;
      } catch (...) {
        failure_ = std::make_exception_ptr(std::runtime_error("the timer tick failed"));
        failed = true;
      }
      tlsInTick = false;
      if (failed) {
        // Nothing may leave the interrupt: the ticks stop, and the main flow is told at its
        // next call into the machine.
        stop_.store(true);
        failed_.store(true);
      }
    }
    unlock();
    if (stop_.load()) break;
    // A tick late by a little is made up at once; after a long stall (a suspended
    // machine) the schedule starts again instead of firing a burst.
    const auto now = Clock::now();
    if (now - due > std::chrono::seconds(1)) {
      start = now;
      k = 0;
    }
  }
  tlsTimer = nullptr;
}

}  // namespace gubbos::platform::sdl
