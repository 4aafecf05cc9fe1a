// A machine clock that moves only when the machine waits or the test says so: schedules are
// then checked exactly, however busy the computer running the test is.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/sdl/sdl_machine.h"

namespace gubbos::platform::sdl {

class VirtualClock final : public MachineClock {
 public:
  std::int64_t nowUs() const override { return now_.load(); }
  void sleepUs(std::int64_t us) override {
    if (us > 0) now_.fetch_add(us);
  }
  void advance(std::int64_t us) { now_.fetch_add(us); }
  void advanceTo(std::int64_t us) { now_.store(us); }

 private:
  std::atomic<std::int64_t> now_{0};
};

}  // namespace gubbos::platform::sdl
