#include "platform/sdl/sharp_scale.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

namespace gubbos::platform::sdl {
namespace {

TEST(SharpScale, PrescaleIsTheWholeNumberThatFits) {
  struct Case {
    int source, output, prescale;
  };
  for (const Case c : {Case{320, 960, 3}, Case{200, 720, 3}, Case{200, 1080, 5}, Case{320, 1440, 4},
                       Case{200, 600, 3}, Case{320, 319, 1}, Case{200, 200, 1}, Case{320, 0, 1}})
    EXPECT_EQ(SharpPrescale(c.source, c.output), c.prescale) << c.source << "->" << c.output;
}

// How much of each source pixel the output pixels of an axis show, in output pixels.
std::vector<double> Coverage(int source, int output) {
  std::vector<double> shown(static_cast<std::size_t>(source), 0.0);
  for (const SharpTap& tap : SharpTaps(source, output)) {
    shown[tap.first] += 1.0 - tap.weight / 256.0;
    shown[tap.second] += tap.weight / 256.0;
  }
  return shown;
}

// At 3.6 output rows a row, nearest neighbour alternates 3 and 4 (a whole row of error);
// here every row shows nearly the same height, and only the output rows at a boundary
// (where one prescaled pixel meets the next) blend two.
TEST(SharpScale, EverySourcePixelShowsTheSameSize) {
  struct Case {
    int source, output;
  };
  for (const Case c : {Case{200, 720}, Case{200, 1080}, Case{320, 1440}, Case{200, 1024},
                       Case{320, 800}, Case{200, 250}}) {
    const double scale = static_cast<double>(c.output) / c.source;
    const double blendSpan = scale / SharpPrescale(c.source, c.output);
    const auto shown = Coverage(c.source, c.output);
    for (int i = 1; i + 1 < c.source; ++i)
      EXPECT_NEAR(shown[static_cast<std::size_t>(i)], scale, 0.1 * blendSpan)
          << c.source << "->" << c.output << " pixel " << i;
    int blended = 0;
    for (const SharpTap& tap : SharpTaps(c.source, c.output)) blended += !tap.pure();
    EXPECT_LE(blended, 2 * c.source) << c.source << "->" << c.output;
  }
}

TEST(SharpScale, AWholeNumberScaleOnlyRepeats) {
  const auto taps = SharpTaps(320, 960);
  for (std::size_t i = 0; i < taps.size(); ++i) {
    EXPECT_TRUE(taps[i].pure()) << i;
    EXPECT_EQ(taps[i].first, i / 3) << i;
  }
}

TEST(SharpScale, BlendsEachLaneOnItsOwn) {
  EXPECT_EQ(BlendPixels(0xFF102030u, 0xFF102030u, 77), 0xFF102030u);
  EXPECT_EQ(BlendPixels(0xFFFF0000u, 0xFF00FF00u, 0), 0xFFFF0000u);
  EXPECT_EQ(BlendPixels(0xFFFF0000u, 0xFF00FF00u, 256), 0xFF00FF00u);
  EXPECT_EQ(BlendPixels(0xFFFF0000u, 0xFF00FF00u, 128), 0xFF7F7F00u);
  EXPECT_EQ(BlendPixels(0x00000000u, 0xFFFFFFFFu, 64), 0x3F3F3F3Fu);
}

// Rows of stripes scaled to 4:3 at 1440 x 1080: pure rows carry the source row's colours,
// and a change in one source row touches only the output rows around it.
TEST(SharpScale, ScalesRowsThroughTheColoursAndKnowsWhichRowsAChangeTouches) {
  std::array<std::uint32_t, 256> colours{};
  for (int i = 0; i < 256; ++i) colours[static_cast<std::size_t>(i)] = 0xFF000000u | (i << 16);
  SharpScaler scaler;
  scaler.resize(1440, 1080);
  std::vector<std::uint8_t> row(320);
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) row[static_cast<std::size_t>(x)] = static_cast<std::uint8_t>(y);
    scaler.convertRow(y, row, colours);
  }
  std::vector<std::uint32_t> out(1440 * 1080, 0);
  scaler.writeRows(0, 1079, reinterpret_cast<std::uint8_t*>(out.data()), 1440 * 4);
  const auto rows = SharpTaps(200, 1080);
  for (int y = 0; y < 1080; ++y) {
    const SharpTap& tap = rows[static_cast<std::size_t>(y)];
    const std::uint32_t red = (out[static_cast<std::size_t>(y) * 1440 + 700] >> 16) & 0xFF;
    if (tap.pure()) {
      EXPECT_EQ(red, tap.first) << y;
    } else {
      EXPECT_GE(red, tap.first) << y;
      EXPECT_LE(red, tap.second) << y;
    }
  }
  int first = 0, last = 0;
  scaler.outputRowsOf(100, 100, first, last);
  EXPECT_LE(first, 540);
  EXPECT_GE(last, 545);
  EXPECT_LE(last - first + 1, 7);
  scaler.outputRowsOf(0, 199, first, last);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(last, 1079);
}

}  // namespace
}  // namespace gubbos::platform::sdl
