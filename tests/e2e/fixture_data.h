// Tiny data directories made in the test itself: pictures whose every byte the test knows,
// short samples and a one-pattern tune, in the game's own formats.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "sound/effects.h"
#include "sound/scramble_keys.h"

namespace gubbos::e2e {

using Bytes = std::vector<std::uint8_t>;

inline void WriteFile(const std::filesystem::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

// A 320 x 200 GRF picture with palette, raw rows, pixel (x, y) = colour(x, y).
inline Bytes MakeGrf(const std::function<std::uint8_t(int, int)>& colour,
                     const std::function<std::uint8_t(int)>& paletteByte) {
  Bytes f{'B', 'V', '2', 320 & 0xFF, 320 >> 8, 200, 0, 0xFF};
  for (int i = 0; i < 768; ++i) f.push_back(paletteByte(i));
  for (int y = 0; y < 200; ++y) {
    f.push_back(0);  // any type byte but "P": a raw row
    for (int x = 0; x < 320; ++x) f.push_back(colour(x, y));
  }
  return f;
}

// Sheet pixels: a pattern that differs from cell to cell and is never 0.
inline std::uint8_t SheetColour(int x, int y) {
  return static_cast<std::uint8_t>((x * 7 + y * 13) % 250 + 1);
}
inline std::uint8_t SheetPalette(int i) { return static_cast<std::uint8_t>((i * 5) % 64); }
// Title pixels: 200 everywhere but 201 where the scroller takes its background from.
inline constexpr std::uint8_t kTitleColour = 200;
inline constexpr std::uint8_t kStripColour = 201;
inline std::uint8_t TitleColour(int x, int y) {
  return x == 40 && y == 170 ? kStripColour : kTitleColour;
}
inline std::uint8_t TitlePalette(int i) { return static_cast<std::uint8_t>((i * 3 + 1) % 64); }

inline Bytes Scramble(Bytes bytes, const std::uint8_t* key, std::size_t& k) {
  const std::size_t n = key[0];
  for (auto& b : bytes) {
    b ^= key[k];
    k = k == n ? 1 : k + 1;
  }
  return bytes;
}

// One pattern of empty cells and no instruments: a tune of silence.
inline Bytes MakeMusic() {
  Bytes f;
  const std::string id = "Flumox music file";
  f.insert(f.end(), id.begin(), id.end());
  f.push_back(0x1A);
  f.push_back(4);  // title length
  std::size_t k = 1;
  Bytes title(20, 0);
  title[0] = 'T', title[1] = 'E', title[2] = 'S', title[3] = 'T';
  title = Scramble(title, sound::MusicKey.data(), k);
  f.insert(f.end(), title.begin(), title.end());
  f.push_back(40);  // tempo
  f.push_back(1);   // patterns
  f.push_back(64);  // master volume
  for (int i = 0; i < 31; ++i) {
    Bytes header(21, 0);
    header[12] = 0x40, header[13] = 0x1F;  // 8000
    header[14] = 64;
    header[15] = 0xFF, header[16] = 0xFF;  // no loop
    f.insert(f.end(), header.begin(), header.end());
  }
  Bytes order(128, 255);
  order[0] = 0;
  f.insert(f.end(), order.begin(), order.end());
  k = 1;
  Bytes pattern = Scramble(Bytes(1024, 0), sound::MusicKey.data(), k);
  f.insert(f.end(), pattern.begin(), pattern.end());
  return f;
}

struct FixtureOptions {
  bool sheet = true;
  bool title = true;
  bool music = true;
};

// Sample n holds 100 + n bytes of silence.
inline void MakeFixtureData(const std::filesystem::path& dir, FixtureOptions options = {}) {
  std::filesystem::create_directories(dir);
  if (options.sheet) WriteFile(dir / "gubbos.grf", MakeGrf(SheetColour, SheetPalette));
  if (options.title) WriteFile(dir / "gubblogo.grf", MakeGrf(TitleColour, TitlePalette));
  for (std::size_t n = 1; n <= sound::SampleFiles.size(); ++n) {
    std::size_t k = 1;
    WriteFile(dir / std::string(sound::SampleFiles[n - 1]),
              Scramble(Bytes(100 + n, 128), sound::SampleKey.data(), k));
  }
  if (options.music) WriteFile(dir / "have_fun.fmf", MakeMusic());
}

}  // namespace gubbos::e2e
