// The GRF picture format: header "BV", version, size, an optional palette, then one record per
// row, raw or run-length packed. Header-only so the tests can use it too.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace gubbos::forge {

using Palette = std::array<std::uint8_t, 768>;

// Opens a row record. The decoder takes every other tag value as raw, so kRawRow is merely the
// value the encoder writes.
inline constexpr std::uint8_t kPackedRow = 'P';
inline constexpr std::uint8_t kRawRow = 0;

// Writes version "2" with a palette; each row is packed when that is smaller than raw.
inline std::vector<std::uint8_t> EncodeGrf(int width, int height,
                                           std::span<const std::uint8_t> pixels,
                                           const Palette& palette) {
  // Sizes are stored low byte first in 16 bits, so neither may exceed 65535: a width of 320
  // becomes 0x40, 0x01. pixels must hold at least width * height bytes, row after row.
  std::vector<std::uint8_t> out = {'B',
                                   'V',
                                   '2',
                                   static_cast<std::uint8_t>(width & 0xFF),
                                   static_cast<std::uint8_t>(width >> 8),
                                   static_cast<std::uint8_t>(height & 0xFF),
                                   static_cast<std::uint8_t>(height >> 8),
                                   0xFF};
  out.insert(out.end(), palette.begin(), palette.end());
  std::vector<std::uint8_t> packed;
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* row = pixels.data() + static_cast<std::size_t>(y) * width;
    packed.assign(1, kPackedRow);
    for (int x = 0; x < width;) {
      int n = 1;
      while (x + n < width && row[x + n] == row[x] && n < 0xFFFF) ++n;
      // A run takes three bytes: colour, then count, low byte first. 300 equal pixels give the
      // colour, 0x2C, 0x01.
      packed.push_back(row[x]);
      packed.push_back(static_cast<std::uint8_t>(n & 0xFF));
      packed.push_back(static_cast<std::uint8_t>(n >> 8));
      x += n;
    }
    // A tie goes to raw, so a record never exceeds width + 1 bytes. At width 320, 106 runs take
    // 319 bytes and are packed; 107 would take 322 and are stored raw.
    if (packed.size() < static_cast<std::size_t>(width) + 1) {
      out.insert(out.end(), packed.begin(), packed.end());
    } else {
      out.push_back(kRawRow);
      out.insert(out.end(), row, row + width);
    }
  }
  return out;
}

// A plain decoder into a width x height raster; false on a malformed or truncated file.
struct DecodedGrf {
  int width = 0;
  int height = 0;
  bool hasPalette = false;
  Palette palette{};
  std::vector<std::uint8_t> pixels;
};

// Fills image as it goes, so after a false return it may hold a size and some rows; use it only on
// true.
inline bool DecodeGrfPlain(std::span<const std::uint8_t> bytes, DecodedGrf& image) {
  if (bytes.size() < 8 || bytes[0] != 'B' || bytes[1] != 'V') return false;
  if (bytes[2] != '1' && bytes[2] != '2') return false;
  if (bytes[7] != 0x0F && bytes[7] != 0xFF) return false;
  image.width = bytes[3] | (bytes[4] << 8);
  image.height = bytes[5] | (bytes[6] << 8);
  std::size_t pos = 8;
  // Without a palette the rows start straight after the eight header bytes, and image.palette is
  // left as it was.
  image.hasPalette = bytes[2] == '2' && bytes[7] == 0xFF;
  if (image.hasPalette) {
    if (bytes.size() < pos + 768) return false;
    std::copy_n(bytes.begin() + 8, 768, image.palette.begin());
    pos += 768;
  }
  image.pixels.assign(static_cast<std::size_t>(image.width) * image.height, 0);
  for (int y = 0; y < image.height; ++y) {
    if (pos >= bytes.size()) return false;
    std::uint8_t* row = image.pixels.data() + static_cast<std::size_t>(y) * image.width;
    if (bytes[pos++] == kPackedRow) {
      int x = 0;
      while (x < image.width) {
        if (pos + 3 > bytes.size()) return false;
        int n = bytes[pos + 1] | (bytes[pos + 2] << 8);
        // A run reaching past the row's end is clipped here, and x then ends the loop. A zero
        // count paints nothing but still uses up three bytes, so the loop cannot spin forever.
        std::fill_n(row + x, std::min(n, image.width - x), bytes[pos]);
        x += n;
        pos += 3;
      }
    } else {
      if (pos + image.width > bytes.size()) return false;
      std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(pos), image.width, row);
      pos += image.width;
    }
  }
  // Bytes left over after the last row also make the file malformed.
  return pos == bytes.size();
}

}  // namespace gubbos::forge
