// The icons a desktop shows for the game: the front-facing gubbo of the sprite sheet, pixel
// for pixel, as PNGs of the usual sizes, an SVG and a Windows icon file.
#pragma once

#include <array>
#include <filesystem>

namespace gubbos::forge {

// 192 and 512 are the sizes the browser page's app manifest names.
inline constexpr std::array<int, 9> kIconSizes = {16, 24, 32, 48, 64, 128, 192, 256, 512};

// Writes gubbos-N.png for each size, gubbos.svg and gubbos.ico into dir.
void ForgeIcons(const std::filesystem::path& dir);

}  // namespace gubbos::forge
