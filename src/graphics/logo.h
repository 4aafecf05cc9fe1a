// The built-in intro picture: 320 x 62, of which the first 60 rows are shown.
#pragma once

#include <array>
#include <cstdint>

#include "graphics/display.h"

namespace gubbos::graphics {

inline constexpr int kLogoWidth = 320;
inline constexpr int kLogoHeight = 62;

extern const std::array<std::uint8_t, kLogoWidth * kLogoHeight> LogoPicture;
extern const Palette LogoPalette;

}  // namespace gubbos::graphics
