// The three built-in 8 x 8 fonts. Glyph n is bytes 8n .. 8n + 7, byte k is pixel row k, bit j
// (value 2^j) is pixel column j from the left.
#pragma once

#include <array>
#include <cstdint>

namespace gubbos::graphics {

using Font = std::array<std::uint8_t, 2048>;

extern const Font DefaultFont;
extern const Font PlayFont;
extern const Font InfoFont;

}  // namespace gubbos::graphics
