// The window's icon: the forge's gubbo, carried inside the program, so the game needs no
// file for it.
#pragma once

struct SDL_Surface;

namespace gubbos::platform::sdl {

// A 64 x 64 picture of a gubbo; the caller frees it. Null if SDL cannot make the surface.
SDL_Surface* MakeWindowIcon();

}  // namespace gubbos::platform::sdl
