// The forge's output files, read back for the tests.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "gameplay/level_table.h"
#include "gameplay/resources.h"
#include "grf_codec.h"
#include "level_setup.h"

namespace gubbos::forge::testing {

// Binary mode keeps the bytes as they are on every platform. A file that cannot be opened gives an
// empty vector and no error.
inline std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& path) {
  std::ifstream f(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

inline DecodedGrf Picture(const std::string& name) {
  DecodedGrf image;
  DecodeGrfPlain(ReadBytes(std::filesystem::path(GUBBOS_DATA_DIR) / name), image);
  return image;
}

// Levels 1 to 9 have two pictures each and level 10 has one, so with the sheet and the logo the
// list has 2 + 18 + 1 = 21 names.
inline std::vector<std::string> AllPictureFiles() {
  std::vector<std::string> names = {"gubbos.grf", "gubblogo.grf"};
  for (int level = 1; level <= 10; ++level)
    for (int h = 0; h < (level == 10 ? 1 : 2); ++h)
      names.emplace_back(gameplay::Level(level).PictureFiles[static_cast<std::size_t>(h)]);
  return names;
}

// The four hatch frames, cut from the sheet as the game cuts them.
inline std::array<std::vector<std::uint8_t>, 4> HatchFrames() {
  DecodedGrf sheet = Picture("gubbos.grf");
  std::array<std::vector<std::uint8_t>, 4> frames;
  for (std::size_t k = 0; k < 4; ++k) {
    const gameplay::SheetPlace at = gameplay::HatchFramePlaces[k];
    // Pixels are added row by row, so pixel (x, y) of a frame is at y * kHatchWidth + x.
    for (int y = 0; y < gameplay::kHatchHeight; ++y)
      for (int x = 0; x < gameplay::kHatchWidth; ++x)
        frames[k].push_back(sheet.pixels[static_cast<std::size_t>(at.Y + y) * 320 + at.X + x]);
  }
  return frames;
}

// The 640 x 150 world as the play loop builds it from the level's pictures.
inline std::vector<std::uint8_t> LevelWorld(int level) {
  // Starts as colour 0, which stays wherever no picture is laid.
  std::vector<std::uint8_t> world(640 * 150, 0);
  const auto& files = gameplay::Level(level).PictureFiles;
  for (int h = 0; h < (level == 10 ? 1 : 2); ++h) {
    DecodedGrf p = Picture(std::string(files[static_cast<std::size_t>(h)]));
    // Two pictures fill columns 0 to 319 and 320 to 639. The single one of level 10 stands in the
    // middle, columns 160 to 479, with 160 empty columns on each side.
    int x0 = level == 10 ? 160 : 320 * h;
    for (int y = 0; y < 150; ++y)
      for (int x = 0; x < 320; ++x)
        world[static_cast<std::size_t>(y) * 640 + x0 + x] =
            p.pixels[static_cast<std::size_t>(y) * 320 + x];
  }
  return world;
}

// Empty space and the colours from 224 up let things through; 1 to 223 are solid.
inline bool Passable(std::uint8_t c) { return c == 0 || c >= 224; }

}  // namespace gubbos::forge::testing
