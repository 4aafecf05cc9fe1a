// The window's icon, drawn here rather than loaded, so the game needs no file for it.
#pragma once

struct SDL_Surface;

namespace gubbos::platform::sdl {

// A 32 x 32 picture of a gubbo; the caller frees it. Null if SDL cannot make the surface.
SDL_Surface* MakeWindowIcon();

}  // namespace gubbos::platform::sdl
