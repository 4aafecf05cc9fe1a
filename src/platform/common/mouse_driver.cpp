/*
 * Keeps the pointer's position, ranges and cursor shape, and paints the cursor into a frame. Each
 * change of position or range ends in moveTo, so the position stays inside the ranges. drawCursor
 * does not look at the show counter; that is left to its caller.
 */
#include "platform/common/mouse_driver.h"

#include <algorithm>
#include <utility>

namespace gubbos::platform {
namespace {

// The driver's arrow until a program installs its own: a white arrow with a black rim.
constexpr std::array<std::uint16_t, 32> kDefaultArrow = {
    // screen mask
    0x3FFF,
    0x1FFF,
    0x0FFF,
    0x07FF,
    0x03FF,
    0x01FF,
    0x00FF,
    0x007F,
    0x003F,
    0x001F,
    0x01FF,
    0x10FF,
    0xF0FF,
    0xF87F,
    0xF87F,
    0xFC7F,
    // cursor mask
    0x0000,
    0x4000,
    0x6000,
    0x7000,
    0x7800,
    0x7C00,
    0x7E00,
    0x7F00,
    0x7F80,
    0x7C00,
    0x6C00,
    0x4600,
    0x0600,
    0x0300,
    0x0300,
    0x0000,
};

}  // namespace

// Puts the pointer at 320, 100. The counter starts at -1, so a single show() makes the cursor
// visible.
void MouseDriver::reset() {
  minX_ = 0;
  maxX_ = kMouseUnitsX - 1;
  minY_ = 0;
  maxY_ = kMouseUnitsY - 1;
  x_ = kMouseUnitsX / 2;
  y_ = kMouseUnitsY / 2;
  showCounter_ = -1;
  masks_ = kDefaultArrow;
  hotX_ = 0;
  hotY_ = 0;
}

// std::clamp needs min <= max, which the range setters ensure by swapping.
void MouseDriver::moveTo(int x, int y) {
  x_ = std::clamp(x, minX_, maxX_);
  y_ = std::clamp(y, minY_, maxY_);
}

void MouseDriver::setRangeX(std::int16_t min, std::int16_t max) {
  // The driver takes the two limits in either order.
  if (min > max) std::swap(min, max);
  minX_ = min;
  maxX_ = max;
  // Pulls the pointer into the new range at once: at 320, a range of 0 to 100 moves it to 100.
  moveTo(x_, y_);
}

void MouseDriver::setRangeY(std::int16_t min, std::int16_t max) {
  if (min > max) std::swap(min, max);
  minY_ = min;
  maxY_ = max;
  moveTo(x_, y_);
}

void MouseDriver::setGraphicsCursor(std::int16_t hotX, std::int16_t hotY,
                                    std::span<const std::uint16_t, 32> masks) {
  // The masks are copied, so the caller's array need not outlive the call.
  std::copy(masks.begin(), masks.end(), masks_.begin());
  hotX_ = hotX;
  hotY_ = hotY;
}

void MouseDriver::drawCursor(std::span<std::uint8_t, kScreenBytes> frame) const {
  // In mode 13h a screen column spans two driver units.
  const int left = x_ / 2 - hotX_;
  const int top = y_ - hotY_;
  for (int row = 0; row < 16; ++row) {
    const int y = top + row;
    // The cursor may hang over any edge of the screen; its outside parts are skipped, since their
    // index would hit another row or leave the frame.
    if (y < 0 || y >= kScreenHeight) continue;
    const std::uint16_t screenMask = masks_[row];
    const std::uint16_t cursorMask = masks_[16 + row];
    for (int col = 0; col < 16; ++col) {
      const int x = left + col;
      if (x < 0 || x >= kScreenWidth) continue;
      const std::uint16_t bit = static_cast<std::uint16_t>(0x8000u >> col);
      std::uint8_t& pixel = frame[static_cast<std::size_t>(y) * kScreenWidth + x];
      const std::uint8_t keep = (screenMask & bit) ? 0xFF : 0x00;
      const std::uint8_t flip = (cursorMask & bit) ? 0xFF : 0x00;
      // Screen and cursor bits 0, 0 give colour 0; 0, 1 give 255; 1, 0 leave the pixel; 1, 1
      // invert it.
      pixel = static_cast<std::uint8_t>((pixel & keep) ^ flip);
    }
  }
}

}  // namespace gubbos::platform
