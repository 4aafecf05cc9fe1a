// The status panel's printed figures read back from the screen as shown, the way a person
// reads them: the chosen weapon with its rounds left, and the Out and In numbers. The reader
// knows the play font and the panel's places, nothing of the game's state. A figure reads as
// nothing unless its area shows exactly that text: before the game has printed it, or while
// the mouse arrow lies over it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "platform/machine.h"

namespace gubbos::testing {

using ShownScreen = std::array<std::uint8_t, platform::kScreenBytes>;

// A panel figure's cleared area, rows y .. y + 7; the text starts at its left edge.
struct PanelArea {
  int left, top, right;
};
inline constexpr PanelArea kWeaponLineArea{9, 185, 136};
inline constexpr PanelArea kOutArea{175, 185, 186};
inline constexpr PanelArea kInArea{210, 185, 238};

struct WeaponLine {
  std::uint8_t weapon = 0;
  int rounds = 0;
};

std::optional<WeaponLine> ReadWeaponLine(const ShownScreen& screen);
std::optional<int> ReadOutFigure(const ShownScreen& screen);
std::optional<int> ReadInFigure(const ShownScreen& screen);

}  // namespace gubbos::testing
