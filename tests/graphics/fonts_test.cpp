/*
 * Checks three fonts of 256 glyphs, first by reading glyph rows straight from the font tables and
 * then by drawing text through Draw and examining the bytes on a headless machine's screen. A
 * glyph is eight bytes, top row first, with bit 0 as the leftmost column, so the small helpers
 * reduce shape questions to bit tests. The drawing tests share one fixture whose active font
 * carries over between calls within a test. The last test checks no shapes; it writes pictures on
 * request.
 */
#include "graphics/fonts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <set>
#include <string>

#include "graphics/draw.h"
#include "graphics/png_writer.h"
#include "platform/headless/headless_machine.h"

namespace gubbos::graphics {
namespace {

// Glyph `code` takes bytes code * 8 to code * 8 + 7, so 'A' (65) is bytes 520 to 527. The code
// must be 0 to 255: a negative one would turn into a huge index in the cast.
std::array<std::uint8_t, 8> Glyph(const Font& font, int code) {
  std::array<std::uint8_t, 8> glyph;
  for (std::size_t k = 0; k < 8; ++k) glyph[k] = font[static_cast<std::size_t>(code) * 8 + k];
  return glyph;
}
// ORs the eight rows, so bit k is set when some row uses column k. InfoFont's 'A' gives 0x04 |
// 0x0A | 0x11 | 0x1F = 0x1F, columns 0 to 4; a blank glyph gives 0.
std::uint8_t Columns(const Font& font, int code) {
  std::uint8_t columns = 0;
  for (auto row : Glyph(font, code)) columns |= row;
  return columns;
}
std::set<int> BlankCodes(const Font& font) {
  std::set<int> blank;
  for (int code = 0; code < 256; ++code)
    if (Columns(font, code) == 0) blank.insert(code);
  return blank;
}

TEST(Fonts, GlyphAOfEachFont) {
  using G = std::array<std::uint8_t, 8>;
  // The parentheses around G{...} keep the preprocessor from splitting the initializer at its
  // commas into extra macro arguments.
  EXPECT_EQ(Glyph(DefaultFont, 'A'), (G{0x0C, 0x1E, 0x33, 0x33, 0x3F, 0x33, 0x33, 0x00}));
  EXPECT_EQ(Glyph(PlayFont, 'A'), (G{0x00, 0x00, 0x0E, 0x11, 0x1F, 0x11, 0x11, 0x00}));
  EXPECT_EQ(Glyph(InfoFont, 'A'), (G{0x04, 0x0A, 0x11, 0x1F, 0x11, 0x11, 0x11, 0x00}));
}

TEST(Fonts, DefaultFontIsThePcCharacterSet) {
  // Comparing whole sets fails both when another code is blank and when one of these five has
  // pixels.
  EXPECT_EQ(BlankCodes(DefaultFont), (std::set<int>{0, 7, 8, 32, 255}));
  using G = std::array<std::uint8_t, 8>;
  EXPECT_EQ(Glyph(DefaultFont, 219),
            (G{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));  // full block
  // 0x0F sets bits 0 to 3, which are the left columns, so this glyph also pins the bit order: a
  // mirrored table would hold 0xF0.
  EXPECT_EQ(Glyph(DefaultFont, 221),
            (G{0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F}));               // left half
  EXPECT_EQ(Glyph(DefaultFont, 220), (G{0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}));  // lower half
}

TEST(Fonts, PlayFontShapesStayInTheirCell) {
  EXPECT_EQ(BlankCodes(PlayFont), (std::set<int>{0, 32}));
  for (int code = 0; code < 256; ++code) {
    const auto glyph = Glyph(PlayFont, code);
    // The top two rows stay empty in the whole font, and the mask 0xC0 below does the same for
    // columns 6 and 7, leaving shapes at most six columns wide.
    EXPECT_EQ(glyph[0] | glyph[1], 0) << code;
    EXPECT_EQ(Columns(PlayFont, code) & 0xC0, 0) << code;
  }
  // Capitals reach from row 2 down to row 6, with row 7 free below them.
  for (int code = 'A'; code <= 'Z'; ++code) {
    const auto glyph = Glyph(PlayFont, code);
    EXPECT_NE(glyph[2], 0) << char(code);
    EXPECT_NE(glyph[6], 0) << char(code);
    EXPECT_EQ(glyph[7], 0) << char(code);
  }
  // At most five columns, so that the Out area holds the two digits 40 gubbos can need.
  for (int code = '0'; code <= '9'; ++code)
    EXPECT_LE(std::bit_width(Columns(PlayFont, code)), 5) << char(code);
}

TEST(Fonts, InfoFontCoversAsciiAndTheNordicLetters) {
  std::set<int> drawn;
  for (int code = 33; code <= 126; ++code) drawn.insert(code);
  for (int code : {132, 134, 142, 143, 145, 146, 148, 153, 155, 156, 157, 237}) drawn.insert(code);
  for (int code = 0; code < 256; ++code) {
    const std::uint8_t columns = Columns(InfoFont, code);
    // Tests both directions: a listed code must have pixels and an unlisted one, such as the space
    // (32), must have none.
    EXPECT_EQ(columns != 0, drawn.count(code) == 1) << code;
    // A blank glyph has no first column, so only drawn glyphs are held to starting at bit 0.
    if (columns) {
      EXPECT_TRUE(columns & 1) << code << " does not start in column 0";
    }
  }
  EXPECT_EQ(Glyph(InfoFont, 237), Glyph(InfoFont, 155));
}

// The members must stay in this order, because each is passed to the constructor of the next and
// C++ builds them as declared.
class FontDrawTest : public ::testing::Test {
 protected:
  // Leaves ActiveFont set to `font` afterwards, so a test that draws later has to choose its font
  // again.
  int Advance(const Font& font, std::string_view text) {
    draw.ActiveFont = font;
    return draw.TextWidth(text);
  }
  platform::HeadlessMachine machine;
  Display display{machine};
  Draw draw{display};
};

TEST_F(FontDrawTest, ActiveFontStartsAsDefaultAndAdvancesProportionally) {
  // Must come before the first Advance call, which replaces the starting font.
  EXPECT_EQ(draw.ActiveFont, DefaultFont);
  struct Case {
    const Font* font;
    const char* text;
    int advance;
  };
  // For 'A' the advance is the used columns plus two: DefaultFont uses six (0x3F) and moves 8, the
  // other two use five (0x1F) and move 7. A space has no columns but still moves 6.
  const Case cases[] = {
      {&DefaultFont, "A", 8}, {&DefaultFont, "i", 6}, {&DefaultFont, " ", 6},
      {&PlayFont, "A", 7},    {&PlayFont, " ", 6},    {&InfoFont, "A", 7},
  };
  for (const Case c : cases) EXPECT_EQ(Advance(*c.font, c.text), c.advance) << c.text;
  // The pen really moves by the advance: the second 'A' starts 8 columns after the first.
  draw.ActiveFont = DefaultFont;
  draw.SetColour(1);
  draw.DrawText(0, 0, "AA");
  // Screen column 8 must repeat bit 0 of the glyph's rows: 0 for 0x0C and 0x1E, then 1 for 0x33
  // and 0x3F, and 0 for the empty last row.
  for (int k = 0; k < 8; ++k) {
    EXPECT_EQ(machine.screen()[static_cast<std::size_t>(k * 320 + 8)],
              DefaultFont['A' * 8 + k] & 1 ? 1 : 0);
  }
}

// With GUBBOS_FONT_SHEET=<dir> set, writes every font as a picture to look at.
// The panel's count line, with the labels and numbers at their places: every number stays
// clear of the label before it and of the label after it.
TEST_F(FontDrawTest, TheCountLineKeepsItsLabelsApart) {
  draw.ActiveFont = PlayFont;
  // Scans the eight text rows 185 to 192 from left to right, so the last hit is the rightmost lit
  // column; -1 means nothing is lit.
  auto lastColumn = [&](int from, int to) {
    int last = -1;
    for (int x = from; x <= to; ++x)
      for (int y = 185; y < 193; ++y)
        if (machine.screen()[static_cast<std::size_t>(y * 320 + x)] != 0) last = x;
    return last;
  };
  // The -1 for an empty range makes the differences below negative, so missing text on the right
  // of a gap fails the check.
  auto firstColumn = [&](int from, int to) {
    for (int x = from; x <= to; ++x)
      for (int y = 185; y < 193; ++y)
        if (machine.screen()[static_cast<std::size_t>(y * 320 + x)] != 0) return x;
    return -1;
  };
  for (const char* out : {"0", "15", "38", "40"}) {
    SCOPED_TRACE(out);
    // Without clearing, pixels of the previous number would be measured again.
    std::fill(machine.screen().begin(), machine.screen().end(), std::uint8_t{0});
    draw.SetColour(13);
    draw.DrawText(145, 185, "Out : ");
    draw.DrawText(175, 185, out);
    draw.DrawText(187, 185, "In : ");
    draw.DrawText(210, 185, "40");
    // A difference of 3 leaves two empty columns between: lit columns 170 and 173 have 171 and 172
    // free. The ranges split where the next text starts.
    EXPECT_GE(firstColumn(175, 186) - lastColumn(145, 174), 3) << "Out : and the number";
    EXPECT_GE(firstColumn(187, 209) - lastColumn(175, 186), 3) << "the number and In";
    EXPECT_GE(firstColumn(210, 238) - lastColumn(187, 209), 3) << "In : and the number";
  }
}

TEST_F(FontDrawTest, FontSheets) {
  const char* dir = std::getenv("GUBBOS_FONT_SHEET");
  if (!dir) GTEST_SKIP() << "set GUBBOS_FONT_SHEET to a folder to get the pictures";
  struct Sheet {
    const Font* font;
    const char* name;
  };
  for (const Sheet sheet :
       {Sheet{&DefaultFont, "default"}, Sheet{&PlayFont, "play"}, Sheet{&InfoFont, "info"}}) {
    std::fill(machine.screen().begin(), machine.screen().end(), 1);
    draw.ActiveFont = *sheet.font;
    for (int code = 0; code < 256; ++code) {
      draw.SetColour(15);
      // Places the codes in a 16 x 16 grid with 10 pixels between cells: code 65 goes to column 1,
      // row 4, at (14, 44). The one-character std::string lets code 0 through, which a C string
      // would take as its end.
      draw.DrawTextOpaque(static_cast<std::int16_t>(4 + 10 * (code % 16)),
                          static_cast<std::int16_t>(4 + 10 * (code / 16)),
                          std::string(1, static_cast<char>(code)), 0);
    }
    draw.SetColour(14);
    draw.DrawText(168, 10, "The quick brown fox");
    draw.DrawText(168, 20, "jumps over the lazy");
    draw.DrawText(168, 30, "dog. 0123456789");
    draw.DrawText(168, 40, "LEVEL 3: BRIDGES!");
    draw.DrawText(168, 50, "Out 12 In 3 Need 8");
    // The literal is split because a hex escape swallows any hex digits after it: "\x91ble" would
    // read the b as part of the number.
    draw.DrawText(168, 60,
                  "\x86"
                  "ge \x91"
                  "ble \x9B, \x8F\x8E\x99\x92\x9D");
    draw.DrawText(168, 70, "Code: QWERTY #$%&?");
    // At scale 4 the picture is 1280 x 800. The null palette selects the writer's fixed colours,
    // which tell 0, 1, 14 and 15 apart.
    ASSERT_TRUE(testing::WriteIndexedPng(std::string(dir) + "/font_" + sheet.name + ".png",
                                         machine.screen().data(), nullptr, 4));
  }
}

}  // namespace
}  // namespace gubbos::graphics
