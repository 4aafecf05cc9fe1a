// The PC keyboard and its BIOS as every machine keeps them: which PC key a host key is, and
// the word (scan code << 8 | character) the BIOS stores in the type-ahead buffer for it.
#pragma once

#include <cstdint>
#include <string_view>

namespace gubbos::platform {

// A key by its position: its set-1 make code, and whether it sends the E0 prefix (the grey
// cursor block, keypad Enter and slash, the right Ctrl and Alt).
struct KeyPosition {
  std::uint8_t scan = 0;  // 0: a key the PC keyboard does not have
  bool extended = false;
  bool operator==(const KeyPosition&) const = default;
};

// The PC key at a USB keyboard usage (page 7), which is what SDL's scan codes are.
KeyPosition KeyAtUsage(int usage);
// The PC key a browser's KeyboardEvent.code names.
KeyPosition KeyAtCode(std::string_view code);

// Keys that only change the shift state or a lock and never reach the type-ahead buffer.
bool IsShiftOrLockKey(KeyPosition key);

struct KeyModifiers {
  bool shift = false;
  bool ctrl = false;
  bool alt = false;
  bool capsLock = false;
  bool numLock = false;
};

// The word the BIOS stores for a key pressed with these modifiers, 0 when it stores none.
// layoutCharacter is what the player's layout types on the key with Shift and Caps Lock as
// they are (a PC character, 0 for none); it decides the characters of the typing keys and of
// Ctrl with a letter. Every other word is the BIOS's own, by position: the function keys,
// the keypad by Num Lock and Shift, Alt and Ctrl with the cursor keys, Alt with the digits.
std::uint16_t BiosKeyWord(KeyPosition key, std::uint8_t layoutCharacter, const KeyModifiers& mods);

// The PC character (code page 437) of a Unicode character, 0 when the PC has none.
std::uint8_t PcCharacterOf(char32_t c);
// The PC character of typed text that is exactly one character, 0 when it is
// more or one the PC does not have.
std::uint8_t PcCharacter(std::string_view utf8);

// The word of a character typed on a US keyboard (letters, digits, punctuation and space, with
// Shift where the character needs it), 0 when no key types it.
std::uint16_t UsKeyWord(char c);

}  // namespace gubbos::platform
