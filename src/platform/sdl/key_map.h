// What the PC keyboard would have made of an SDL key: its position (SDL's scan codes are USB
// usages) and the character the player's layout gives it.
#pragma once

#include <SDL.h>

#include <cstdint>

#include "platform/common/bios_keyboard.h"
#include "platform/common/type_ahead_queue.h"

namespace gubbos::platform::sdl {

// The PC key at this position; scan code 0 for keys a PC keyboard does not have.
KeyPosition PcKey(SDL_Scancode scancode);

// The character the layout types on a key, from its keycode (the layout's unshifted symbol):
// letters follow Shift and Caps Lock. Shifted symbols other than letters depend on the layout;
// they come from the text the system types, and here only for the US layout.
std::uint8_t LayoutCharacter(SDL_Keycode keycode, bool shift, bool capsLock);

}  // namespace gubbos::platform::sdl
