// The PC's two clocks as every machine keeps them: the VGA's retraces at 70 Hz and the
// timer's ticks at 1 193 182 / 65 536 Hz. Event n of a clock happens at the first microsecond
// at or after its exact time n / rate, worked out in whole numbers, so that no machine drifts
// from another and none rounds its own way.
#pragma once

#include <cstdint>

namespace gubbos::platform {

// `events` events every `seconds` seconds.
struct EventSchedule {
  std::int64_t events;
  std::int64_t seconds;

  // Microseconds from event 0 to event n.
  constexpr std::int64_t timeUs(std::int64_t n) const {
    const std::int64_t exact = n * seconds * 1'000'000;
    // Rounded up, for times before event 0 as well.
    return exact >= 0 ? (exact + events - 1) / events : -((-exact) / events);
  }
  // Events that have happened by t microseconds after event 0 (event 0 not counted).
  constexpr std::int64_t eventsBy(std::int64_t t) const {
    const std::int64_t scaled = t * events;
    const std::int64_t unit = seconds * 1'000'000;
    return scaled >= 0 ? scaled / unit : -((-scaled + unit - 1) / unit);
  }
  // For rules that only need the length roughly: never for a deadline.
  constexpr double periodUs() const {
    return static_cast<double>(seconds) * 1e6 / static_cast<double>(events);
  }
};

inline constexpr EventSchedule kRetraceSchedule{70, 1};
inline constexpr EventSchedule kTickSchedule{1'193'182, 65'536};

}  // namespace gubbos::platform
