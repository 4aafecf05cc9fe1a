// The machine's own 70 Hz clock. Deadlines lie on one fixed schedule, so the frame rate does
// not drift with the time each frame takes, and blocks of sound started at retraces join
// sample-exact however late a frame was.
#pragma once

#include <cstdint>

#include "platform/common/pc_clocks.h"

namespace gubbos::platform {

class RetraceClock {
 public:
  // The one rule for late frames: a frame that begins up to this long after its retrace is
  // still that retrace's. It is shown as owed, and the sound it starts carries the retrace's
  // ideal time. Later than that, a frame belongs to the last deadline passed and its sound to
  // the moment it is started; deadlines long gone are not made up.
  static constexpr std::int64_t kLateFrameUs = 50'000;

  // Whether work at nowUs still counts as the retrace ideally at retraceUs. Written so that
  // no subtraction can overflow: "no retrace yet" may be the lowest value there is.
  static constexpr bool StillOnTime(std::int64_t retraceUs, std::int64_t nowUs) {
    return retraceUs >= nowUs - kLateFrameUs;
  }

  explicit RetraceClock(std::int64_t startUs = 0) { restart(startUs); }

  // A new schedule whose deadline number passed() begins now.
  void restart(std::int64_t startUs) {
    origin_ = startUs;
    originIndex_ = passed_;
  }
  // Ideal start of retrace number index, for numbers on the current schedule.
  std::int64_t timeOf(std::int64_t index) const {
    return origin_ + kRetraceSchedule.timeUs(index - originIndex_);
  }
  bool onSchedule(std::int64_t index) const { return index >= originIndex_; }
  // Whether a frame beginning at nowUs may still be retrace index's.
  bool owed(std::int64_t index, std::int64_t nowUs) const {
    return onSchedule(index) && StillOnTime(timeOf(index), nowUs);
  }
  // Retraces begun so far.
  std::int64_t passed() const { return passed_; }
  std::int64_t next() const { return timeOf(passed_ + 1); }
  std::int64_t last() const { return timeOf(passed_); }
  bool due(std::int64_t nowUs) const { return nowUs >= next(); }

  // Takes every deadline up to nowUs as begun, so that the last one passed is never more
  // than a period old; returns how many that were.
  std::int64_t pass(std::int64_t nowUs) {
    std::int64_t count = 0;
    for (; due(nowUs); ++count) ++passed_;
    return count;
  }

 private:
  std::int64_t origin_ = 0;
  std::int64_t originIndex_ = 0;
  std::int64_t passed_ = 0;
};

}  // namespace gubbos::platform
