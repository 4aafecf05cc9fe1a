/*
 * Draws into a canvas of one-byte colour indexes and supplies the repeatable noise and dither
 * values that go with it. Shapes reduce to single pixels or clipped rectangles, with both end
 * coordinates included, except for polygons, which are filled by pixel centres. ForPolygon and
 * ForTextPixels only find the pixels and hand them to a callback, so the same scan can serve a
 * plain fill or any other paint. FillPolygon and DrawText are the plain-colour users of those two.
 */
#include "canvas.h"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace gubbos::forge {

// Depends on nothing but its arguments, so the same place and seed give the same value in any
// drawing order. The casts to unsigned let negative coordinates and overflowing products wrap in a
// defined way.
std::uint32_t Hash(int x, int y, std::uint32_t seed) {
  std::uint32_t h = static_cast<std::uint32_t>(x) * 0x8DA6B343u ^
                    static_cast<std::uint32_t>(y) * 0xD8163841u ^ seed * 0xCB1AB31Fu;
  h ^= h >> 13;
  h *= 0x5BD1E995u;
  h ^= h >> 15;
  return h;
}

int Noise8(int x, int y, std::uint32_t seed) { return static_cast<int>(Hash(x, y, seed) >> 24); }

// Blends the noise values at the four corners of a cell. Neighbouring cells share corners, so the
// result runs on smoothly across their borders. cell must be above zero; the result stays in
// 0..255.
int SmoothNoise(int x, int y, int cell, std::uint32_t seed) {
  // Plain division rounds towards zero, which would make the cells on both sides of 0 share a
  // number. With cells of 8, x = -1 has to fall in cell -1 at offset 7, not in cell 0 at offset
  // -1.
  auto floorDiv = [](int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); };
  int cx = floorDiv(x, cell);
  int cy = floorDiv(y, cell);
  int fx = x - cx * cell;
  int fy = y - cy * cell;
  int a = Noise8(cx, cy, seed);
  int b = Noise8(cx + 1, cy, seed);
  int c = Noise8(cx, cy + 1, seed);
  int d = Noise8(cx + 1, cy + 1, seed);
  // Smoothstep weights in 1/256 units.
  auto smooth = [cell](int f) {
    int t = f * 256 / cell;
    // Eases in and out of the corners: a quarter of the way (t = 64) weighs 40, halfway (128)
    // weighs 128.
    return t * t * (768 - 2 * t) / 65536;
  };
  int wx = smooth(fx);
  int wy = smooth(fy);
  int top = a * (256 - wx) + b * wx;
  int bottom = c * (256 - wx) + d * wx;
  // Both blends carry a factor of 256, so the shift by 16 takes them out together.
  return (top * (256 - wy) + bottom * wy) >> 16;
}

// Holds each of 0..15 once per 4 x 4 tile, so painting where the value is below n covers n pixels
// in 16, spread evenly. The masks keep negative coordinates in the tile too: -1 maps to 3.
int Bayer4(int x, int y) {
  static constexpr std::array<int, 16> kMatrix = {0, 8,  2, 10, 12, 4, 14, 6,
                                                  3, 11, 1, 9,  15, 7, 13, 5};
  return kMatrix[static_cast<std::size_t>((y & 3) * 4 + (x & 3))];
}

Canvas::Canvas(int w, int h, std::uint8_t fill)
    : width(w), height(h), pixels(static_cast<std::size_t>(w) * h, fill) {}

// Corners may come in either order. The clipping is what allows the direct writes to pixels; a
// rectangle wholly outside ends up with its start past its end and paints nothing.
void Canvas::FillRect(int x1, int y1, int x2, int y2, std::uint8_t c) {
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  x1 = std::max(x1, 0);
  y1 = std::max(y1, 0);
  x2 = std::min(x2, width - 1);
  y2 = std::min(y2, height - 1);
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x) pixels[static_cast<std::size_t>(y) * width + x] = c;
}

void Canvas::FrameRect(int x1, int y1, int x2, int y2, std::uint8_t c) {
  HLine(x1, x2, y1, c);
  HLine(x1, x2, y2, c);
  VLine(x1, y1, y2, c);
  VLine(x2, y1, y2, c);
}

// Steps with integers only, keeping in err how far the path has strayed from the true line. From
// (0,0) to (4,2) it sets (0,0), (1,1), (2,1), (3,2) and (4,2).
void Canvas::Line(int x1, int y1, int x2, int y2, std::uint8_t c) {
  int dx = std::abs(x2 - x1);
  int dy = -std::abs(y2 - y1);
  int sx = x1 < x2 ? 1 : -1;
  int sy = y1 < y2 ? 1 : -1;
  int err = dx + dy;
  for (;;) {
    Set(x1, y1, c);
    if (x1 == x2 && y1 == y2) break;
    // Taken once before either update, so both tests judge the same error and a diagonal step can
    // move x and y together.
    int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x1 += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y1 += sy;
    }
  }
}

// A radius of zero or less leaves a single pixel. The extra (rx2 + ry2) / 4 widens the tips: with
// rx = 3 and ry = 1 the limit rises from 9 to 11, so the top row is three pixels wide instead of
// one. The long long squares keep the products from overflowing.
void Canvas::FillEllipse(int cx, int cy, int rx, int ry, std::uint8_t c) {
  if (rx <= 0 || ry <= 0) {
    Set(cx, cy, c);
    return;
  }
  long long rx2 = static_cast<long long>(rx) * rx;
  long long ry2 = static_cast<long long>(ry) * ry;
  for (int dy = -ry; dy <= ry; ++dy)
    for (int dx = -rx; dx <= rx; ++dx)
      if (dx * dx * ry2 + dy * dy * rx2 <= rx2 * ry2 + (rx2 + ry2) / 4) Set(cx + dx, cy + dy, c);
}

// xy holds x, y pairs and the last point joins the first by itself. Crossings are paired from left
// to right, so an area the outline covers twice is left open. paint is called only for pixels
// within the canvas.
void Canvas::ForPolygon(std::span<const int> xy, const std::function<void(int, int)>& paint) const {
  std::size_t n = xy.size() / 2;
  // Also guards the read of xy[1] below when the span is empty.
  if (n < 3) return;
  int minY = xy[1], maxY = xy[1];
  for (std::size_t i = 0; i < n; ++i) {
    minY = std::min(minY, xy[2 * i + 1]);
    maxY = std::max(maxY, xy[2 * i + 1]);
  }
  minY = std::max(minY, 0);
  maxY = std::min(maxY, height - 1);
  std::vector<int> xs;
  for (int y = minY; y <= maxY; ++y) {
    xs.clear();
    // Sample at the pixel centre row: 2y + 1 in half-pixel units.
    int sy = 2 * y + 1;
    for (std::size_t i = 0; i < n; ++i) {
      int ax = xy[2 * i], ay = xy[2 * i + 1];
      int bx = xy[(2 * i + 2) % (2 * n)], by = xy[(2 * i + 3) % (2 * n)];
      int ay2 = 2 * ay, by2 = 2 * by;
      // Doubled corner heights are even and sy is odd, so a row never passes exactly through a
      // corner, and a level edge is never crossed. That keeps the crossings in pairs and den away
      // from zero.
      if ((ay2 <= sy && by2 > sy) || (by2 <= sy && ay2 > sy)) {
        // x at sy, in half pixels, rounded down
        long long num = static_cast<long long>(sy - ay2) * (bx - ax) * 2;
        long long den = by2 - ay2;
        long long x2 = 2LL * ax + num / den;
        xs.push_back(static_cast<int>(x2));
      }
    }
    std::sort(xs.begin(), xs.end());
    for (std::size_t k = 0; k + 1 < xs.size(); k += 2) {
      // pixel x is inside when its centre 2x + 1 lies in [xs[k], xs[k+1])
      int xa = (xs[k]) / 2;
      int xb = (xs[k + 1] - 1) / 2;
      for (int x = std::max(xa, 0); x <= std::min(xb, width - 1); ++x) {
        int c2 = 2 * x + 1;
        // Needed because xb can be one too far: a right bound of 7 gives xb = 3, whose centre 7 is
        // already outside. A square from 0 to 4 has bounds 0 and 8 and fills columns 0 to 3.
        if (c2 >= xs[k] && c2 < xs[k + 1]) paint(x, y);
      }
    }
  }
}

void Canvas::FillPolygon(std::span<const int> xy, std::uint8_t c) {
  ForPolygon(xy, [&](int x, int y) { Set(x, y, c); });
}

// With skipZero, colour 0 in src counts as transparent and leaves what is already there.
void Canvas::Blit(const Canvas& src, int x, int y, bool skipZero) {
  for (int sy = 0; sy < src.height; ++sy)
    for (int sx = 0; sx < src.width; ++sx) {
      std::uint8_t c = src.pixels[static_cast<std::size_t>(sy) * src.width + sx];
      if (skipZero && c == 0) continue;
      Set(x + sx, y + sy, c);
    }
}

Canvas Canvas::Crop(int x, int y, int w, int h) const {
  Canvas out(w, h);
  for (int sy = 0; sy < h; ++sy)
    for (int sx = 0; sx < w; ++sx) out.Set(sx, sy, Get(x + sx, y + sy));
  return out;
}

// Reversed corners change nothing here, unlike in FillRect, which swaps them. Inside is tested
// first so that Get is asked only about pixels on the canvas.
void Canvas::Recolour(int x1, int y1, int x2, int y2, std::uint8_t from, std::uint8_t to) {
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x)
      if (Inside(x, y) && Get(x, y) == from) Set(x, y, to);
}

namespace {

// A 5 x 7 capital font; each glyph is seven rows of five characters.
struct Glyph {
  char ch;
  const char* rows[7];
};

// A new glyph needs seven strings of at least five characters, since ForTextPixels reads 35 cells
// without checking lengths.
constexpr Glyph kGlyphs[] = {
    {'A', {" ### ", "#   #", "#   #", "#####", "#   #", "#   #", "#   #"}},
    {'B', {"#### ", "#   #", "#   #", "#### ", "#   #", "#   #", "#### "}},
    {'C', {" ### ", "#   #", "#    ", "#    ", "#    ", "#   #", " ### "}},
    {'D', {"#### ", "#   #", "#   #", "#   #", "#   #", "#   #", "#### "}},
    {'E', {"#####", "#    ", "#    ", "#### ", "#    ", "#    ", "#####"}},
    {'F', {"#####", "#    ", "#    ", "#### ", "#    ", "#    ", "#    "}},
    {'G', {" ### ", "#   #", "#    ", "# ###", "#   #", "#   #", " ####"}},
    {'H', {"#   #", "#   #", "#   #", "#####", "#   #", "#   #", "#   #"}},
    {'I', {" ### ", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", " ### "}},
    {'J', {"  ###", "   # ", "   # ", "   # ", "   # ", "#  # ", " ##  "}},
    {'K', {"#   #", "#  # ", "# #  ", "##   ", "# #  ", "#  # ", "#   #"}},
    {'L', {"#    ", "#    ", "#    ", "#    ", "#    ", "#    ", "#####"}},
    {'M', {"#   #", "## ##", "# # #", "# # #", "#   #", "#   #", "#   #"}},
    {'N', {"#   #", "##  #", "# # #", "#  ##", "#   #", "#   #", "#   #"}},
    {'O', {" ### ", "#   #", "#   #", "#   #", "#   #", "#   #", " ### "}},
    {'P', {"#### ", "#   #", "#   #", "#### ", "#    ", "#    ", "#    "}},
    {'Q', {" ### ", "#   #", "#   #", "#   #", "# # #", "#  # ", " ## #"}},
    {'R', {"#### ", "#   #", "#   #", "#### ", "# #  ", "#  # ", "#   #"}},
    {'S', {" ####", "#    ", "#    ", " ### ", "    #", "    #", "#### "}},
    {'T', {"#####", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", "  #  "}},
    {'U', {"#   #", "#   #", "#   #", "#   #", "#   #", "#   #", " ### "}},
    {'V', {"#   #", "#   #", "#   #", "#   #", "#   #", " # # ", "  #  "}},
    {'W', {"#   #", "#   #", "#   #", "# # #", "# # #", "## ##", "#   #"}},
    {'X', {"#   #", "#   #", " # # ", "  #  ", " # # ", "#   #", "#   #"}},
    {'Y', {"#   #", "#   #", " # # ", "  #  ", "  #  ", "  #  ", "  #  "}},
    {'Z', {"#####", "    #", "   # ", "  #  ", " #   ", "#    ", "#####"}},
    {'0', {" ### ", "#   #", "#  ##", "# # #", "##  #", "#   #", " ### "}},
    {'1', {"  #  ", " ##  ", "  #  ", "  #  ", "  #  ", "  #  ", " ### "}},
    {'2', {" ### ", "#   #", "    #", "   # ", "  #  ", " #   ", "#####"}},
    {'3', {"#####", "   # ", "  #  ", "   # ", "    #", "#   #", " ### "}},
    {'4', {"   # ", "  ## ", " # # ", "#  # ", "#####", "   # ", "   # "}},
    {'5', {"#####", "#    ", "#### ", "    #", "    #", "#   #", " ### "}},
    {'6', {"  ## ", " #   ", "#    ", "#### ", "#   #", "#   #", " ### "}},
    {'7', {"#####", "    #", "   # ", "  #  ", " #   ", " #   ", " #   "}},
    {'8', {" ### ", "#   #", "#   #", " ### ", "#   #", "#   #", " ### "}},
    {'9', {" ### ", "#   #", "#   #", " ####", "    #", "   # ", " ##  "}},
    {'.', {"     ", "     ", "     ", "     ", "     ", " ##  ", " ##  "}},
    {',', {"     ", "     ", "     ", "     ", " ##  ", "  #  ", " #   "}},
    {':', {"     ", " ##  ", " ##  ", "     ", " ##  ", " ##  ", "     "}},
    {'!', {"  #  ", "  #  ", "  #  ", "  #  ", "  #  ", "     ", "  #  "}},
    {'?', {" ### ", "#   #", "    #", "   # ", "  #  ", "     ", "  #  "}},
    {'-', {"     ", "     ", "     ", "#####", "     ", "     ", "     "}},
    {'\'', {"  #  ", "  #  ", " #   ", "     ", "     ", "     ", "     "}},
    {'(', {"   # ", "  #  ", " #   ", " #   ", " #   ", "  #  ", "   # "}},
    {')', {" #   ", "  #  ", "   # ", "   # ", "   # ", "  #  ", " #   "}},
    {'/', {"     ", "    #", "   # ", "  #  ", " #   ", "#    ", "     "}},
    {'=', {"     ", "     ", "#####", "     ", "#####", "     ", "     "}},
    {'<', {"   # ", "  #  ", " #   ", "#    ", " #   ", "  #  ", "   # "}},
    {'>', {" #   ", "  #  ", "   # ", "    #", "   # ", "  #  ", " #   "}},
};

// Small letters use the capitals' shapes. Characters without a glyph, the space among them, give
// nullptr, which the caller must test.
const Glyph* FindGlyph(char ch) {
  if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
  for (const Glyph& g : kGlyphs)
    if (g.ch == ch) return &g;
  return nullptr;
}

}  // namespace

void ForTextPixels(std::string_view text, const std::function<void(int, int)>& plot) {
  int x = 0;
  for (char ch : text) {
    if (const Glyph* g = FindGlyph(ch)) {
      for (int row = 0; row < 7; ++row)
        for (int col = 0; col < 5; ++col)
          if (g->rows[row][col] == '#') plot(x + col, row);
    }
    // Advances even without a glyph, which is how a space makes its gap: five columns and one
    // between letters.
    x += 6;
  }
}

// The gap after the last letter is not counted: two letters at scale 2 take (2 x 6 - 1) x 2 = 22
// pixels.
int TextWidth(std::string_view text, int scale) {
  return text.empty() ? 0 : (static_cast<int>(text.size()) * 6 - 1) * scale;
}

// Each font pixel becomes a square of scale by scale, and the - 1 is there because FillRect
// includes its far corner: at x = 10 and scale 3, column 1 covers 13 to 15. scale must be at least
// 1, as FillRect would swap the reversed corners of a smaller one and still paint.
int DrawText(Canvas& canvas, int x, int y, std::string_view text, std::uint8_t colour, int scale) {
  ForTextPixels(text, [&](int px, int py) {
    canvas.FillRect(x + px * scale, y + py * scale, x + px * scale + scale - 1,
                    y + py * scale + scale - 1, colour);
  });
  return TextWidth(text, scale);
}

}  // namespace gubbos::forge
