// The DAC's write port as every machine keeps it: components land at the write index, which
// moves on after each blue, and only their low six bits are kept.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/machine.h"

namespace gubbos::platform {

// A DAC component (six bits) as the eight bits of a colour today: its top bits repeated
// below, so that 0 stays black and 63 becomes full 255.
constexpr std::uint8_t WidenDac(std::uint8_t six) {
  return static_cast<std::uint8_t>((six << 2) | ((six & 0x3F) >> 4));
}

class DacWritePort {
 public:
  void setIndex(std::uint8_t index) {
    index_ = index;
    component_ = 0;
  }

  void write(std::array<std::uint8_t, kDacBytes>& dac, std::uint8_t value) {
    dac[std::size_t{index_} * 3 + component_] = value & 0x3F;
    if (++component_ == 3) {
      component_ = 0;
      ++index_;  // wraps from 255 to 0, as the port does
    }
  }

 private:
  std::uint8_t index_ = 0;
  std::uint8_t component_ = 0;
};

}  // namespace gubbos::platform
