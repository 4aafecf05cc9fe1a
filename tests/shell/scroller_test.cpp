/*
 * Steps the credits scroller over a plain screen array and checks the band it draws. Each moving
 * step feeds two glyph columns, so a character takes four steps; the strip moves left while the
 * right window moves right with mirrored text. The fixture prepares the band and resets the
 * scroller, then each test sets a font whose pattern makes the result readable. Line and character
 * positions count from 1, and a pause mark holds the whole picture for 70 steps.
 */
#include "shell/scroller.h"

#include <gtest/gtest.h>

#include <array>
#include <set>

#include "shell/credits.h"

namespace gubbos::shell {
namespace {

constexpr std::uint8_t kBackground = 7;
using Screen = std::array<std::uint8_t, platform::kScreenBytes>;

std::uint8_t& Pixel(Screen& screen, int x, int y) {
  return screen[static_cast<std::size_t>(y * platform::kScreenWidth + x)];
}

// The band as the title screen leaves it: background, rails, black separators.
struct ScrollerFixture : testing::Test {
  void SetUp() override {
    screen.fill(kBackground);
    for (int x = 40; x <= 279; x += 1) {
      if (x % 3 == 0) Pixel(screen, x, kBandTop) = Pixel(screen, x, kBandBottom) = 1;
    }
    // The separators must be drawn after the rails: column 270 is divisible by 3 and has just
    // received a rail dot.
    for (int y = kBandTop; y <= kBandBottom; ++y) Pixel(screen, 49, y) = Pixel(screen, 270, y) = 0;
    scroller.Reset(kBackground);
  }
  void Step(int n = 1) {
    for (int i = 0; i < n; ++i) scroller.ScrollerStep(screen, font);
  }
  // Glyph row shown in column x: the black pixel pair, or -1 when there is none.
  int GlyphRow(int x) {
    for (int k = 0; k < 8; ++k) {
      if (Pixel(screen, x, kBandTop + 2 * k) == 0) return k;
    }
    return -1;
  }

  Screen screen{};
  graphics::Font font{};
  Scroller scroller;
};

TEST_F(ScrollerFixture, FirstStepFeedsTheFirstGlyphColumnsMirroredAtTheRightWindow) {
  // "G", the first character of line 1: column 0 full, column 1 only in row 3.
  const std::size_t g = 8 * static_cast<std::size_t>('G');
  // A glyph is eight bytes, one per row, and bit 0 is its leftmost column. Row 3 covers band rows
  // 6 and 7 because each glyph row is drawn two pixels high.
  for (int k = 0; k < 8; ++k) font[g + static_cast<std::size_t>(k)] = 0x01;
  font[g + 3] |= 0x02;
  Pixel(screen, 100, 175) = 42;  // something in the strip, to see it move

  Step();
  for (int y = kBandTop; y <= kBandBottom; ++y) {
    // Mirrored, glyph column 0 lies to the right of column 1: 272 is black all the way down, while
    // 271 is black only in row 3 and shows the rail dots at its ends.
    EXPECT_EQ(Pixel(screen, 272, y), 0) << "row " << y;
    const bool row3 = y == kBandTop + 6 || y == kBandTop + 7;
    const std::uint8_t expected = row3 ? 0 : (y == kBandTop || y == kBandBottom ? 1 : kBackground);
    EXPECT_EQ(Pixel(screen, 271, y), expected) << "row " << y;
  }
  EXPECT_EQ(Pixel(screen, 98, 175), 42);
  EXPECT_EQ(scroller.ScrollColumn, 2);
  EXPECT_EQ(scroller.DotPhase, 1);

  // A rail dot comes in every third step and drifts right with the window.
  Step(2);
  // The dot that came in at 271 on step 1 has moved two columns on each of steps 2 and 3. Step 4
  // takes it to 277 and brings the next one in at 271.
  EXPECT_EQ(Pixel(screen, 275, kBandTop), 1);
  EXPECT_EQ(Pixel(screen, 275, kBandBottom), 1);
  EXPECT_EQ(Pixel(screen, 271, kBandTop), kBackground);
  EXPECT_EQ(scroller.ScrollChar, 1);
  Step();
  EXPECT_EQ(Pixel(screen, 277, kBandTop), 1);
  EXPECT_EQ(Pixel(screen, 271, kBandTop), 1);
  EXPECT_EQ(Pixel(screen, 271, kBandBottom), 1);
  EXPECT_EQ(scroller.ScrollChar, 2);
  EXPECT_EQ(scroller.ScrollColumn, 0);
}

TEST_F(ScrollerFixture, TextReadsNormallyInTheStripAndMirroredInTheWindows) {
  // Every glyph a diagonal: column j has its pixel in row j.
  for (std::size_t i = 0; i < font.size(); ++i) font[i] = static_cast<std::uint8_t>(1u << (i % 8));
  Step(200);  // the strip is full
  for (int x = 50; x < 267; ++x) {
    ASSERT_NE(GlyphRow(x), -1) << "column " << x;
    EXPECT_EQ(GlyphRow(x + 1), (GlyphRow(x) + 1) % 8) << "strip column " << x;
  }
  for (int x = 40; x < 48; ++x) {
    // Adding 7 modulo 8 is one row back, so the diagonal runs the other way in a mirrored window.
    EXPECT_EQ(GlyphRow(x + 1), (GlyphRow(x) + 7) % 8) << "left window column " << x;
  }
  for (int x = 271; x < 279; ++x) {
    EXPECT_EQ(GlyphRow(x + 1), (GlyphRow(x) + 7) % 8) << "right window column " << x;
  }
}

TEST_F(ScrollerFixture, SeparatorsStayBlackThroughTheWholeCredits) {
  font.fill(0xFF);  // black glyphs, so that any spill would show
  // One pass takes 986 characters times 4 steps plus 8 pauses of 70, or 4504 steps, so 12000 steps
  // cover the credits more than twice, restart included.
  for (int i = 0; i < 12000; ++i) {
    Step();
    for (int y = kBandTop; y <= kBandBottom; ++y) {
      ASSERT_EQ(Pixel(screen, 49, y), 0) << "step " << i;
      ASSERT_EQ(Pixel(screen, 270, y), 0) << "step " << i;
    }
  }
  // Outside the band nothing is touched.
  EXPECT_EQ(Pixel(screen, 100, kBandTop - 1), kBackground);
  EXPECT_EQ(Pixel(screen, 100, kBandBottom + 1), kBackground);
  EXPECT_EQ(Pixel(screen, 39, 175), kBackground);
  EXPECT_EQ(Pixel(screen, 280, 175), kBackground);
}

TEST_F(ScrollerFixture, PauseMarksHoldSeventyStepsAfterTheirFourStepsAndNowhereElse) {
  for (std::size_t i = 0; i < font.size(); ++i) font[i] = static_cast<std::uint8_t>(i * 37 + 11);
  // Walk to the pause mark in the middle of line 12, noting every place a pause starts.
  std::vector<std::pair<int, int>> pauses;
  int steps = 0;
  while (!(scroller.ScrollLine == 12 && scroller.ScrollChar == 29)) {
    // The position is taken before the step, because the step that starts a pause has already
    // moved on to the next character or line.
    const std::uint8_t line = scroller.ScrollLine, ch = scroller.ScrollChar;
    const bool wasPaused = scroller.ScrollPause > 0;
    Step();
    if (!wasPaused && scroller.ScrollPause > 0) pauses.emplace_back(line, ch);
    // The walk needs 2240 steps: 455 characters at 4 each and six full pauses. The bound ends the
    // test if the position is never reached.
    ASSERT_LT(++steps, 5000);
  }
  const std::vector<std::pair<int, int>> expected{{1, 28}, {2, 28}, {3, 28}, {4, 28},
                                                  {5, 28}, {6, 28}, {12, 28}};
  EXPECT_EQ(pauses, expected);

  ASSERT_EQ(scroller.ScrollPause, kPauseSteps);
  const Screen held = screen;
  Step(70);
  EXPECT_EQ(screen, held);
  EXPECT_EQ(scroller.ScrollPause, 0);
  Step();
  EXPECT_NE(screen, held);
  EXPECT_EQ(scroller.ScrollLine, 12);  // " and" still to come
}

TEST_F(ScrollerFixture, AfterLineTwentyFourComesLineOne) {
  scroller.ScrollLine = 24;
  scroller.ScrollChar = static_cast<std::uint8_t>(CreditLines[24].size());
  Step(4);
  EXPECT_EQ(scroller.ScrollLine, 1);
  EXPECT_EQ(scroller.ScrollChar, 1);
  EXPECT_EQ(scroller.ScrollPause, 0);
}

TEST(CreditLines, LengthsAndPauseMarks) {
  struct Expected {
    std::size_t length;
    std::set<std::size_t> marks;  // positions counted from 1
  };
  // Entry 0 is a filler that keeps the index equal to the line number; the loop below starts at 1.
  const std::array<Expected, kCreditLineCount + 1> table{{
      {0, {}},  {28, {28}}, {28, {28}}, {28, {28}}, {28, {28}}, {28, {28}}, {28, {28}},
      {53, {}}, {51, {}},   {53, {}},   {74, {}},   {28, {}},   {32, {28}}, {28, {28}},
      {50, {}}, {59, {}},   {55, {}},   {51, {}},   {19, {}},   {21, {}},   {40, {}},
      {49, {}}, {48, {}},   {56, {}},   {51, {}},
  }};
  for (int n = 1; n <= kCreditLineCount; ++n) {
    const std::string_view line = CreditLines[static_cast<std::size_t>(n)];
    const Expected& want = table[static_cast<std::size_t>(n)];
    EXPECT_EQ(line.size(), want.length) << "line " << n;
    std::set<std::size_t> marks;
    for (std::size_t i = 0; i < line.size(); ++i) {
      if (line[i] == kPauseMark) marks.insert(i + 1);
    }
    EXPECT_EQ(marks, want.marks) << "line " << n;
  }
  EXPECT_EQ(CreditLines[9], "We hope you like it! If you have comments about this ");
  EXPECT_EQ(CreditLines[11], "The two phone numbers are : ");
  // Offset 27 is position 28, where the table expects the mark.
  EXPECT_EQ(CreditLines[12].substr(27), "@ and");
  EXPECT_EQ(CreditLines[19], std::string(21, ' '));
  EXPECT_EQ(CreditLines[23].back(), ' ');
  EXPECT_EQ(CreditLines[24], "            scroll restarts...                     ");
  EXPECT_TRUE(CreditLines[7].starts_with(" - "));
  EXPECT_TRUE(CreditLines[2].starts_with(" released "));
}

}  // namespace
}  // namespace gubbos::shell
