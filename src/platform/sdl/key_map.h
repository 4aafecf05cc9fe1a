// What the PC keyboard and its BIOS would have made of an SDL key: scan codes by key position
// (set 1, as INT 16h hands them out), characters by the player's layout.
#pragma once

#include <SDL.h>

#include <array>
#include <cstdint>

#include "platform/common/type_ahead_queue.h"

namespace gubbos::platform::sdl {

// BIOS scan code of the key at this position; 0 for keys a PC keyboard does not have.
std::uint8_t PcScanCode(SDL_Scancode scancode);

// State of the keys that change what a key types.
struct KeyModifiers {
  bool shift = false;
  bool ctrl = false;
  bool alt = false;
  bool capsLock = false;
  bool numLock = false;
};

// Character code the BIOS would store with the key, from the layout's unshifted symbol:
// letters follow Shift and Caps Lock, Ctrl makes control codes, Alt and keys without a
// character give 0. Shifted symbols other than letters depend on the layout; they come from
// the text the system types (see ShiftedCharacter) and here only for the US layout.
std::uint8_t KeyCharacter(SDL_Scancode scancode, SDL_Keycode keycode, const KeyModifiers& mods);

// The first character of typed text as a character code, or 0 when it is not plain ASCII.
std::uint8_t TextCharacter(const char* utf8);

}  // namespace gubbos::platform::sdl
