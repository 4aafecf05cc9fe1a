/*
 * Turns indexed pictures into RGBA PNGs by way of stb_image_write. WritePng enlarges one picture;
 * WriteContactSheet arranges many on a grid of equal cells, each drawn in its own palette with its
 * name beneath. Both fill a byte buffer of the final size, convert colours through Channel and
 * hand the buffer to Save, which throws if the file can't be written.
 */
#include "png_preview.h"

#include <algorithm>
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

namespace {

// Stretches 0-63 to 0-255, rounding down: 63 becomes 255 and 20 becomes 80.
unsigned char Channel(const Palette& palette, int colour, int k) {
  return static_cast<unsigned char>(palette[static_cast<std::size_t>(colour) * 3 + k] * 255 / 63);
}

void Save(const std::filesystem::path& path, int w, int h, const std::vector<unsigned char>& rgba) {
  // The last argument is the length of a row in bytes; rows follow each other without padding. The
  // library returns 0 on failure.
  if (!stbi_write_png(path.string().c_str(), w, h, 4, rgba.data(), w * 4))
    throw std::runtime_error("cannot write " + path.string());
}

}  // namespace

void WritePng(const std::filesystem::path& path, const Canvas& picture, const Palette& palette,
              int scale, bool transparentZero) {
  int w = picture.width * scale;
  int h = picture.height * scale;
  std::vector<unsigned char> rgba(static_cast<std::size_t>(w) * h * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Integer division repeats each source pixel: at scale 3, output columns 3 to 5 all read
      // source column 1.
      int c = picture.Get(x / scale, y / scale);
      unsigned char* p = &rgba[(static_cast<std::size_t>(y) * w + x) * 4];
      for (int k = 0; k < 3; ++k) p[k] = Channel(palette, c, k);
      // Only index 0 becomes transparent. Another entry that is black, or nearly so, stays opaque.
      p[3] = (transparentZero && c == 0) ? 0 : 255;
    }
  Save(path, w, h, rgba);
}

void WriteContactSheet(const std::filesystem::path& path, const std::vector<ContactEntry>& pictures,
                       int scale) {
  constexpr int kColumns = 3;
  constexpr int kGap = 6;     // between tiles, in picture pixels
  constexpr int kLabel = 11;  // the name's band under each tile
  // Every cell takes the largest width and height found, so pictures of different sizes still line
  // up.
  int cellW = 0, cellH = 0;
  for (const ContactEntry& e : pictures) {
    cellW = std::max(cellW, e.picture.width);
    cellH = std::max(cellH, e.picture.height);
  }
  // Rounds up, so a partly filled last row gets its space: 21 pictures need 23 / 3 = 7 rows, 22
  // need 8.
  int rows = (static_cast<int>(pictures.size()) + kColumns - 1) / kColumns;
  int w = (kGap + kColumns * (cellW + kGap)) * scale;
  int h = (kGap + rows * (cellH + kLabel + kGap)) * scale;
  std::vector<unsigned char> rgba(static_cast<std::size_t>(w) * h * 4);
  // Sets the background and also the opacity, once for the whole sheet; plot changes only the
  // three colour bytes.
  for (std::size_t i = 0; i < rgba.size(); i += 4) {
    rgba[i] = rgba[i + 1] = 40;
    rgba[i + 2] = 48;
    rgba[i + 3] = 255;
  }
  auto plot = [&](int x, int y, unsigned char r, unsigned char g, unsigned char b) {
    // A name may be wider than its picture, so text in the last column could run past the sheet's
    // edge; such pixels are dropped.
    if (x < 0 || y < 0 || x >= w || y >= h) return;
    unsigned char* p = &rgba[(static_cast<std::size_t>(y) * w + x) * 4];
    p[0] = r;
    p[1] = g;
    p[2] = b;
  };
  for (std::size_t n = 0; n < pictures.size(); ++n) {
    const ContactEntry& e = pictures[n];
    // ox and oy are in unscaled picture pixels and are multiplied by scale only when plotted.
    int ox = kGap + static_cast<int>(n % kColumns) * (cellW + kGap);
    int oy = kGap + static_cast<int>(n / kColumns) * (cellH + kLabel + kGap);
    for (int y = 0; y < e.picture.height * scale; ++y)
      for (int x = 0; x < e.picture.width * scale; ++x) {
        int c = e.picture.Get(x / scale, y / scale);
        plot(ox * scale + x, oy * scale + y, Channel(e.palette, c, 0), Channel(e.palette, c, 1),
             Channel(e.palette, c, 2));
      }
    // The name starts two pixels below its own picture, not below the cell, so it stays close to a
    // short one. Each text pixel becomes a scale x scale block.
    ForTextPixels(e.name, [&](int px, int py) {
      for (int sy = 0; sy < scale; ++sy)
        for (int sx = 0; sx < scale; ++sx)
          plot((ox + px) * scale + sx, (oy + e.picture.height + 2 + py) * scale + sy, 230, 230,
               220);
    });
  }
  Save(path, w, h, rgba);
}

}  // namespace gubbos::forge
