// Writes a 320 x 200 indexed picture as a PNG to look at, scaled up.
#pragma once

#include <cstdint>
#include <string>

namespace gubbos::graphics::testing {

// palette: 768 bytes of 6-bit components, or null for a fixed grey-and-yellow look-up.
bool WriteIndexedPng(const std::string& path, const std::uint8_t* pixels,
                     const std::uint8_t* palette, int scale, int width = 320, int height = 200);

}  // namespace gubbos::graphics::testing
