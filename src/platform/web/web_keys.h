// What the PC keyboard and its BIOS would have made of a browser key: scan codes by key
// position (KeyboardEvent.code, set 1 as INT 16h hands them out), characters from what the
// player's layout typed (KeyboardEvent.key, Shift and Caps Lock already applied).
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "platform/common/type_ahead_queue.h"

namespace gubbos::platform::web {

// BIOS scan code of the key at this position; 0 for keys a PC keyboard does not have.
std::uint8_t PcScanCode(std::string_view code);

// Bits of the BIOS shift byte a held key sets (Shift, Ctrl, Alt); 0 for other keys.
std::uint8_t HeldShiftBit(std::string_view code);

// Keys that only change the shift state and never reach the type-ahead buffer.
bool IsShiftKey(std::string_view code);

struct KeyModifiers {
  bool shift = false;
  bool ctrl = false;
  bool alt = false;
};

// The (scan code << 8 | character) the BIOS would store for the key, or 0 when it stores
// nothing. Function keys carry the BIOS's shifted, Ctrl and Alt codes.
std::uint16_t BiosKey(std::string_view code, std::string_view key, const KeyModifiers& mods);

}  // namespace gubbos::platform::web
