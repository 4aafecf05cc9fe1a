/*
 * Works out, for each output pixel of an axis, which source pixels it shows, then applies that in
 * two passes. resize() builds the tables for both axes, convertRow() turns indices into colours
 * and scales across, and writeRows() scales down the view from those kept rows. A size change
 * clears the kept rows, so all must be converted again before writing.
 */
#include "platform/sdl/sharp_scale.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace gubbos::platform::sdl {

int SharpPrescale(int source, int output) {
  if (source <= 0) return 1;
  return std::max(1, output / source);
}

// With source 2 and output 5, the prescale is 2 and there are 4 texels. Output pixel 2 falls at
// 2.5 * 4 / 5 - 0.5 = 1.5, between texels 1 and 2, so it blends source pixels 0 and 1 with weight
// 128.
std::vector<SharpTap> SharpTaps(int source, int output) {
  std::vector<SharpTap> taps(static_cast<std::size_t>(std::max(output, 0)));
  if (source <= 0 || output <= 0) return taps;
  const int prescale = SharpPrescale(source, output);
  const int texels = source * prescale;
  for (int i = 0; i < output; ++i) {
    // Where a linear sample of the prescaled texture falls for this pixel's centre, as a
    // texture unit samples it: between the two texel centres around it, clamped at the edges.
    const double at = (i + 0.5) * texels / output - 0.5;
    int left = static_cast<int>(std::floor(at));
    double fraction = at - left;
    if (left < 0) {
      left = 0;
      fraction = 0;
    }
    const int right = std::min(left + 1, texels - 1);
    SharpTap& tap = taps[static_cast<std::size_t>(i)];
    tap.first = static_cast<std::uint16_t>(std::min(left, texels - 1) / prescale);
    tap.second = static_cast<std::uint16_t>(right / prescale);
    // Two texels repeated from the same source pixel need no blend.
    tap.weight =
        tap.first == tap.second ? 0 : static_cast<std::uint16_t>(std::lround(fraction * 256.0));
    // A fraction that rounds up to the whole is all second, so it becomes a plain copy.
    if (tap.weight == 256) {
      tap.first = tap.second;
      tap.weight = 0;
    }
  }
  return taps;
}

void SharpScaler::resize(int width, int height) {
  // An unchanged size keeps the converted rows.
  if (width == width_ && height == height_) return;
  width_ = std::max(width, 0);
  height_ = std::max(height, 0);
  columns_ = SharpTaps(kSourceWidth, width_);
  rows_ = SharpTaps(kSourceHeight, height_);
  converted_.assign(static_cast<std::size_t>(width_) * kSourceHeight, 0);
}

void SharpScaler::convertRow(int y, std::span<const std::uint8_t> source,
                             std::span<const std::uint32_t, 256> colours) {
  // A row out of range or too short is ignored.
  if (y < 0 || y >= kSourceHeight || source.size() < kSourceWidth) return;
  std::uint32_t* out = converted_.data() + static_cast<std::size_t>(y) * width_;
  for (const SharpTap& tap : columns_) {
    const std::uint32_t a = colours[source[tap.first]];
    *out++ = tap.pure() ? a : BlendPixels(a, colours[source[tap.second]], tap.weight);
  }
}

void SharpScaler::outputRowsOf(int from, int to, int& first, int& last) const {
  // If no row matches, last stays below first, which callers read as empty.
  first = height_;
  last = -1;
  for (int i = 0; i < height_; ++i) {
    const SharpTap& tap = rows_[static_cast<std::size_t>(i)];
    const bool shows = (tap.first >= from && tap.first <= to) ||
                       (!tap.pure() && tap.second >= from && tap.second <= to);
    if (!shows) continue;
    first = std::min(first, i);
    last = i;
  }
}

void SharpScaler::writeRows(int first, int last, std::uint8_t* pixels, int pitch) const {
  first = std::max(first, 0);
  last = std::min(last, height_ - 1);
  const std::size_t bytes = static_cast<std::size_t>(width_) * 4;
  for (int i = first; i <= last; ++i) {
    const SharpTap& tap = rows_[static_cast<std::size_t>(i)];
    auto* out = reinterpret_cast<std::uint32_t*>(pixels + static_cast<std::ptrdiff_t>(i) * pitch);
    const std::uint32_t* a = converted_.data() + static_cast<std::size_t>(tap.first) * width_;
    if (tap.pure()) {
      // Columns were blended in convertRow(), so an unblended row is a straight copy.
      std::memcpy(out, a, bytes);
      continue;
    }
    const std::uint32_t* b = converted_.data() + static_cast<std::size_t>(tap.second) * width_;
    for (int x = 0; x < width_; ++x) out[x] = BlendPixels(a[x], b[x], tap.weight);
  }
}

}  // namespace gubbos::platform::sdl
