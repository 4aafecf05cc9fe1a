// The pictures the forge writes: readable by the game, palettes that agree, texts that read,
// and levels whose hatch, spawn and computer places work.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "forge/forge_data.h"
#include "gameplay/play_loop.h"
#include "graphics/image.h"
#include "palette.h"
#include "platform/headless/headless_machine.h"
#include "support/scratch_dir.h"

namespace gubbos::forge::testing {
namespace {

TEST(ForgePictures, EveryFileReadsBackThroughTheGameReaderWithItsPalette) {
  platform::HeadlessMachine machine;
  for (const std::string& name : AllPictureFiles()) {
    SCOPED_TRACE(name);
    std::vector<std::uint8_t> bytes = ReadBytes(std::filesystem::path(GUBBOS_DATA_DIR) / name);
    ASSERT_GT(bytes.size(), 776u);
    EXPECT_EQ(bytes[2], '2');
    EXPECT_EQ(bytes[7], 0xFF);
    DecodedGrf plain;
    ASSERT_TRUE(DecodeGrfPlain(bytes, plain));
    EXPECT_EQ(plain.width, 320);
    EXPECT_EQ(plain.height, 200);
    graphics::MemoryFile file(bytes);
    std::vector<std::uint8_t> target(64000, 0xAB);
    graphics::Palette palette{};
    ASSERT_TRUE(graphics::DecodeGrf(machine, file, 0, 0, target.data(), palette));
    EXPECT_EQ(target, plain.pixels);
    EXPECT_TRUE(std::equal(palette.begin(), palette.end(), plain.palette.begin()));
    // a row is packed only where that is smaller than raw
    EXPECT_LT(bytes.size(), 776u + 200u * 321u);
  }
}

TEST(ForgePictures, SheetSeparatorLinesAreUntouched) {
  DecodedGrf sheet = Picture("gubbos.grf");
  auto at = [&](int x, int y) { return sheet.pixels[static_cast<std::size_t>(y) * 320 + x]; };
  for (int y : {0, 20, 40, 70, 110})
    for (int x = 0; x < 320; ++x) EXPECT_EQ(at(x, y), 8) << x << "," << y;
  for (int y = 0; y <= 40; ++y)
    for (int x = 0; x < 320; x += 20) EXPECT_EQ(at(x, y), 8) << x << "," << y;
  for (int y = 40; y <= 70; ++y)
    for (int x = 0; x < 320; x += 40) EXPECT_EQ(at(x, y), 8) << x << "," << y;
  for (int y = 70; y <= 110; ++y)
    for (int x = 0; x < 320; x += 50) EXPECT_EQ(at(x, y), 8) << x << "," << y;
}

TEST(ForgePictures, SpritesAndPanelUseOnlyTheSharedColours) {
  DecodedGrf sheet = Picture("gubbos.grf");
  for (std::size_t i = 0; i < sheet.pixels.size(); ++i)
    ASSERT_LT(sheet.pixels[i], kSharedColours) << i % 320 << "," << i / 320;
  auto at = [&](int x, int y) { return sheet.pixels[static_cast<std::size_t>(y) * 320 + x]; };
  // the bevels the panel code reads, and raised buttons
  EXPECT_EQ(at(0, 150), colour::kPanelLight);
  EXPECT_EQ(at(319, 199), colour::kPanelDark);
  for (int x1 : {8, 33, 58, 83, 144}) {
    int x2 = x1 == 144 ? 193 : x1 + 20;
    EXPECT_EQ(at(x1, 156), colour::kPanelLight);
    EXPECT_EQ(at(x1, 170), colour::kPanelLight);
    EXPECT_EQ(at(x2, 178), colour::kPanelDark);
    EXPECT_EQ(at(x2, 170), colour::kPanelDark);
  }
  // the strip behind the counts is dark
  for (int x : {145, 175, 186, 187, 210, 238}) EXPECT_EQ(at(x, 190), 0) << x;
}

TEST(ForgePictures, EveryPaletteAgreesOnTheSharedEntries) {
  DecodedGrf sheet = Picture("gubbos.grf");
  for (const std::string& name : AllPictureFiles()) {
    DecodedGrf p = Picture(name);
    EXPECT_TRUE(std::equal(p.palette.begin(), p.palette.begin() + 3 * kSharedColours,
                           sheet.palette.begin()))
        << name;
  }
  // and the two halves of a level share one palette
  for (int level = 1; level <= 9; ++level) {
    const auto& files = gameplay::Level(level).PictureFiles;
    EXPECT_EQ(Picture(std::string(files[0])).palette, Picture(std::string(files[1])).palette)
        << level;
  }
}

TEST(ForgePictures, ScreenTextsHaveContrast) {
  const Palette game = Picture("gubbos.grf").palette;
  const Rgb darkBlue{0, 0, 12};  // the level intro screen
  struct Pair {
    const char* where;
    Rgb text, background;
  };
  auto e = [&](int i) { return GetEntry(game, i); };
  const Pair pairs[] = {
      {"code screen 10 on 0", e(10), e(0)},
      {"result frame and text 9 on 0", e(9), e(0)},
      {"final screen 10 on 0", e(10), e(0)},
      {"killed screen red 4 on 0", {63, 0, 0}, e(0)},
      {"intro LEVEL 6 on blue", e(6), darkBlue},
      {"intro LEVEL 14 on blue", e(14), darkBlue},
      {"intro title 32 on blue", e(32), darkBlue},
      {"intro numbers 10 on blue", e(10), darkBlue},
      {"instructions 9 on 29", e(9), e(29)},
      {"instructions 10 on 29", e(10), e(29)},
      {"contact 12 on 29", e(12), e(29)},
      {"instructions 14 on 29", e(14), e(29)},
      {"panel 13 on 0", e(13), e(0)},
  };
  for (const Pair& p : pairs) EXPECT_GE(ContrastRatio(p.text, p.background), 4.5) << p.where;
  // the credits scroller: black glyphs over the band colour of pixel (40, 170)
  DecodedGrf title = Picture("gubblogo.grf");
  std::uint8_t band = title.pixels[170 * 320 + 40];
  EXPECT_GE(ContrastRatio(GetEntry(title.palette, 0), GetEntry(title.palette, band)), 4.5);
  for (int y = 170; y <= 185; ++y)
    for (int x = 40; x <= 279; ++x)
      ASSERT_EQ(title.pixels[static_cast<std::size_t>(y) * 320 + x], band);
}

TEST(ForgePictures, PlacesTableMatchesThePlayLoop) {
  for (int level = 1; level <= 10; ++level) {
    const auto& g = gameplay::LevelSetup[static_cast<std::size_t>(level)];
    const LevelPlaces& p = kLevelPlaces[static_cast<std::size_t>(level)];
    EXPECT_EQ(g.HatchX, p.hatchX);
    EXPECT_EQ(g.HatchY, p.hatchY);
    EXPECT_EQ(g.SpawnX, p.spawnX);
    EXPECT_EQ(g.SpawnY, p.spawnY);
    EXPECT_EQ(g.ComputerX, p.computerX);
    EXPECT_EQ(g.ComputerY, p.computerY);
    for (int w = 0; w < 4; ++w)
      EXPECT_EQ(g.Ammo[static_cast<std::size_t>(w)], p.ammo[static_cast<std::size_t>(w)]);
  }
}

class LevelPlacesTest : public ::testing::TestWithParam<int> {};

TEST_P(LevelPlacesTest, HatchSpawnAndComputerWork) {
  const int level = GetParam();
  const LevelPlaces& p = kLevelPlaces[static_cast<std::size_t>(level)];
  std::vector<std::uint8_t> world = LevelWorld(level);
  auto hatch = HatchFrames();
  auto at = [&](int x, int y) { return world[static_cast<std::size_t>(y) * 640 + x]; };
  // the open hatch lets the first gubbo fall through its column, the closed one is shut
  for (int y = 21; y <= 28; ++y) {
    EXPECT_TRUE(Passable(hatch[0][static_cast<std::size_t>(y) * 39 + 17]));
  }
  bool shut = false;
  for (int y = 21; y <= 28; ++y) shut |= !Passable(hatch[3][static_cast<std::size_t>(y) * 39 + 17]);
  EXPECT_TRUE(shut);
  // a floor below the spawn point
  const int column = p.spawnX + 9;
  int floor = p.hatchY + 29;
  while (floor < 150 && Passable(at(column, floor))) ++floor;
  ASSERT_LT(floor, 150) << "no floor under the spawn point";
  if (level == 10) {
    // the waiting gubbos stand on the ground: nothing but colour 0 from row 119 down to it,
    // and nothing solid in their boxes above it (the highest stand on row 119 itself)
    for (int n = 1; n <= 15; ++n) {
      int x = 22 * n + 140 + 9;
      int y = 119;
      while (y < 150 && at(x, y) == 0) ++y;
      EXPECT_LT(y, 150) << n;
      EXPECT_FALSE(Passable(at(x, y))) << n;
      for (int r = y - 19; r < y; ++r) EXPECT_TRUE(Passable(at(x, r))) << n << "," << r;
    }
    return;
  }
  // a landed gubbo's head clears the hatch
  EXPECT_GT(floor - 16, p.hatchY + 28);
  // a gubbo's centre can be anywhere along the computer's floor inside its box
  int under = p.computerY + 46;
  for (int x = p.computerX; x <= p.computerX + 40 && x < 640; ++x) {
    ASSERT_LT(under, 150);
    EXPECT_FALSE(Passable(at(x, under))) << x;
    for (int y = under - 19; y < under; ++y) EXPECT_TRUE(Passable(at(x, y))) << x << "," << y;
  }
  // terrain colours only: sky and props passable, ground solid (spot check: nothing of
  // the shared block is drawn outside the closed hatch)
  for (int y = 0; y < 150; ++y)
    for (int x = 0; x < 640; ++x) {
      bool inHatch = x >= p.hatchX && x < p.hatchX + 39 && y >= p.hatchY && y < p.hatchY + 29;
      if (!inHatch && at(x, y) != 0) {
        ASSERT_GE(at(x, y), kSharedColours) << x << "," << y;
      }
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, LevelPlacesTest, ::testing::Range(1, 11));

TEST(ForgePictures, TwoRunsWriteTheSameBytes) {
  const gubbos::testing::ScratchDir scratch;
  const std::filesystem::path& dir = scratch.path();
  std::string command = std::string(GUBBOS_FORGE_BIN) + " " + dir.string() + " > /dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0);
  for (const std::string& name : AllPictureFiles())
    EXPECT_EQ(ReadBytes(dir / name), ReadBytes(std::filesystem::path(GUBBOS_DATA_DIR) / name))
        << name;
}

}  // namespace
}  // namespace gubbos::forge::testing
