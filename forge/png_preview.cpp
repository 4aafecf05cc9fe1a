#include "png_preview.h"

#include <cstdio>
#include <stdexcept>
#include <vector>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wunused-function"
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include "stb_image_write.h"
#pragma GCC diagnostic pop

namespace gubbos::forge {

void WritePng(const std::filesystem::path& path, const Canvas& picture, const Palette& palette,
              int scale, bool transparentZero) {
  int w = picture.width * scale;
  int h = picture.height * scale;
  std::vector<unsigned char> rgba(static_cast<std::size_t>(w) * h * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      int c = picture.Get(x / scale, y / scale);
      unsigned char* p = &rgba[(static_cast<std::size_t>(y) * w + x) * 4];
      for (int k = 0; k < 3; ++k)
        p[k] = static_cast<unsigned char>(palette[static_cast<std::size_t>(c) * 3 + k] * 255 / 63);
      p[3] = (transparentZero && c == 0) ? 0 : 255;
    }
  if (!stbi_write_png(path.string().c_str(), w, h, 4, rgba.data(), w * 4))
    throw std::runtime_error("cannot write " + path.string());
}

}  // namespace gubbos::forge
