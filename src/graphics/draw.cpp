/*
 * Draws points, lines, boxes and text on the screen and copies blocks out of a raster. Colour and
 * clip window come from the shared Display, so they must be set before a drawing call. Pixels,
 * frames, sloping lines and glyphs go through Plot, while filled boxes go through HLine, which
 * clips a whole row at once. GrabBlock reads from DrawTarget, whereas the drawing methods write to
 * Screen(), and the two may differ.
 */
#include "graphics/draw.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <utility>

namespace gubbos::graphics {

namespace {

constexpr int kWidth = platform::kScreenWidth;
constexpr int kHeight = platform::kScreenHeight;
constexpr double kMaxLineLength = 131072.0;

}  // namespace

Draw::Draw(Display& d) : display(d) {}

// Packs the block row after row with no gaps. An empty size or a buffer that is too small leaves
// the buffer untouched; the size test comes first because a negative width would turn into a huge
// unsigned one.
void Draw::GrabBlock(std::int16_t x, std::int16_t y, std::int16_t w, std::int16_t h,
                     std::span<std::uint8_t> buffer) {
  if (w <= 0 || h <= 0) return;
  const std::size_t width = static_cast<std::size_t>(w);
  if (buffer.size() < width * static_cast<std::size_t>(h)) return;
  const std::uint8_t* source = display.DrawTarget;
  // A block wholly inside is copied by rows. With a width of 19, x = 301 still qualifies, since
  // 301 + 19 = 320.
  if (x >= 0 && y >= 0 && x + w <= kWidth && y + h <= kHeight) {
    for (int j = 0; j < h; ++j) {
      std::memcpy(&buffer[static_cast<std::size_t>(j) * width], source + (y + j) * kWidth + x,
                  width);
    }
    return;
  }
  // The callers cut inside the picture; a block reaching past it keeps its outside bytes
  // rather than reading beyond the raster.
  for (int j = 0; j < h; ++j) {
    const int sy = y + j;
    if (sy < 0 || sy >= kHeight) continue;
    for (int i = 0; i < w; ++i) {
      const int sx = x + i;
      if (sx < 0 || sx >= kWidth) continue;
      buffer[static_cast<std::size_t>(j) * width + static_cast<std::size_t>(i)] =
          source[sy * kWidth + sx];
    }
  }
}

void Draw::SetColour(std::uint8_t colour) { display.DrawColour = colour; }

void Draw::Plot(int x, int y, std::uint8_t colour) {
  // The clip edges are inclusive: a ClipRight of 319 still draws column 319.
  if (x < display.ClipLeft || x > display.ClipRight || y < display.ClipTop ||
      y > display.ClipBottom) {
    return;
  }
  // The clip window never reaches past the screen, but a bad one must not write outside it.
  if (x < 0 || x >= kWidth || y < 0 || y >= kHeight) return;
  display.Screen()[y * kWidth + x] = colour;
}

void Draw::PutPixel(std::int16_t x, std::int16_t y, std::uint8_t colour) { Plot(x, y, colour); }

// Accepts the ends in either order and includes both. From 310 to 400 with the full window,
// columns 310 to 319 are set, 10 bytes.
void Draw::HLine(std::int16_t x1, std::int16_t y, std::int16_t x2) {
  if (y < display.ClipTop || y > display.ClipBottom || y < 0 || y >= kHeight) return;
  int left = x1;
  int right = x2;
  if (left > right) std::swap(left, right);
  left = std::max<int>({left, display.ClipLeft, 0});
  right = std::min<int>({right, display.ClipRight, kWidth - 1});
  // A span wholly outside the window ends up reversed here; its negative length would become a
  // huge memset count.
  if (left > right) return;
  std::memset(display.Screen() + y * kWidth + left, display.DrawColour,
              static_cast<std::size_t>(right - left + 1));
}

void Draw::FillBox(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2) {
  int top = y1;
  int bottom = y2;
  if (top > bottom) std::swap(top, bottom);
  // Rows outside the clip window draw nothing, so only the visible ones are visited.
  top = std::max<int>(top, display.ClipTop);
  bottom = std::min<int>(bottom, display.ClipBottom);
  for (int y = top; y <= bottom; ++y) HLine(x1, static_cast<std::int16_t>(y), x2);
}

// The corners must come in ascending order, as there is no swap here: with x1 greater than x2 the
// top and bottom rows are not drawn. The sides start one row in because the rows already cover the
// corners.
void Draw::FrameBox(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2) {
  const std::uint8_t colour = display.DrawColour;
  for (int x = x1; x <= x2; ++x) {
    Plot(x, y1, colour);
    Plot(x, y2, colour);
  }
  for (int y = y1 + 1; y <= y2 - 1; ++y) {
    Plot(x1, y, colour);
    Plot(x2, y, colour);
  }
}

void Draw::ClearWindow() {
  // FillBox takes its colour from the shared state, so the caller's colour has to be put back
  // afterwards.
  const std::uint8_t saved = display.DrawColour;
  display.DrawColour = 0;
  FillBox(display.ClipLeft, display.ClipTop, display.ClipRight, display.ClipBottom);
  display.DrawColour = saved;
}

void Draw::DrawLine(double x1, double y1, double x2, double y2) {
  if (!std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(x2) || !std::isfinite(y2)) {
    return;
  }
  const double dx = x2 - x1;
  const double dy = y2 - y1;
  const double n = std::fabs(dx) >= std::fabs(dy) ? std::fabs(dx) : std::fabs(dy);
  // Ends within 16-bit coordinates need at most 65536 steps; a line far longer than any the
  // game can ask for is not drawn rather than walked for ever.
  if (n > kMaxLineLength) return;
  // One step more than the longer extent keeps each move under a pixel, so the line has no gaps,
  // and a zero-length line does not divide by zero. From (0, 0) to (10, 5) there are 11 steps of
  // about 0.91 and 0.45.
  const double steps = n + 1.0;
  const double sx = dx / steps;
  const double sy = dy / steps;
  const std::uint8_t colour = display.DrawColour;
  // std::round rounds halves away from zero.
  auto plot = [&](double x, double y) {
    const double rx = std::round(x);
    const double ry = std::round(y);
    // Tested while still floating point, so the casts below stay within the range of int. Plot
    // does the exact clipping.
    if (rx < -1.0 || rx > kWidth || ry < -1.0 || ry > kHeight) return;
    Plot(static_cast<int>(rx), static_cast<int>(ry), colour);
  };
  plot(x1, y1);
  const auto count = static_cast<long long>(std::round(steps));
  for (long long k = 0; k < count; ++k) {
    x1 += sx;
    y1 += sy;
    plot(x1, y1);
  }
}

// Each font byte is a row and each bit a column, so OR-ing the eight rows marks the columns with
// ink. Ink in five columns gives 5 + 2 = 7. The space has its own width because a blank glyph
// would advance by just 2.
int GlyphAdvance(const Font& font, std::uint8_t ch) {
  if (ch == ' ') return 6;
  std::uint8_t columns = 0;
  for (int k = 0; k < 8; ++k) columns |= font[static_cast<std::size_t>(ch) * 8 + k];
  return std::popcount(columns) + 2;
}

// Bit 0 is the leftmost column. A null background leaves the unset pixels alone; being a pointer,
// it still allows colour 0 as a background.
int Draw::DrawGlyph(int x, int y, std::uint8_t ch, const std::uint8_t* background) {
  const std::uint8_t* glyph = &ActiveFont[static_cast<std::size_t>(ch) * 8];
  const std::uint8_t colour = display.DrawColour;
  for (int j = 0; j < 8; ++j) {
    for (int k = 0; k < 8; ++k) {
      if (glyph[k] & (1u << j)) {
        Plot(x + j, y + k, colour);
      } else if (background) {
        Plot(x + j, y + k, *background);
      }
    }
  }
  return GlyphAdvance(ActiveFont, ch);
}

void Draw::DrawText(std::int16_t x, std::int16_t y, std::string_view text) {
  int px = x;
  // The cast keeps character codes above 127 from becoming negative font indexes where char is
  // signed.
  for (char c : text) px += DrawGlyph(px, y, static_cast<std::uint8_t>(c), nullptr);
}

void Draw::DrawTextOpaque(std::int16_t x, std::int16_t y, std::string_view text,
                          std::uint8_t background) {
  int px = x;
  for (char c : text) px += DrawGlyph(px, y, static_cast<std::uint8_t>(c), &background);
}

// Adds up the same advances that DrawText moves by, including the two columns after the last
// glyph; empty text gives 0.
int Draw::TextWidth(std::string_view text) const {
  int width = 0;
  for (char c : text) width += GlyphAdvance(ActiveFont, static_cast<std::uint8_t>(c));
  return width;
}

}  // namespace gubbos::graphics
