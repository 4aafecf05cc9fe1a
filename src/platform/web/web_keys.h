// What the PC keyboard and its BIOS would have made of a browser key: the key by its position
// (KeyboardEvent.code), its character from what the player's layout typed (KeyboardEvent.key,
// Shift and Caps Lock already applied).
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/common/bios_keyboard.h"
#include "platform/common/type_ahead_queue.h"

namespace gubbos::platform::web {

// Whether the PC keyboard has a key at this position.
bool IsPcKey(std::string_view code);

// Bits of the BIOS shift byte a held key sets (Shift, Ctrl, Alt); 0 for other keys.
std::uint8_t HeldShiftBit(std::string_view code);

// Keys that only change the shift state and never reach the type-ahead buffer.
bool IsShiftKey(std::string_view code);

// The word the BIOS would store for the key, or 0 when it stores nothing. The browser says
// nothing of Num Lock; what the keypad typed tells.
std::uint16_t BiosKey(std::string_view code, std::string_view key, const KeyModifiers& mods);

}  // namespace gubbos::platform::web
