/*
 * Checks lines, boxes, pixels, block grabs and text by drawing and then reading the raster back.
 * Most tests count the pixels of a colour and also probe chosen positions, so that both missing
 * and stray pixels show up. Draw works through Display, which holds the current colour and the
 * target raster, and the target is the machine's screen unless a test points it elsewhere. The
 * text tests put a small font of their own in place, so that glyph widths are known exactly.
 */
#include "graphics/draw.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "platform/headless/headless_machine.h"

namespace gubbos::graphics {
namespace {

class DrawTest : public ::testing::Test {
 protected:
  // Takes positions on the screen only, 0..319 by 0..199; nothing here clips them.
  std::uint8_t Pixel(int x, int y) {
    return machine.screen()[static_cast<std::size_t>(y * 320 + x)];
  }
  int CountColour(std::uint8_t colour) {
    int n = 0;
    for (auto p : machine.screen()) n += p == colour;
    return n;
  }
  void FillScreen(std::uint8_t colour) {
    std::fill(machine.screen().begin(), machine.screen().end(), colour);
  }

  // Declaration order matters: display is built on machine and draw on display.
  platform::HeadlessMachine machine;
  Display display{machine};
  Draw draw{display};
};

TEST_F(DrawTest, HLineOrdersAndClips) {
  struct Case {
    std::int16_t x1, y, x2;
    int from, to;
  };  // to < from: nothing drawn
  const Case cases[] = {
      {10, 5, 3, 3, 10},   {3, 5, 10, 3, 10}, {-20, 5, 400, 0, 319},   {-20, 5, -1, 1, 0},
      {320, 5, 500, 1, 0}, {7, 5, 7, 7, 7},   {319, 5, 400, 319, 319}, {-1, 5, 0, 0, 0},
  };
  // The count rules out strays and the loop rules out gaps. Ends of -20 and 400 leave 0..319,
  // while -20 to -1 leaves nothing.
  for (const Case c : cases) {
    FillScreen(0);
    draw.SetColour(9);
    draw.HLine(c.x1, c.y, c.x2);
    const int expected = c.to >= c.from ? c.to - c.from + 1 : 0;
    EXPECT_EQ(CountColour(9), expected) << c.x1 << ".." << c.x2;
    for (int x = c.from; x <= c.to; ++x) EXPECT_EQ(Pixel(x, c.y), 9);
  }
  for (const std::int16_t y : {std::int16_t{-1}, std::int16_t{200}, std::int16_t{-32768}}) {
    FillScreen(0);
    draw.HLine(0, y, 319);
    EXPECT_EQ(CountColour(9), 0) << y;
  }
}

TEST_F(DrawTest, FillBoxSwapsRowsAndFillsThePanel) {
  draw.SetColour(3);
  // Rows 199 and 150 come in reverse order and still give 50 rows, both ends included.
  draw.FillBox(0, 199, 319, 150);
  EXPECT_EQ(CountColour(3), 320 * 50);
  EXPECT_EQ(Pixel(0, 150), 3);
  EXPECT_EQ(Pixel(319, 199), 3);
  EXPECT_EQ(Pixel(319, 149), 0);
  FillScreen(0);
  draw.FillBox(-100, -100, 400, 300);
  EXPECT_EQ(CountColour(3), 64000);
}

TEST_F(DrawTest, FrameBoxDrawsTheOutline) {
  draw.SetColour(1);
  draw.FrameBox(250, 160, 281, 189);
  // Top and bottom are 32 pixels each. The sides add only the 28 rows between them, so the corners
  // are not counted twice.
  EXPECT_EQ(CountColour(1), 2 * 32 + 2 * 28);
  for (int x = 250; x <= 281; ++x) {
    EXPECT_EQ(Pixel(x, 160), 1);
    EXPECT_EQ(Pixel(x, 189), 1);
  }
  for (int y = 161; y <= 188; ++y) {
    EXPECT_EQ(Pixel(250, y), 1);
    EXPECT_EQ(Pixel(281, y), 1);
    EXPECT_EQ(Pixel(251, y), 0);
  }
}

TEST_F(DrawTest, FrameBoxDoesNotSwapItsEnds) {
  struct Case {
    std::int16_t x1, y1, x2, y2;
    int pixels;
  };
  const Case cases[] = {
      {20, 10, 10, 30, 19 * 2},  // x1 > x2: only the two side edges, rows 11..29
      {10, 10, 20, 11, 11 * 2},  // y2 = y1 + 1: top and bottom, no sides
      {10, 10, 20, 10, 11},      // one row: top and bottom coincide
      {10, 30, 20, 10, 11 * 2},  // y1 > y2: top and bottom rows only
      {5, 5, 5, 5, 1},
  };
  for (const Case c : cases) {
    FillScreen(0);
    draw.SetColour(1);
    draw.FrameBox(c.x1, c.y1, c.x2, c.y2);
    EXPECT_EQ(CountColour(1), c.pixels) << c.x1 << "," << c.y1 << "-" << c.x2 << "," << c.y2;
  }
}

TEST_F(DrawTest, ClearWindowKeepsDrawColour) {
  FillScreen(77);
  draw.SetColour(12);
  draw.ClearWindow();
  EXPECT_EQ(CountColour(0), 64000);
  EXPECT_EQ(display.DrawColour, 12);
}

TEST_F(DrawTest, PutPixelClips) {
  // Each point is one step beyond an edge. Without the clip, (320, 0) would share its offset with
  // (0, 1) and appear on the next row.
  for (const auto& [x, y] :
       {std::pair{-1, 0}, std::pair{320, 0}, std::pair{0, -1}, std::pair{0, 200}})
    draw.PutPixel(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), 5);
  EXPECT_EQ(CountColour(5), 0);
  draw.PutPixel(319, 199, 5);
  EXPECT_EQ(Pixel(319, 199), 5);
}

TEST_F(DrawTest, LineVisitsEveryPixelAndEndsExactly) {
  draw.SetColour(1);
  draw.DrawLine(49, 170, 49, 185);
  EXPECT_EQ(CountColour(1), 16);
  for (int y = 170; y <= 185; ++y) EXPECT_EQ(Pixel(49, y), 1);

  // Sloped lines: both ends exact, and every column (or row, for steep lines) is reached.
  struct Case {
    int x1, y1, x2, y2;
  };
  // The cases cover a flat slope, one drawn right to left, a steep one drawn upwards and a single
  // point.
  for (const Case c :
       {Case{0, 0, 319, 199}, Case{300, 10, 20, 40}, Case{5, 100, 6, 0}, Case{7, 7, 7, 7}}) {
    FillScreen(0);
    draw.DrawLine(c.x1, c.y1, c.x2, c.y2);
    EXPECT_EQ(Pixel(c.x1, c.y1), 1);
    EXPECT_EQ(Pixel(c.x2, c.y2), 1);
    const bool xMajor = std::abs(c.x2 - c.x1) >= std::abs(c.y2 - c.y1);
    const int from = xMajor ? std::min(c.x1, c.x2) : std::min(c.y1, c.y2);
    const int to = xMajor ? std::max(c.x1, c.x2) : std::max(c.y1, c.y2);
    for (int v = from; v <= to; ++v) {
      int hits = 0;
      // Adding up pixel values counts hits only because the line's colour is 1 and the background
      // 0.
      for (int u = 0; u < (xMajor ? 200 : 320); ++u) hits += xMajor ? Pixel(v, u) : Pixel(u, v);
      EXPECT_GE(hits, 1) << c.x1 << "," << c.y1 << "-" << c.x2 << "," << c.y2 << " at " << v;
    }
  }
}

TEST_F(DrawTest, LineIsClipped) {
  draw.SetColour(1);
  draw.DrawLine(-50, 100, 400, 100);
  EXPECT_EQ(CountColour(1), 320);
  draw.DrawLine(-32768, 100, 32767, 100);
  EXPECT_EQ(CountColour(1), 320);
  FillScreen(0);
  // Row 0 between these ends does cross the screen, yet nothing is expected: ends this far out are
  // refused, not clipped.
  draw.DrawLine(1e12, 0, -1e12, 0);  // far beyond any game coordinate: nothing, at once
  EXPECT_EQ(CountColour(1), 0);
}

TEST_F(DrawTest, GrabBlockReadsDrawTargetRowByRow) {
  std::array<std::uint8_t, 64000> picture{};
  // 320 is not a multiple of 251, so neighbouring rows differ and a grab from the wrong row would
  // show.
  for (std::size_t k = 0; k < picture.size(); ++k) picture[k] = static_cast<std::uint8_t>(k % 251);
  display.DrawTarget = picture.data();
  std::array<std::uint8_t, 6> block{};
  draw.GrabBlock(318, 198, 2, 2, std::span(block).first(4));
  EXPECT_EQ(block[0], picture[198 * 320 + 318]);
  EXPECT_EQ(block[1], picture[198 * 320 + 319]);
  EXPECT_EQ(block[2], picture[199 * 320 + 318]);
  EXPECT_EQ(block[3], picture[199 * 320 + 319]);
  block.fill(7);
  // A width of 0 stores nothing.
  draw.GrabBlock(0, 0, 0, 3, block);
  // Only columns 318 and 319 of row 199 exist. They fill block[0] and block[1]; column 320 and row
  // 200 leave the 7s in place.
  draw.GrabBlock(318, 199, 3, 2, block);  // reaches past the raster: outside bytes kept
  EXPECT_EQ(block[0], picture[199 * 320 + 318]);
  EXPECT_EQ(block[2], 7);
  EXPECT_EQ(block[3], 7);
}

class TextTest : public DrawTest {
 protected:
  TextTest() {
    // Clears the whole font, so only the glyphs set here have ink. Each byte is a row, with bit 0
    // as its leftmost column.
    draw.ActiveFont.fill(0);
    // Glyph 'a': columns 0 and 2 set, column 1 empty (advance 2 + 2 = 4).
    Glyph('a') = {0x05, 0x05, 0, 0, 0, 0, 0, 0};
    // Glyph 'b': the full cell.
    Glyph('b') = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    // Blank glyph with pixels: a blank still advances 6.
    Glyph(' ') = {0x01, 0, 0, 0, 0, 0, 0, 0};
  }
  // Returns a reference into the active font, so assigning to it edits the font in place. The
  // character must not be negative, since the cast would turn it into a huge index.
  std::array<std::uint8_t, 8>& Glyph(char c) {
    return *reinterpret_cast<std::array<std::uint8_t, 8>*>(
        &draw.ActiveFont[static_cast<std::size_t>(c) * 8]);
  }
};

TEST_F(TextTest, AdvanceCountsColumnsWithInk) {
  draw.SetColour(4);
  draw.DrawText(10, 20, "ab b");
  // 'a' at 10 (advance 4), 'b' at 14 (advance 10), ' ' at 24 (advance 6), 'b' at 30.
  EXPECT_EQ(Pixel(10, 20), 4);
  EXPECT_EQ(Pixel(11, 20), 0);
  EXPECT_EQ(Pixel(12, 21), 4);
  EXPECT_EQ(Pixel(14, 27), 4);
  EXPECT_EQ(Pixel(21, 27), 4);
  EXPECT_EQ(Pixel(24, 20), 4);  // the blank's own pixel
  EXPECT_EQ(Pixel(29, 27), 0);
  EXPECT_EQ(Pixel(30, 27), 4);
  EXPECT_EQ(Pixel(37, 27), 4);
  EXPECT_EQ(Pixel(38, 27), 0);
  EXPECT_EQ(CountColour(4), 4 + 64 + 1 + 64);
  // The width is the sum of the advances, 30, including the gap after the last glyph, whose ink
  // ends at column 27.
  EXPECT_EQ(draw.TextWidth("ab b"), 4 + 10 + 6 + 10);
  EXPECT_EQ(draw.TextWidth(""), 0);
}

TEST_F(TextTest, OpaqueTextPaintsWholeCellsOverlapping) {
  FillScreen(200);
  draw.SetColour(4);
  // Cells are 8 wide but 'a' advances only 4, so the second cell paints over half of the first.
  // Together they cover 4 + 8 = 12 columns.
  draw.DrawTextOpaque(0, 0, "aa", 1);
  // Second cell starts at 4 and covers columns 4..11 of rows 0..7.
  EXPECT_EQ(Pixel(0, 0), 4);
  EXPECT_EQ(Pixel(1, 0), 1);
  EXPECT_EQ(Pixel(3, 0), 1);
  EXPECT_EQ(Pixel(4, 0), 4);
  EXPECT_EQ(Pixel(6, 1), 4);
  EXPECT_EQ(Pixel(11, 7), 1);
  EXPECT_EQ(Pixel(12, 7), 200);
  EXPECT_EQ(Pixel(0, 8), 200);
  EXPECT_EQ(CountColour(4) + CountColour(1), 12 * 8);
}

TEST_F(TextTest, TextIsClippedAtTheScreenEdges) {
  draw.SetColour(4);
  // Each corner keeps a 4 by 4 piece of the solid glyph, 16 pixels.
  draw.DrawText(316, 196, "b");
  draw.DrawText(-4, -4, "b");
  EXPECT_EQ(CountColour(4), 16 + 16);
  draw.DrawText(0, 0, "");
  EXPECT_EQ(CountColour(4), 32);
}

}  // namespace
}  // namespace gubbos::graphics
