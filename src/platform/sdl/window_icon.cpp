/*
 * Decodes the embedded PNG to RGBA and copies it into a surface with its own pixels, so the
 * decoder's buffer is freed before returning.
 */
#include "platform/sdl/window_icon.h"

#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

// Only the PNG reader, private to this file.
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#endif
#include <stb_image.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

// The forge's 64 x 64 gubbo, built into the program (cmake/embed_file.cmake).
extern const unsigned char kWindowIconPng[];
extern const std::size_t kWindowIconPng_SIZE;

namespace gubbos::platform::sdl {

SDL_Surface* MakeWindowIcon() {
  int width = 0, height = 0, channels = 0;
  // The 4 forces four bytes a pixel; channels still reports the PNG's own count, so the copy must
  // not use it.
  stbi_uc* rgba = stbi_load_from_memory(kWindowIconPng, static_cast<int>(kWindowIconPng_SIZE),
                                        &width, &height, &channels, 4);
  if (rgba == nullptr) return nullptr;
  // RGBA32 means bytes in R, G, B, A order on any endianness, matching the decoder's output.
  SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
  if (icon != nullptr) {
    SDL_LockSurface(icon);
    // The surface's pitch may exceed width * 4, while decoded rows are packed.
    for (int y = 0; y < height; ++y)
      std::memcpy(static_cast<std::uint8_t*>(icon->pixels) + y * icon->pitch,
                  rgba + static_cast<std::size_t>(y) * width * 4,
                  static_cast<std::size_t>(width) * 4);
    SDL_UnlockSurface(icon);
  }
  stbi_image_free(rgba);
  return icon;
}

}  // namespace gubbos::platform::sdl
