/*
 * Expands an indexed picture to RGB, enlarges it by repeating pixels, and hands the rows to the
 * stb image writer, which is compiled privately into this source.
 */
#include "graphics/png_writer.h"

#include <vector>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#include <stb_image_write.h>
#pragma GCC diagnostic pop

namespace gubbos::graphics::testing {

bool WriteIndexedPng(const std::string& path, const std::uint8_t* pixels,
                     const std::uint8_t* palette, int scale, int width, int height) {
  // The size is worked out in int before the cast, so it must stay below 2^31. 320 x 200 at scale
  // 4 needs 3072000 bytes.
  std::vector<std::uint8_t> rgb(static_cast<std::size_t>(width * scale * height * scale * 3));
  for (int y = 0; y < height * scale; ++y) {
    for (int x = 0; x < width * scale; ++x) {
      // Integer division repeats a source pixel `scale` times both ways: at scale 4, output
      // columns 4 to 7 read source column 1.
      const std::uint8_t index = pixels[(y / scale) * width + x / scale];
      std::uint8_t* out = &rgb[static_cast<std::size_t>((y * width * scale + x) * 3)];
      for (int c = 0; c < 3; ++c) {
        if (palette) {
          const int v = palette[index * 3 + c] & 63;
          // Stretches six bits to eight: 63 becomes 255 and 32 becomes 129.
          out[c] = static_cast<std::uint8_t>(v * 255 / 63);
        } else {
          // 0 black, 1 dark grey, 14 yellow, 15 white, others grey.
          const std::uint8_t fixed[4][3] = {
              {0, 0, 0}, {60, 60, 90}, {255, 230, 60}, {255, 255, 255}};
          const int slot = index == 0 ? 0 : index == 1 ? 1 : index == 14 ? 2 : 3;
          out[c] = fixed[slot][c];
        }
      }
    }
  }
  return stbi_write_png(path.c_str(), width * scale, height * scale, 3, rgb.data(),
                        width * scale * 3) != 0;
}

}  // namespace gubbos::graphics::testing
