#include "platform/sdl/window_icon.h"

#include <SDL.h>

#include <cstdint>
#include <initializer_list>

namespace gubbos::platform::sdl {
namespace {

constexpr int kSize = 32;

bool InEllipse(float x, float y, float cx, float cy, float rx, float ry) {
  const float dx = (x - cx) / rx, dy = (y - cy) / ry;
  return dx * dx + dy * dy <= 1.0f;
}

// A round green creature with big eyes and two feet, on transparent ground.
std::uint32_t IconPixel(int px, int py) {
  const float x = static_cast<float>(px) + 0.5f, y = static_cast<float>(py) + 0.5f;
  constexpr std::uint32_t kClear = 0x00000000, kOutline = 0xFF10301A, kBody = 0xFF3CC24A,
                          kShade = 0xFF2A9638, kWhite = 0xFFFFFFFF, kPupil = 0xFF101010,
                          kFeet = 0xFFE08A1E;
  for (float cx : {11.0f, 21.0f}) {
    if (InEllipse(x, y, cx, 12.5f, 3.6f, 4.2f)) {
      if (InEllipse(x, y, cx + 0.8f, 13.5f, 1.6f, 2.0f)) return kPupil;
      return kWhite;
    }
  }
  if (InEllipse(x, y, 16.0f, 16.0f, 12.0f, 11.5f)) {
    if (!InEllipse(x, y, 16.0f, 16.0f, 10.8f, 10.3f)) return kOutline;
    if (y > 19.5f && y < 21.0f && x > 12.0f && x < 20.0f) return kOutline;  // the mouth
    return y > 22.0f ? kShade : kBody;
  }
  for (float cx : {10.0f, 22.0f})
    if (InEllipse(x, y, cx, 28.5f, 4.5f, 2.6f)) return kFeet;
  return kClear;
}

}  // namespace

SDL_Surface* MakeWindowIcon() {
  SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormat(0, kSize, kSize, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!icon) return nullptr;
  SDL_LockSurface(icon);
  for (int y = 0; y < kSize; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(icon->pixels) +
                                                 y * icon->pitch);
    for (int x = 0; x < kSize; ++x) row[x] = IconPixel(x, y);
  }
  SDL_UnlockSurface(icon);
  return icon;
}

}  // namespace gubbos::platform::sdl
