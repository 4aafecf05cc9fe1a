// Sharp scaling of the 320 x 200 picture to any 4:3 size: a whole-number prescale by
// repetition, then a linear scale to the size wanted. Every source pixel shows the same
// width and height; only the output pixels that straddle a boundary between two of them
// blend. The software path computes it here; the OpenGL path gets the same from a
// prescaled target texture drawn with linear filtering.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace gubbos::platform::sdl {

// The whole-number factor an axis of source pixels is repeated by before the linear step.
int SharpPrescale(int source, int output);

// What one output pixel of an axis samples: source pixels first and second, and how much
// of second (0..256).
struct SharpTap {
  std::uint16_t first = 0, second = 0;
  std::uint16_t weight = 0;
  bool pure() const { return weight == 0 || first == second; }
};
std::vector<SharpTap> SharpTaps(int source, int output);

// Blends two 32-bit pixels of four 8-bit lanes, whatever their order: weight 0..256 of b.
inline std::uint32_t BlendPixels(std::uint32_t a, std::uint32_t b, std::uint32_t weight) {
  const std::uint32_t keep = 256 - weight;
  const std::uint32_t rb =
      (((a & 0x00FF00FFu) * keep + (b & 0x00FF00FFu) * weight) >> 8) & 0x00FF00FFu;
  const std::uint32_t ag =
      (((a >> 8) & 0x00FF00FFu) * keep + ((b >> 8) & 0x00FF00FFu) * weight) & 0xFF00FF00u;
  return rb | ag;
}

// Scales the indexed picture into a view of width x height 32-bit pixels. Each source row
// is converted once and kept; output rows repeat or blend the kept rows.
class SharpScaler {
 public:
  static constexpr int kSourceWidth = 320;
  static constexpr int kSourceHeight = 200;

  void resize(int width, int height);
  int width() const { return width_; }
  int height() const { return height_; }

  // Converts source row y through the colours (one 32-bit pixel per index).
  void convertRow(int y, std::span<const std::uint8_t> source,
                  std::span<const std::uint32_t, 256> colours);
  // The output rows [first, last] that show any of source rows [from, to].
  void outputRowsOf(int from, int to, int& first, int& last) const;
  // Writes output rows [first, last] into pixels, a 32-bit picture of the view's size whose
  // rows are pitch bytes apart.
  void writeRows(int first, int last, std::uint8_t* pixels, int pitch) const;

 private:
  int width_ = 0, height_ = 0;
  std::vector<SharpTap> columns_, rows_;
  std::vector<std::uint32_t> converted_;  // kSourceHeight rows of width_
};

}  // namespace gubbos::platform::sdl
