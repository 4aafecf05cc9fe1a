#include "graphics/logo.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>

#include "graphics/png_writer.h"

namespace gubbos::graphics {
namespace {

TEST(Logo, PictureFitsTheIntro) {
  std::set<int> colours;
  for (int y = 0; y < kLogoHeight; ++y) {
    for (int x = 0; x < kLogoWidth; ++x) {
      const std::uint8_t c = LogoPicture[static_cast<std::size_t>(y * kLogoWidth + x)];
      if (y >= 60) {
        EXPECT_EQ(c, 0) << x << "," << y;
      }
      colours.insert(c);
    }
  }
  // The intro writes "P R E S E N T S" in colour 255 and fades it by itself.
  EXPECT_EQ(colours.count(255), 0u);
  EXPECT_GT(colours.size(), 40u);  // shaded, not flat
  // The edges stay black so that the slide-in shows no seams.
  for (int y = 0; y < 60; ++y) {
    EXPECT_EQ(LogoPicture[static_cast<std::size_t>(y * kLogoWidth)], 0);
    EXPECT_EQ(LogoPicture[static_cast<std::size_t>(y * kLogoWidth + kLogoWidth - 1)], 0);
  }
  for (int x = 0; x < kLogoWidth; ++x) EXPECT_EQ(LogoPicture[static_cast<std::size_t>(x)], 0);
}

TEST(Logo, PaletteIsSixBitWithBlackBackground) {
  for (auto component : LogoPalette) EXPECT_LE(component, 63);
  EXPECT_EQ(LogoPalette[0], 0);
  EXPECT_EQ(LogoPalette[1], 0);
  EXPECT_EQ(LogoPalette[2], 0);
  // Every colour the picture uses is visibly different from the background.
  for (auto c : LogoPicture) {
    if (c == 0) continue;
    const std::size_t at = std::size_t{c} * 3;
    EXPECT_GT(LogoPalette[at] + LogoPalette[at + 1] + LogoPalette[at + 2], 8) << int{c};
  }
}

// With GUBBOS_FONT_SHEET=<dir> set, writes the logo as a picture to look at.
TEST(Logo, Picture) {
  const char* dir = std::getenv("GUBBOS_FONT_SHEET");
  if (!dir) GTEST_SKIP() << "set GUBBOS_FONT_SHEET to a folder to get the picture";
  ASSERT_TRUE(testing::WriteIndexedPng(std::string(dir) + "/logo.png", LogoPicture.data(),
                                       LogoPalette.data(), 3, kLogoWidth, kLogoHeight));
}

}  // namespace
}  // namespace gubbos::graphics
