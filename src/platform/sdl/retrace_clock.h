// The machine's own 70 Hz clock. Deadlines lie on a fixed schedule, so the frame rate does
// not drift with the time each frame takes; a run that falls far behind starts a new schedule
// instead of racing through the frames it missed.
#pragma once

#include <cstdint>

namespace gubbos::platform::sdl {

class RetraceClock {
 public:
  static constexpr std::int64_t kFarBehindUs = 50'000;

  explicit RetraceClock(std::int64_t startUs = 0) { restart(startUs); }

  void restart(std::int64_t startUs) {
    origin_ = startUs;
    count_ = 1;
    last_ = startUs;
  }
  // Start of the next retrace.
  std::int64_t next() const { return origin_ + (count_ * 1'000'000 + 35) / 70; }
  // Ideal start of the last retrace that has begun.
  std::int64_t last() const { return last_; }
  bool due(std::int64_t nowUs) const { return nowUs >= next(); }

  // Takes the next deadline as begun; call once due.
  void pass(std::int64_t nowUs) {
    last_ = next();
    ++count_;
    if (nowUs - next() > kFarBehindUs) restart(nowUs);
  }

 private:
  std::int64_t origin_ = 0;
  std::int64_t count_ = 1;
  std::int64_t last_ = 0;
};

}  // namespace gubbos::platform::sdl
