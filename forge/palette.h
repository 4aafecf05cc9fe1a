// The colours: a shared block used by every sprite, the panel and the screens' texts, and the
// ranges each picture fills with its own colours.
#pragma once

#include <cmath>
#include <cstdint>
#include <initializer_list>

#include "grf_codec.h"

namespace gubbos::forge {

// Entries 0-63 are the same in every palette; sprites and the panel use only these.
inline constexpr int kSharedColours = 64;

// Shared entries with a role.
namespace colour {
inline constexpr std::uint8_t kBlack = 0;
inline constexpr std::uint8_t kRail = 1;
inline constexpr std::uint8_t kRed = 4;
inline constexpr std::uint8_t kStairs = 6;
inline constexpr std::uint8_t kLightGrey = 7;
inline constexpr std::uint8_t kDarkGrey = 8;
inline constexpr std::uint8_t kLightBlue = 9;
inline constexpr std::uint8_t kLightGreen = 10;
inline constexpr std::uint8_t kLightRed = 12;
inline constexpr std::uint8_t kLightMagenta = 13;
inline constexpr std::uint8_t kYellow = 14;
inline constexpr std::uint8_t kWhite = 15;
// 16-23: a grey ramp, dark to light (panel metal).
inline constexpr std::uint8_t kGrey0 = 16;
// 24-28: gubbo body, dark to light.
inline constexpr std::uint8_t kBody0 = 24;
inline constexpr std::uint8_t kInfoBackground = 29;
inline constexpr std::uint8_t kOutline = 30;
inline constexpr std::uint8_t kPureBlue = 31;
inline constexpr std::uint8_t kLevelTitle = 32;
// 33-35: gubbo shoes and cap, dark to light.
inline constexpr std::uint8_t kShoe0 = 33;
inline constexpr std::uint8_t kInk = 36;  // sprite black (0 is transparent)
inline constexpr std::uint8_t kSkinShade = 37;
// 38-45: fire, dark red to white-yellow.
inline constexpr std::uint8_t kFire0 = 38;
// 46-51: steel, dark to light.
inline constexpr std::uint8_t kSteel0 = 46;
// 52-57: wood, dark to light.
inline constexpr std::uint8_t kWood0 = 52;
// 58-61: greens, dark to light.
inline constexpr std::uint8_t kGreen0 = 58;
inline constexpr std::uint8_t kOlive = 62;
inline constexpr std::uint8_t kPink = 63;
inline constexpr std::uint8_t kPanelLight = 23;
inline constexpr std::uint8_t kPanelFace = 20;
inline constexpr std::uint8_t kPanelDark = 17;

// Every level: solid terrain 64-223, computer 224-231 (same in every level),
// foreground props 232-239, passable background 240-255.
inline constexpr std::uint8_t kSolidFirst = 64;
inline constexpr std::uint8_t kComputer0 = 224;
inline constexpr std::uint8_t kFront0 = 232;
inline constexpr std::uint8_t kBack0 = 240;
}  // namespace colour

struct Rgb {
  int r, g, b;  // 0-63
};

// The shared block; the rest of the palette black.
Palette BasePalette();
void SetEntry(Palette& palette, int index, Rgb c);
inline Rgb GetEntry(const Palette& palette, int index) {
  auto i = static_cast<std::size_t>(index) * 3;
  return {palette[i], palette[i + 1], palette[i + 2]};
}
// Fills count entries from first with a ramp through the given colours.
void Ramp(Palette& palette, int first, int count, std::initializer_list<Rgb> stops);

// WCAG contrast of two 6-bit colours.
inline double RelativeLuminance(Rgb c) {
  auto channel = [](int v) {
    double s = v * 255.0 / 63.0 / 255.0;
    return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * channel(c.r) + 0.7152 * channel(c.g) + 0.0722 * channel(c.b);
}

inline double ContrastRatio(Rgb a, Rgb b) {
  double la = RelativeLuminance(a), lb = RelativeLuminance(b);
  if (la < lb) std::swap(la, lb);
  return (la + 0.05) / (lb + 0.05);
}

}  // namespace gubbos::forge
