// An indexed-colour raster with the few drawing operations the artwork needs.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string_view>
#include <vector>

namespace gubbos::forge {

// Deterministic integer hash noise: the same picture on every run and every machine.
std::uint32_t Hash(int x, int y, std::uint32_t seed);
// 0..255.
int Noise8(int x, int y, std::uint32_t seed);
// Smooth value noise, 0..255, cell size in pixels.
int SmoothNoise(int x, int y, int cell, std::uint32_t seed);

// 4 x 4 ordered dither threshold, 0..15.
int Bayer4(int x, int y);

struct Canvas {
  Canvas(int w, int h, std::uint8_t fill = 0);

  int width;
  int height;
  std::vector<std::uint8_t> pixels;

  bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
  std::uint8_t Get(int x, int y) const {
    return Inside(x, y) ? pixels[static_cast<std::size_t>(y) * width + x] : 0;
  }
  void Set(int x, int y, std::uint8_t c) {
    if (Inside(x, y)) pixels[static_cast<std::size_t>(y) * width + x] = c;
  }
  void FillRect(int x1, int y1, int x2, int y2, std::uint8_t c);  // corners included
  void FrameRect(int x1, int y1, int x2, int y2, std::uint8_t c);
  void HLine(int x1, int x2, int y, std::uint8_t c) { FillRect(x1, y, x2, y, c); }
  void VLine(int x, int y1, int y2, std::uint8_t c) { FillRect(x, y1, x, y2, c); }
  void Line(int x1, int y1, int x2, int y2, std::uint8_t c);
  void FillEllipse(int cx, int cy, int rx, int ry, std::uint8_t c);
  void FillCircle(int cx, int cy, int r, std::uint8_t c) { FillEllipse(cx, cy, r, r, c); }
  // Even-odd scanline fill of a polygon given as x0, y0, x1, y1, ...
  void FillPolygon(std::span<const int> xy, std::uint8_t c);
  // Calls paint(x, y) for every pixel inside the polygon.
  void ForPolygon(std::span<const int> xy, const std::function<void(int, int)>& paint) const;
  // Copies src (colour 0 transparent when skipZero) with its top-left at (x, y).
  void Blit(const Canvas& src, int x, int y, bool skipZero);
  // A sub-rectangle as a new canvas.
  Canvas Crop(int x, int y, int w, int h) const;
  // Replaces colour from by to inside a rectangle.
  void Recolour(int x1, int y1, int x2, int y2, std::uint8_t from, std::uint8_t to);
};

// Text in a small pixel font (about 6 x 8 per character at scale 1).
// Returns the width drawn.
int DrawText(Canvas& canvas, int x, int y, std::string_view text, std::uint8_t colour,
             int scale = 1);
int TextWidth(std::string_view text, int scale = 1);
// Calls plot(x, y) for each pixel of the text at scale 1.
void ForTextPixels(std::string_view text, const std::function<void(int, int)>& plot);

}  // namespace gubbos::forge
