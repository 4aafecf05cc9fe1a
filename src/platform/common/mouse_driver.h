// The mouse driver's own state, the way an INT 33h driver keeps it: a position in driver
// units limited to its ranges, a show counter, and the graphics cursor drawn over the frame.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "platform/machine.h"

namespace gubbos::platform {

inline constexpr int kMouseUnitsX = 640;
inline constexpr int kMouseUnitsY = 200;

class MouseDriver {
 public:
  MouseDriver() { reset(); }

  // Function 0: centred, hidden, full range, the driver's own arrow.
  void reset();
  void show() {
    if (showCounter_ < 0) ++showCounter_;
  }
  void hide() { --showCounter_; }
  bool visible() const { return showCounter_ == 0; }

  // Moves to a position, limited to the ranges.
  void moveTo(int x, int y);
  std::uint16_t x() const { return x_; }
  std::uint16_t y() const { return y_; }
  void setRangeX(std::int16_t min, std::int16_t max);
  void setRangeY(std::int16_t min, std::int16_t max);
  int minX() const { return minX_; }
  int maxX() const { return maxX_; }
  int minY() const { return minY_; }
  int maxY() const { return maxY_; }

  void setGraphicsCursor(std::int16_t hotX, std::int16_t hotY,
                         std::span<const std::uint16_t, 32> masks);
  int hotX() const { return hotX_; }
  int hotY() const { return hotY_; }
  const std::array<std::uint16_t, 32>& masks() const { return masks_; }

  // Combines the graphics cursor into a copy of the mode 13h frame at the pointer:
  // new := (old AND screen mask) XOR cursor mask, each bit widened to a whole byte.
  void drawCursor(std::span<std::uint8_t, kScreenBytes> frame) const;

 private:
  int x_ = 0, y_ = 0;
  int minX_ = 0, maxX_ = kMouseUnitsX - 1;
  int minY_ = 0, maxY_ = kMouseUnitsY - 1;
  int showCounter_ = -1;
  std::array<std::uint16_t, 32> masks_{};
  int hotX_ = 0, hotY_ = 0;
};

}  // namespace gubbos::platform
