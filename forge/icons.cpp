/*
 * Turns one sprite frame into a set of desktop icons. The frame's opaque bounding box is found
 * once, and both the square rasters and the SVG are built from it, so empty margins in the sprite
 * do not affect the result. The PNGs go to disk first, because the Windows icon file is assembled
 * from the bytes of some of them read back. Failures found here are thrown as std::runtime_error.
 */
#include "icons.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "palette.h"
#include "png_preview.h"
#include "sprite_sheet.h"

namespace gubbos::forge {
namespace {

constexpr int kIconFrame = 15;

struct Box {
  int x = 0, y = 0, w = 0, h = 0;
};

// The bounds start inside out, so the first non-zero pixel sets all four. x2 stays -1 only if
// there is none; throwing then keeps Square from dividing by a zero longest side.
Box Opaque(const Canvas& c) {
  int x1 = c.width, y1 = c.height, x2 = -1, y2 = -1;
  for (int y = 0; y < c.height; ++y)
    for (int x = 0; x < c.width; ++x)
      if (c.Get(x, y) != 0) {
        x1 = std::min(x1, x);
        y1 = std::min(y1, y);
        x2 = std::max(x2, x);
        y2 = std::max(y2, y);
      }
  if (x2 < 0) throw std::runtime_error("the icon's gubbo frame is empty");
  return {x1, y1, x2 - x1 + 1, y2 - y1 + 1};
}

// The gubbo in the middle of a size x size square: whole-pixel blocks as large as fit, or
// nearest-neighbour samples where even one pixel a pixel does not.
Canvas Square(const Canvas& gubbo, const Box& box, int size) {
  Canvas out(size, size);
  const int longest = std::max(box.w, box.h);
  if (longest <= size) {
    // A 10 x 14 box at size 32 gets k = 2, so it covers 20 x 28 pixels starting at (6, 2).
    const int k = size / longest;
    const int x0 = (size - box.w * k) / 2, y0 = (size - box.h * k) / 2;
    for (int y = 0; y < box.h; ++y)
      for (int x = 0; x < box.w; ++x)
        out.FillRect(x0 + x * k, y0 + y * k, x0 + x * k + k - 1, y0 + y * k + k - 1,
                     gubbo.Get(box.x + x, box.y + y));
    return out;
  }
  // The longer side fills the square and the other keeps its proportion: 14 x 20 at size 16
  // becomes 11 x 16. The minimum of 1 stops a very thin box from vanishing.
  const int w = std::max(1, box.w * size / longest), h = std::max(1, box.h * size / longest);
  const int x0 = (size - w) / 2, y0 = (size - h) / 2;
  // Sampling at pixel centres keeps the reads inside the box: shrinking 14 columns to 11 reads
  // columns 0 to 13.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      out.Set(
          x0 + x, y0 + y,
          gubbo.Get(box.x + (2 * x + 1) * box.w / (2 * w), box.y + (2 * y + 1) * box.h / (2 * h)));
  return out;
}

// Palette channels run 0..63 and are stretched to 0..255, so 63 gives FF and 32 gives 81.
std::string Hex(const Palette& palette, int index) {
  const Rgb c = GetEntry(palette, index);
  char text[16];
  std::snprintf(text, sizeof text, "#%02X%02X%02X", c.r * 255 / 63, c.g * 255 / 63, c.b * 255 / 63);
  return text;
}

// One rectangle per run of a colour along a row, edges kept sharp at any size.
std::string Svg(const Canvas& gubbo, const Box& box, const Palette& palette) {
  // The extra 2 leaves about a pixel of margin around the longer side. The viewBox starts at (ox,
  // oy), so the rectangles below can use canvas coordinates unshifted.
  const int side = std::max(box.w, box.h) + 2;
  const int ox = box.x - (side - box.w) / 2, oy = box.y - (side - box.h) / 2;
  std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  svg += "<!-- A gubbo as the game draws it, one square a pixel. -->\n";
  svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" viewBox=\"" +
         std::to_string(ox) + " " + std::to_string(oy) + " " + std::to_string(side) + " " +
         std::to_string(side) + "\" shape-rendering=\"crispEdges\">\n";
  for (int y = box.y; y < box.y + box.h; ++y)
    for (int x = box.x; x < box.x + box.w;) {
      const int c = gubbo.Get(x, y);
      int n = 1;
      while (x + n < box.x + box.w && gubbo.Get(x + n, y) == c) ++n;
      // Runs of colour 0 emit nothing, which leaves the background transparent.
      if (c != 0)
        svg += "  <rect x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) + "\" width=\"" +
               std::to_string(n) + "\" height=\"1\" fill=\"" + Hex(palette, c) + "\"/>\n";
      x += n;
    }
  svg += "</svg>\n";
  return svg;
}

std::vector<char> ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Writes the low byte first whatever the host's byte order, as the ICO format requires.
void Put16(std::string& out, unsigned v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>((v >> 8) & 0xFF);
}
void Put32(std::string& out, std::uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

// An ICO file holding PNG images (Windows Vista and later read them).
std::string Ico(const std::vector<std::pair<int, std::vector<char>>>& pngs) {
  std::string out;
  Put16(out, 0);
  Put16(out, 1);
  Put16(out, static_cast<unsigned>(pngs.size()));
  // Image data follows the 6-byte header and one 16-byte entry per image, so with four images the
  // first starts at byte 70.
  std::uint32_t offset = 6 + 16 * static_cast<std::uint32_t>(pngs.size());
  for (const auto& [size, png] : pngs) {
    // Width and height have one byte each, and 0 stands for 256.
    out += static_cast<char>(size >= 256 ? 0 : size);
    out += static_cast<char>(size >= 256 ? 0 : size);
    out += '\0';  // no palette
    out += '\0';
    Put16(out, 1);   // planes
    Put16(out, 32);  // bits per pixel
    Put32(out, static_cast<std::uint32_t>(png.size()));
    Put32(out, offset);
    offset += static_cast<std::uint32_t>(png.size());
  }
  // Must keep the order of the entries above, since their offsets were summed in that order.
  for (const auto& entry : pngs) out.append(entry.second.begin(), entry.second.end());
  return out;
}

void WriteText(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

}  // namespace

void ForgeIcons(const std::filesystem::path& dir) {
  std::filesystem::create_directories(dir);
  const Palette palette = BasePalette();
  const Canvas gubbo = GubboFrame(kIconFrame);
  const Box box = Opaque(gubbo);
  std::vector<std::pair<int, std::vector<char>>> pngs;
  for (int size : kIconSizes) {
    const auto path = dir / ("gubbos-" + std::to_string(size) + ".png");
    WritePng(path, Square(gubbo, box, size), palette, 1, true);
    // The ICO takes only these four sizes; 512 could not be expressed in its one-byte size fields.
    if (size == 16 || size == 32 || size == 48 || size == 256)
      pngs.emplace_back(size, ReadAll(path));
  }
  WriteText(dir / "gubbos.svg", Svg(gubbo, box, palette));
  WriteText(dir / "gubbos.ico", Ico(pngs));
}

}  // namespace gubbos::forge
