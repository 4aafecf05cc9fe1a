// The credits scroller of the title screen: a 16-row band that feeds the credit lines in at
// the right, mirrored, and lets them cross the strip between two mirror windows.
#pragma once

#include <cstdint>
#include <span>

#include "graphics/fonts.h"
#include "platform/machine.h"

namespace gubbos::shell {

inline constexpr int kBandTop = 170;
inline constexpr int kBandBottom = 185;
inline constexpr std::uint8_t kPauseSteps = 70;

struct Scroller {
  std::uint8_t ScrollLine = 1;
  std::uint8_t ScrollChar = 1;
  std::uint8_t ScrollColumn = 0;
  std::uint8_t ScrollPause = 0;
  std::uint8_t DotPhase = 0;
  std::uint8_t StripBackground = 0;

  void Reset(std::uint8_t background);
  // One step over the screen's band, glyphs taken from font.
  void ScrollerStep(std::span<std::uint8_t, platform::kScreenBytes> screen,
                    const graphics::Font& font);
};

}  // namespace gubbos::shell
