// The 640 x 150 world raster and the clipped block operations on it.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>

#include "graphics/display.h"

namespace gubbos::graphics {

inline constexpr int kWorldWidth = 640;
inline constexpr int kWorldHeight = 150;

using WorldRow = std::array<std::uint8_t, kWorldWidth>;

struct World {
  explicit World(Display& display);

  Display& display;
  // Row y of the world; allocated by AllocateRows (row 0 first), freed by FreeRows (row 149
  // first).
  std::array<std::unique_ptr<WorldRow>, kWorldHeight> WorldRows;

  void AllocateRows();
  void FreeRows();

  // Pixel (x, y); only for 0 <= x < 640, 0 <= y < 150.
  std::uint8_t& At(int x, int y) {
    return (*WorldRows[static_cast<std::size_t>(y)])[static_cast<std::size_t>(x)];
  }

  void GetWorldBlock(std::span<std::uint8_t> buffer, std::int16_t x, std::int16_t y, std::int16_t w,
                     std::int16_t h);
  void PutWorldBlock(std::span<const std::uint8_t> buffer, std::int16_t x, std::int16_t y,
                     std::int16_t w, std::int16_t h, bool skipZero);
  void PutWorldBlockBehind(std::span<const std::uint8_t> buffer, std::int16_t x, std::int16_t y,
                           std::int16_t w, std::int16_t h);
  // Screen rows 0-149 := world columns scrollX .. scrollX + 319.
  void CopyViewToScreen(std::int16_t scrollX);
};

// destination[i] := source[10 i] for i = 0..63.
void SampleMiniMapRow(const std::uint8_t* source, std::uint8_t* destination);

}  // namespace gubbos::graphics
