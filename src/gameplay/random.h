// The pseudo-random generator the whole program shares.
#pragma once

#include <cstdint>

namespace gubbos::gameplay {

struct Random {
  std::uint32_t state = 0;

  // Seeds from the time of day: low word hours * 256 + minutes, high word
  // seconds * 256 + hundredths.
  void Seed(std::uint8_t hours, std::uint8_t minutes, std::uint8_t seconds,
            std::uint8_t hundredths) {
    state = (std::uint32_t{seconds} << 24) | (std::uint32_t{hundredths} << 16) |
            (std::uint32_t{hours} << 8) | minutes;
  }

  // 0 .. n - 1, or 0 when n is 0.
  std::uint16_t operator()(std::uint16_t n) {
    state = state * 0x08088405u + 1u;
    if (n == 0) return 0;
    return static_cast<std::uint16_t>((state >> 16) % n);
  }
};

}  // namespace gubbos::gameplay
