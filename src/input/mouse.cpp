/*
 * Wraps the machine's mouse calls and keeps the last polled position and buttons. PollMouse
 * converts driver coordinates by MouseCoordMode, MouseIn tests that stored result, and SetMousePos
 * converts the other way, so a changed mode shows in MouseX and MouseY only after the next poll.
 */
#include "input/mouse.h"

namespace gubbos::input {

// clang-format off
const std::array<std::string_view, 16> GameCursorRows{
    "11",
    "121",
    "1221",
    "12121",
    "121121",
    "121 121",
    "121  121",
    "121   121",
    "1211111121",
    "12122222121",
    "122221122221",
    "1111211211111",
    "   121121",
    "   1211121",
    "    122221",
    "    111111",
};
// clang-format on

Mouse::Mouse(platform::Machine& m) : machine(m) {}

void Mouse::InitMouse() {
  const std::uint16_t status = ResetMouse();
  // 0xFFFF is the driver's "installed" answer; any other status ends the set-up before the poll,
  // cursor and range calls.
  MousePresent = status == 0xFFFF;
  CursorShown = false;
  if (!MousePresent) return;
  PollMouse();
  // Text mode: keep the character under the pointer, invert its colours.
  SetTextCursor(0xFFFF, 0x7700);
  SetMouseRange();
}

std::uint16_t Mouse::ResetMouse() { return machine.mouseReset(); }

void Mouse::PollMouse() {
  const platform::MouseDriverState state = machine.mouseState();
  MouseButtons = state.buttons;
  MouseLeft = (state.buttons & 1) != 0;
  switch (MouseCoordMode) {
    case TextCells:
      // A cell is 8 driver units, counted from 1: x 0..7 gives 1, 639 gives 80.
      MouseX = static_cast<std::uint16_t>(state.x / 8 + 1);
      MouseY = static_cast<std::uint16_t>(state.y / 8 + 1);
      break;
    case HalveX:
      MouseX = static_cast<std::uint16_t>(state.x >> 1);
      MouseY = state.y;
      break;
    default:
      MouseX = state.x;
      MouseY = state.y;
      break;
  }
}

// Both corners count as inside; swapped corners match nothing.
bool Mouse::MouseIn(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2) const {
  // Positions are unsigned and bounds signed: a negative bound lies below every position.
  const std::int32_t x = MouseX;
  const std::int32_t y = MouseY;
  return x1 <= x && x <= x2 && y1 <= y && y <= y2;
}

void Mouse::ShowMouse() {
  // The driver counts show and hide calls; never let that count drift.
  if (CursorShown) return;
  machine.mouseShow();
  CursorShown = true;
}

void Mouse::HideMouse() {
  if (!CursorShown) return;
  machine.mouseHide();
  CursorShown = false;
}

void Mouse::SetMousePos(std::int16_t x, std::int16_t y) {
  std::uint16_t cx = static_cast<std::uint16_t>(x);
  std::uint16_t dx = static_cast<std::uint16_t>(y);
  switch (MouseCoordMode) {
    case TextCells:
      // Aims at the last driver unit of the cell: column 1 gives 7 and column 80 gives 639, which
      // PollMouse maps back to 1 and 80.
      cx = static_cast<std::uint16_t>(8 * x - 1);
      dx = static_cast<std::uint16_t>(8 * y - 1);
      break;
    case HalveX:
      cx = static_cast<std::uint16_t>(2 * x);
      break;
    default:
      break;
  }
  machine.mouseSetPosition(cx, dx);
}

void Mouse::SetMouseRange() {
  // One 640 x 200 range serves both converting modes: HalveX gets columns 0..319, TextCells 80 x
  // 25 cells.
  machine.mouseSetRangeX(0, 639);
  machine.mouseSetRangeY(0, 199);
}

void Mouse::SetTextCursor(std::uint16_t screenMask, std::uint16_t cursorMask) {
  machine.mouseSetTextCursor(0, screenMask, cursorMask);  // 0: software cursor
}

void Mouse::SetGraphicsCursor(const CursorMasks& masks, std::int16_t hotX, std::int16_t hotY) {
  machine.mouseSetGraphicsCursor(hotX, hotY, masks);
}

void BuildCursorMasks(CursorMasks& masks, std::span<const std::string_view, 16> rows) {
  for (std::size_t r = 0; r < 16; ++r) {
    std::uint16_t screenWord = 0;
    std::uint16_t cursorWord = 0;
    const std::string_view row = rows[r];
    for (std::size_t p = 1; p <= 16; ++p) {
      const std::uint16_t bit = static_cast<std::uint16_t>(1u << (16 - p));
      // Past the end of a short row the picture shows through, as for a blank.
      const char c = p <= row.size() ? row[p - 1] : ' ';
      // The driver ANDs the picture with the screen word, then XORs the cursor word: a blank keeps
      // the pixel, "2" turns it bright, anything else black. Row "121" gives 0x1FFF and 0x4000.
      if (c == ' ') screenWord |= bit;
      if (c == '2') cursorWord |= bit;
    }
    masks[r] = screenWord;
    masks[16 + r] = cursorWord;
  }
}

}  // namespace gubbos::input
