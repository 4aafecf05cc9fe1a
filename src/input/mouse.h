// The mouse: driver calls, cursor shape, coordinate conversion, buttons.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "platform/machine.h"

namespace gubbos::input {

// Values of MouseCoordMode: how driver coordinates become screen coordinates. The field is a
// plain byte; any other value converts nothing.
enum MouseCoordModes : std::uint8_t {
  RawCoords = 0,
  HalveX = 1,     // mode 13h: the driver counts 640 columns
  TextCells = 2,  // 80 x 25 text cells counted from 1
};

// Words 0-15 screen mask, 16-31 cursor mask, bit 15 the leftmost pixel.
using CursorMasks = std::array<std::uint16_t, 32>;

struct Mouse {
  explicit Mouse(platform::Machine& machine);

  platform::Machine& machine;

  bool MousePresent = false;
  bool CursorShown = false;
  std::uint16_t MouseX = 0;
  std::uint16_t MouseY = 0;
  std::uint16_t MouseButtons = 0;
  bool MouseLeft = false;
  std::uint8_t MouseCoordMode = RawCoords;

  void InitMouse();
  std::uint16_t ResetMouse();
  void PollMouse();
  bool MouseIn(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2) const;
  void ShowMouse();
  void HideMouse();
  void SetMousePos(std::int16_t x, std::int16_t y);
  void SetMouseRange();
  void SetTextCursor(std::uint16_t screenMask, std::uint16_t cursorMask);
  void SetGraphicsCursor(const CursorMasks& masks, std::int16_t hotX, std::int16_t hotY);
};

// The game's arrow, top row first: "1" outline, "2" fill, blank transparent.
extern const std::array<std::string_view, 16> GameCursorRows;

// Blank lets the picture show through, "2" is the bright fill, anything else the outline.
void BuildCursorMasks(CursorMasks& masks, std::span<const std::string_view, 16> rows);

}  // namespace gubbos::input
