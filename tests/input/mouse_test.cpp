/*
 * Checks Mouse against a scripted driver: start-up, conversion between driver units and the three
 * coordinate modes, hit boxes, cursor visibility and cursor shapes. Positions travel both ways,
 * from the fake's pointer through PollMouse into MouseX and MouseY, and back through SetMousePos
 * into the fake. The closing tests need no machine, since BuildCursorMasks turns rows of text
 * straight into mask words.
 */
#include "input/mouse.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "input/fake_machine.h"

namespace gubbos::input {
namespace {

using testing::FakeMachine;

// machine comes first because mouse is constructed from it and members are built in declaration
// order.
struct MouseTest : ::testing::Test {
  FakeMachine machine;
  Mouse mouse{machine};
};

TEST_F(MouseTest, InitWithDriverPollsSetsTextCursorAndRange) {
  machine.pointer = {1, 320, 100};
  // A stale true must be cleared by InitMouse, and without a driver hide, as the call list below
  // contains none.
  mouse.CursorShown = true;
  mouse.InitMouse();
  EXPECT_TRUE(mouse.MousePresent);
  EXPECT_FALSE(mouse.CursorShown);
  // Comparing the whole list fixes the order of the calls and also rules out extra ones.
  EXPECT_EQ(machine.mouseCalls,
            (std::vector<std::string>{"reset", "state", "textCursor", "rangeX", "rangeY"}));
  EXPECT_EQ(machine.textType, 0);
  EXPECT_EQ(machine.textScreen, 0xFFFF);
  EXPECT_EQ(machine.textCursor, 0x7700);
  EXPECT_EQ(machine.rangeX0, 0);
  EXPECT_EQ(machine.rangeX1, 639);
  EXPECT_EQ(machine.rangeY0, 0);
  EXPECT_EQ(machine.rangeY1, 199);
  // Still text coordinates at start-up: the poll is raw.
  EXPECT_EQ(mouse.MouseX, 320);
  EXPECT_EQ(mouse.MouseY, 100);
  EXPECT_TRUE(mouse.MouseLeft);
}

// Three of these answers are non-zero, so a plain test for non-zero would wrongly find a driver.
// After a failed reset the driver must be left alone, so the call list ends there.
TEST_F(MouseTest, OnlyFFFFhCountsAsADriverAndWithoutOneNothingElseIsCalled) {
  for (const std::uint16_t answer : {0x0000, 0x0001, 0x7FFF, 0xFFFE}) {
    FakeMachine m;
    m.resetAnswer = answer;
    Mouse mo{m};
    mo.InitMouse();
    EXPECT_FALSE(mo.MousePresent) << answer;
    EXPECT_EQ(m.mouseCalls, std::vector<std::string>{"reset"}) << answer;
  }
}

TEST_F(MouseTest, PollConvertsByCoordinateMode) {
  struct Case {
    std::uint8_t mode;
    std::uint16_t cx, cy;
    std::uint16_t x, y;
  };
  // Mode 1 halves x only: 639 becomes 319. Mode 2 gives text cells counted from 1, eight units
  // each: 639 / 8 + 1 = 80 and 199 / 8 + 1 = 25, while 7 is still in cell 1 and 8 starts cell 2.
  const Case cases[] = {
      {0, 639, 199, 639, 199},   {0, 0xFFFF, 0x8000, 0xFFFF, 0x8000},
      {1, 639, 199, 319, 199},   {1, 0, 0, 0, 0},
      {1, 0xFFFF, 5, 0x7FFF, 5},  // unsigned halving
      {2, 0, 0, 1, 1},           {2, 7, 8, 1, 2},
      {2, 639, 199, 80, 25},     {7, 123, 45, 123, 45},  // unknown modes are raw
  };
  for (const Case& c : cases) {
    mouse.MouseCoordMode = c.mode;
    machine.pointer = {0, c.cx, c.cy};
    mouse.PollMouse();
    EXPECT_EQ(mouse.MouseX, c.x) << "mode " << int(c.mode) << " cx " << c.cx;
    EXPECT_EQ(mouse.MouseY, c.y) << "mode " << int(c.mode) << " cy " << c.cy;
  }
}

TEST_F(MouseTest, PollTakesButtonsAndLeftBit) {
  const std::uint16_t buttons[] = {0, 1, 2, 3, 4, 5, 6, 7};
  for (const std::uint16_t b : buttons) {
    machine.pointer.buttons = b;
    mouse.PollMouse();
    // The full button word is kept, while MouseLeft follows bit 0 alone: 6 leaves it false and 7
    // sets it.
    EXPECT_EQ(mouse.MouseButtons, b);
    EXPECT_EQ(mouse.MouseLeft, (b & 1) != 0) << b;
  }
}

// MouseLeft is a snapshot. Releasing the button in the driver changes nothing until the next
// PollMouse, so callers see one steady state between polls.
TEST_F(MouseTest, ButtonsChangeOnlyAtAPoll) {
  machine.pointer.buttons = 1;
  mouse.PollMouse();
  machine.pointer.buttons = 0;
  EXPECT_TRUE(mouse.MouseLeft);
  mouse.PollMouse();
  EXPECT_FALSE(mouse.MouseLeft);
}

TEST_F(MouseTest, SetMousePosConvertsToDriverUnits) {
  struct Case {
    std::uint8_t mode;
    std::int16_t x, y;
    std::uint16_t cx, cy;
  };
  // Mode 1 doubles x, so 319 becomes 638. Mode 2 sends the last unit of the cell, cell * 8 - 1:
  // column 80 gives 639 and row 1 gives 7.
  const Case cases[] = {
      {1, 160, 50, 320, 50}, {1, 0, 0, 0, 0},       {1, 319, 199, 638, 199},
      {2, 1, 1, 7, 7},       {2, 80, 25, 639, 199}, {0, 639, 199, 639, 199},
  };
  for (const Case& c : cases) {
    mouse.MouseCoordMode = c.mode;
    mouse.SetMousePos(c.x, c.y);
    EXPECT_EQ(machine.posX, c.cx) << "mode " << int(c.mode);
    EXPECT_EQ(machine.posY, c.cy) << "mode " << int(c.mode);
  }
}

// Setting and polling must be exact inverses over each mode's range. In mode 2, column 1 goes out
// as 7 and returns as 7 / 8 + 1 = 1.
TEST_F(MouseTest, PositionSetAndPolledComesBackInEveryMode) {
  struct Range {
    std::uint8_t mode;
    int x0, x1, y0, y1;
  };
  const Range ranges[] = {{0, 0, 639, 0, 199}, {1, 0, 319, 0, 199}, {2, 1, 80, 1, 25}};
  for (const Range& r : ranges) {
    mouse.MouseCoordMode = r.mode;
    for (int x = r.x0; x <= r.x1; ++x) {
      // Every column is tried but only each seventh row, which keeps the loop short. In mode 2
      // that visits rows 1, 8, 15 and 22.
      for (int y = r.y0; y <= r.y1; y += 7) {
        mouse.SetMousePos(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y));
        mouse.PollMouse();
        // ASSERT leaves the test at the first mismatch, so one broken formula does not print
        // thousands of failures.
        ASSERT_EQ(mouse.MouseX, x) << "mode " << int(r.mode);
        ASSERT_EQ(mouse.MouseY, y) << "mode " << int(r.mode);
      }
    }
  }
}

TEST_F(MouseTest, MouseInBoundsAreInclusiveSignedAndPositionsUnsigned) {
  struct Case {
    std::uint16_t x, y;
    std::int16_t x1, y1, x2, y2;
    bool inside;
  };
  // Bounds are signed and positions unsigned, so they must be compared in a wider type. Squeezed
  // into 16 signed bits, 40000 would turn into -25536 and slip under the bound of 32767. The last
  // row has x1 above x2, and such a box contains nothing.
  const Case cases[] = {
      {250, 160, 250, 160, 313, 189, true},
      {313, 189, 250, 160, 313, 189, true},
      {314, 189, 250, 160, 313, 189, false},
      {249, 170, 250, 160, 313, 189, false},
      {280, 159, 250, 160, 313, 189, false},
      {280, 190, 250, 160, 313, 189, false},
      {0, 0, -5, -5, 10, 10, true},  // a negative bound is below every position
      {0, 0, -32768, -32768, -1, -1, false},
      {40000, 100, 0, 0, 32767, 199, false},  // above 32767 is not negative
      {65535, 65535, -32768, -32768, 32767, 32767, false},
      {32767, 32767, 32767, 32767, 32767, 32767, true},
      {5, 5, 10, 0, 0, 10, false},  // empty box
  };
  for (const Case& c : cases) {
    // The position is written directly instead of polled, so the coordinate mode plays no part
    // here.
    mouse.MouseX = c.x;
    mouse.MouseY = c.y;
    EXPECT_EQ(mouse.MouseIn(c.x1, c.y1, c.x2, c.y2), c.inside)
        << "(" << c.x << "," << c.y << ") in (" << c.x1 << "," << c.y1 << ")-(" << c.x2 << ","
        << c.y2 << ")";
  }
}

TEST_F(MouseTest, ShowAndHideNeverNestDriverCalls) {
  struct Case {
    std::string ops;  // S show, H hide
    int shows, hides;
    bool shownAfter;
  };
  // Only a change of state reaches the driver. In SHHSS the second H and the last S are dropped,
  // which leaves two shows and one hide.
  const Case cases[] = {
      {"", 0, 0, false},   {"H", 0, 0, false},    {"S", 1, 0, true},
      {"SS", 1, 0, true},  {"SSH", 1, 1, false},  {"SHSH", 2, 2, false},
      {"HHS", 1, 0, true}, {"SSHH", 1, 1, false}, {"SHHSS", 2, 1, true},
  };
  for (const Case& c : cases) {
    FakeMachine m;
    Mouse mo{m};
    // Any letter other than S counts as a hide, so a typing slip in ops would not be reported as
    // such.
    for (const char op : c.ops) op == 'S' ? mo.ShowMouse() : mo.HideMouse();
    EXPECT_EQ(m.shows, c.shows) << c.ops;
    EXPECT_EQ(m.hides, c.hides) << c.ops;
    EXPECT_EQ(mo.CursorShown, c.shownAfter) << c.ops;
  }
}

TEST_F(MouseTest, GraphicsCursorHandsMasksAndHotSpot) {
  CursorMasks masks{};
  // Multiplying by 257 repeats the index in both bytes, 31 giving 0x1F1F. All 32 words differ, so
  // a swapped or missing word is noticed.
  for (std::size_t i = 0; i < masks.size(); ++i) masks[i] = static_cast<std::uint16_t>(i * 257);
  mouse.SetGraphicsCursor(masks, 3, 4);
  EXPECT_EQ(machine.graphicsMasks, masks);
  EXPECT_EQ(machine.hotX, 3);
  EXPECT_EQ(machine.hotY, 4);
}

TEST(CursorMasks, GameCursorGivesTheTableWords) {
  // The first 16 words are the screen mask, one per row, and the next 16 the cursor mask.
  const CursorMasks expected{
      0x3FFF, 0x1FFF, 0x0FFF, 0x07FF, 0x03FF, 0x11FF, 0x18FF, 0x1C7F, 0x003F, 0x001F, 0x000F,
      0x0007, 0xE07F, 0xE03F, 0xF03F, 0xF03F, 0x0000, 0x4000, 0x6000, 0x5000, 0x4800, 0x4400,
      0x4200, 0x4100, 0x4080, 0x5F40, 0x79E0, 0x0900, 0x0900, 0x0880, 0x0780, 0x0000,
  };
  CursorMasks masks;
  masks.fill(0xAAAA);  // every word must be written
  BuildCursorMasks(masks, GameCursorRows);
  EXPECT_EQ(masks, expected);
}

TEST(CursorMasks, CharactersPaddingAndOverlongRows) {
  struct Case {
    std::string_view row;
    std::uint16_t screen, cursor;
  };
  // The leftmost character is bit 15. A space keeps the screen bit, any other character clears it,
  // and only 2 also sets the cursor bit. For " 1 2" bits 14 and 12 are cleared, 0xFFFF becoming
  // 0xAFFF, and bit 12 alone is set in the cursor word, 0x1000.
  const Case cases[] = {
      {"", 0xFFFF, 0x0000},
      {"2", 0x7FFF, 0x8000},
      {"1", 0x7FFF, 0x0000},
      {"x.", 0x3FFF, 0x0000},                 // other characters count as outline
      {"                2", 0xFFFF, 0x0000},  // the 17th character is ignored
      {"2222222222222222", 0x0000, 0xFFFF},
      {"               2", 0xFFFE, 0x0001},
      {" 1 2", 0xAFFF, 0x1000},
  };
  for (const Case& c : cases) {
    std::array<std::string_view, 16> rows;
    // The other rows are solid outline, which gives 0 in both masks. A short or overlong row 5
    // must not disturb the words of row 4, checked below as 4 and 16 + 4 = 20.
    rows.fill("1111111111111111");
    rows[5] = c.row;
    CursorMasks masks{};
    BuildCursorMasks(masks, rows);
    EXPECT_EQ(masks[5], c.screen) << "'" << c.row << "'";
    EXPECT_EQ(masks[21], c.cursor) << "'" << c.row << "'";
    EXPECT_EQ(masks[4], 0);
    EXPECT_EQ(masks[20], 0);
  }
}

}  // namespace
}  // namespace gubbos::input
