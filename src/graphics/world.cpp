#include "graphics/world.h"

#include <algorithm>
#include <cstring>

namespace gubbos::graphics {

namespace {

bool InsideWorld(int x, int y, int w, int h) {
  return x >= 0 && y >= 0 && x + w <= kWorldWidth && y + h <= kWorldHeight;
}

// Foreground scenery the creatures walk behind.
bool InFront(std::uint8_t colour) { return colour >= 224 && colour <= 239; }

// A buffer shorter than its block is the caller's fault; never touch memory past it.
bool Fits(std::size_t bufferSize, int w, int h) {
  return bufferSize >= static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
}

}  // namespace

World::World(Display& d) : display(d) {}

void World::AllocateRows() {
  for (auto& row : WorldRows) row = std::make_unique<WorldRow>();
}

void World::FreeRows() {
  for (int y = kWorldHeight - 1; y >= 0; --y) WorldRows[static_cast<std::size_t>(y)].reset();
}

// Every block operation takes one of two ways: whole rows at once when the block lies inside
// the world, otherwise pixel by pixel with the buffer always read at stride w.

void World::GetWorldBlock(std::span<std::uint8_t> buffer, std::int16_t x, std::int16_t y,
                          std::int16_t w, std::int16_t h) {
  if (w <= 0 || h <= 0 || !Fits(buffer.size(), w, h)) return;
  const std::size_t width = static_cast<std::size_t>(w);
  if (InsideWorld(x, y, w, h)) {
    for (int j = 0; j < h; ++j) {
      std::memcpy(&buffer[static_cast<std::size_t>(j) * width], &At(x, y + j), width);
    }
    return;
  }
  for (int j = 0; j < h; ++j) {
    const int wy = y + j;
    if (wy < 0 || wy >= kWorldHeight) continue;
    for (int i = 0; i < w; ++i) {
      const int wx = x + i;
      if (wx < 0 || wx >= kWorldWidth) continue;
      buffer[static_cast<std::size_t>(j) * width + static_cast<std::size_t>(i)] = At(wx, wy);
    }
  }
}

void World::PutWorldBlock(std::span<const std::uint8_t> buffer, std::int16_t x, std::int16_t y,
                          std::int16_t w, std::int16_t h, bool skipZero) {
  if (w <= 0 || h <= 0 || !Fits(buffer.size(), w, h)) return;
  const std::size_t width = static_cast<std::size_t>(w);
  if (InsideWorld(x, y, w, h)) {
    for (int j = 0; j < h; ++j) {
      const std::uint8_t* source = &buffer[static_cast<std::size_t>(j) * width];
      std::uint8_t* dest = &At(x, y + j);
      if (!skipZero) {
        std::memcpy(dest, source, width);
        continue;
      }
      // Written without a branch so the compiler can do a row many pixels at a time.
      const std::uint8_t* __restrict from = source;
      std::uint8_t* __restrict to = dest;
      for (std::size_t i = 0; i < width; ++i) {
        const std::uint8_t s = from[i];
        to[i] = s != 0 ? s : to[i];
      }
    }
    return;
  }
  for (int j = 0; j < h; ++j) {
    const int wy = y + j;
    if (wy < 0 || wy >= kWorldHeight) continue;
    for (int i = 0; i < w; ++i) {
      const int wx = x + i;
      if (wx < 0 || wx >= kWorldWidth) continue;
      const std::uint8_t s =
          buffer[static_cast<std::size_t>(j) * width + static_cast<std::size_t>(i)];
      if (skipZero && s == 0) continue;
      At(wx, wy) = s;
    }
  }
}

void World::PutWorldBlockBehind(std::span<const std::uint8_t> buffer, std::int16_t x,
                                std::int16_t y, std::int16_t w, std::int16_t h) {
  if (w <= 0 || h <= 0 || !Fits(buffer.size(), w, h)) return;
  const std::size_t width = static_cast<std::size_t>(w);
  if (InsideWorld(x, y, w, h)) {
    for (int j = 0; j < h; ++j) {
      const std::uint8_t* source = &buffer[static_cast<std::size_t>(j) * width];
      std::uint8_t* dest = &At(x, y + j);
      const std::uint8_t* __restrict from = source;
      std::uint8_t* __restrict to = dest;
      for (std::size_t i = 0; i < width; ++i) {
        const std::uint8_t s = from[i];
        const std::uint8_t d = to[i];
        const bool inFront = static_cast<std::uint8_t>(d - 224) < 16;
        to[i] = (s != 0 && !inFront) ? s : d;
      }
    }
    return;
  }
  for (int j = 0; j < h; ++j) {
    const int wy = y + j;
    if (wy < 0 || wy >= kWorldHeight) continue;
    for (int i = 0; i < w; ++i) {
      const int wx = x + i;
      if (wx < 0 || wx >= kWorldWidth) continue;
      const std::uint8_t s =
          buffer[static_cast<std::size_t>(j) * width + static_cast<std::size_t>(i)];
      std::uint8_t& d = At(wx, wy);
      if (s != 0 && !InFront(d)) d = s;
    }
  }
}

void World::CopyViewToScreen(std::int16_t scrollX) {
  // The play loop keeps the scroll position in 0..320; clamping keeps a stray value from
  // reading past the end of a row.
  const int left = std::clamp<int>(scrollX, 0, kWorldWidth - platform::kScreenWidth);
  std::uint8_t* screen = display.Screen();
  for (int y = 0; y < kWorldHeight; ++y) {
    std::memcpy(screen + y * platform::kScreenWidth, &At(left, y), platform::kScreenWidth);
  }
}

void SampleMiniMapRow(const std::uint8_t* source, std::uint8_t* destination) {
  for (int i = 0; i < 64; ++i) {
    destination[i] = *source;
    source += 10;
  }
}

}  // namespace gubbos::graphics
