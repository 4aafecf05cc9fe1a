// The icons a desktop shows for the game: the front-facing gubbo of the sprite sheet, pixel
// for pixel, as PNGs of the usual sizes, an SVG and a Windows icon file.
#pragma once

#include <array>
#include <filesystem>

namespace gubbos::forge {

inline constexpr std::array<int, 7> kIconSizes = {16, 24, 32, 48, 64, 128, 256};

// Writes gubbos-N.png for each size, gubbos.svg and gubbos.ico into dir.
void ForgeIcons(const std::filesystem::path& dir);

}  // namespace gubbos::forge
