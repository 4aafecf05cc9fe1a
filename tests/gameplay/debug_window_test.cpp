/*
 * Checks the gubbo record inspector and the text console it reads from by playing typed keys into
 * them. A test queues keys through the fixture, Run hands them over and lets the inspector work
 * until Esc, and the test then looks at the gubbo records and the 320 x 200 screen. The whole
 * session is queued beforehand, so the order of the helper calls is the order of the keystrokes.
 * The number parser is tested on its own, without the fixture.
 */
#include "gameplay/debug_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "gameplay/play_fixture.h"
#include "graphics/fonts.h"

namespace gubbos::gameplay {
namespace {

struct InspectorTest : testing::PlayFixture {
  // Opens the inspector on the keys queued so far, which must end with Esc.
  void Run() {
    // The keys go in before the call, because the inspector keeps control until it reads its Esc
    // and the test cannot type meanwhile.
    Feed();
    play.inspector.DebugInspector();
  }
};

// Up and Left at record 1 stay there, so the first edit lands in record 1. From there 45 steps
// down would reach 46 but stop at 40, Right changes nothing, and one Up leads to 39.
TEST_F(InspectorTest, TheRecordNumberStopsAtOneAndAtForty) {
  Up();
  Key(input::kScanLeft);
  Edit('j', "5");
  Down(45);
  Edit('j', "9");
  Key(input::kScanRight);
  Edit('s', "3");
  Up();
  Edit('s', "4");
  Esc();
  Run();
  EXPECT_EQ(gubbos.Record(1).Job, 5);
  EXPECT_EQ(gubbos.Record(40).Job, 9);
  EXPECT_EQ(gubbos.Record(40).Step, 3);
  EXPECT_EQ(gubbos.Record(39).Step, 4);
  EXPECT_EQ(play.inspector.Record, 39);
  // It starts at record 1 every time it opens.
  Edit('i', "77");
  Esc();
  Run();
  EXPECT_EQ(gubbos.Record(1).Init, 77);
}

// X keeps 16 bits as a signed value, Y 16 bits unsigned, and Init, Job and Step 8 bits: 70000 -
// 65536 = 4464 in X, 300 - 256 = 44 in Init. Text without a leading number leaves the field as it
// was.
TEST_F(InspectorTest, NumbersAreStoredInTheFieldsLowBits) {
  struct Case {
    char key;
    std::string_view typed;
    int x, y, init, job, step;
    bool used;
  };
  // Starting from X 11, Y 22, Init 3, Job 4, Step 5, Used.
  const Case cases[] = {
      {'x', "65535", -1, 22, 3, 4, 5, true},
      {'x', "70000", 4464, 22, 3, 4, 5, true},
      {'X', "-2", -2, 22, 3, 4, 5, true},
      {'y', "65536", 11, 0, 3, 4, 5, true},
      {'y', "-1", 11, 65535, 3, 4, 5, true},
      {'i', "300", 11, 22, 44, 4, 5, true},
      {'j', "255", 11, 22, 3, 255, 5, true},
      {'s', "258", 11, 22, 3, 4, 2, true},
      {'u', "2", 11, 22, 3, 4, 5, false},
      {'u', "0", 11, 22, 3, 4, 5, false},
      {'u', "513", 11, 22, 3, 4, 5, true},
      {'x', " 12abc", 12, 22, 3, 4, 5, true},
      {'x', "abc", 11, 22, 3, 4, 5, true},
      {'x', "", 11, 22, 3, 4, 5, true},
      {'x', "-", 11, 22, 3, 4, 5, true},
      {'x', "99999999999", 0xE7FF - 65536, 22, 3, 4, 5, true},
  };
  for (const Case& c : cases) {
    // Each case resets record 1, so a value stored by one case cannot carry over into the next.
    Gubbo& g = Put(1, 11, 22, 4, 5);
    g.Init = 3;
    Edit(c.key, c.typed);
    Esc();
    Run();
    SCOPED_TRACE(::testing::Message() << c.key << " '" << c.typed << "'");
    EXPECT_EQ(g.X, c.x);
    EXPECT_EQ(g.Y, c.y);
    EXPECT_EQ(g.Init, c.init);
    EXPECT_EQ(g.Job, c.job);
    EXPECT_EQ(g.Step, c.step);
    EXPECT_EQ(g.Used, c.used);
  }
}

TEST_F(InspectorTest, UsedIsSetExactlyWhenTheLowByteIsOne) {
  Gubbo& g = gubbos.Record(2);
  g.Used = false;
  // Each opening starts at record 1, so both runs need their own Down to reach record 2.
  Down();
  // 257 is 256 + 1, so its low byte is 1 although the number itself is not.
  Edit('u', "257");
  Esc();
  Run();
  EXPECT_TRUE(g.Used);
  Down();
  Edit('U', "2");
  Esc();
  Run();
  EXPECT_FALSE(g.Used);
}

TEST_F(InspectorTest, OtherKeysAndEscClearTheTopTextLineAndChangeNothing) {
  Gubbo& g = Put(1, 100, 50, WalkRight, 1);
  std::uint8_t* screen = program.display.Screen();
  // Colour 9 everywhere makes the cleared rows 0 to 7 distinguishable from row 8, which must stay
  // as it was.
  std::fill(screen, screen + 64000, 9);
  Type("q");
  Esc();
  Run();
  EXPECT_EQ(g.X, 100);
  EXPECT_EQ(g.Y, 50);
  EXPECT_EQ(g.Job, WalkRight);
  EXPECT_EQ(g.Step, 1);
  EXPECT_TRUE(std::all_of(screen, screen + 8 * 320, [](std::uint8_t p) { return p == 0; }));
  EXPECT_EQ(screen[8 * 320], 9);
  // The keyboard's own last key is what the inspector left on.
  EXPECT_EQ(program.keyboard.KeyScan, input::kScanEsc);
}

TEST_F(InspectorTest, TheWindowShowsTheRecordWithXUnsigned) {
  Gubbo& g = Put(1, -1, 7, WalkLeft, 3);
  g.Init = 0;
  Esc();
  Run();
  std::uint8_t* screen = program.display.Screen();
  auto at = [&](int x, int y) { return screen[y * 320 + x]; };
  EXPECT_EQ(at(80, 30), 4);
  EXPECT_EQ(at(240, 140), 4);
  EXPECT_EQ(at(200, 44), 4);
  const std::vector<std::uint8_t> shown(screen, screen + 64000);
  // The same lines drawn afresh, in the inspector's font and colours.
  program.draw.ActiveFont = graphics::InfoFont;
  // The screen was copied first, because this redraw overwrites the inspector's own text inside
  // the frame.
  program.draw.SetColour(0);
  program.draw.FillBox(81, 45, 239, 139);
  program.draw.SetColour(10);
  program.draw.DrawText(90, 50, "Gubbo # 1");
  program.draw.DrawText(180, 50, "Used");
  program.draw.DrawText(90, 60, "X : 65535");
  program.draw.DrawText(150, 60, "Y : 7");
  program.draw.DrawText(90, 70, "Init : 0");
  program.draw.DrawText(90, 80, "Job : 2");
  program.draw.DrawText(150, 80, "Step : 3");
  int lit = 0;
  for (int y = 45; y <= 139; ++y) {
    for (int x = 81; x <= 239; ++x) {
      ASSERT_EQ(shown[y * 320 + x], at(x, y)) << x << "," << y;
      lit += at(x, y) == 10;
    }
  }
  // Two empty boxes would match as well, so some text pixels must really be there.
  EXPECT_GT(lit, 100);
  int title = 0;
  for (int x = 120; x < 200; ++x) title += at(x, 35) == 15;
  EXPECT_GT(title, 5);
}

// The inspector draws in a font of its own, so the filler pattern survives only if the caller's
// font is saved and put back.
TEST_F(InspectorTest, TheActiveFontIsPutBack) {
  program.draw.ActiveFont.fill(0x5A);
  const graphics::Font before = program.draw.ActiveFont;
  Edit('x', "1");
  Esc();
  Run();
  EXPECT_EQ(program.draw.ActiveFont, before);
}

// Leading blanks and one sign directly before the digits are accepted, and reading stops at the
// first other character. Negative numbers wrap to unsigned, which lets the inspector cut them to a
// field's width. No digits gives nullopt, not 0.
TEST(LeadingNumber, ReadsTheWholeNumberAtTheStart) {
  EXPECT_EQ(LeadingNumber("42"), 42u);
  EXPECT_EQ(LeadingNumber("  7 8"), 7u);
  EXPECT_EQ(LeadingNumber("+3"), 3u);
  EXPECT_EQ(LeadingNumber("-1"), 0xFFFFFFFFu);
  EXPECT_EQ(LeadingNumber("12x"), 12u);
  EXPECT_EQ(LeadingNumber(""), std::nullopt);
  EXPECT_EQ(LeadingNumber("x12"), std::nullopt);
  EXPECT_EQ(LeadingNumber("- 1"), std::nullopt);
  EXPECT_EQ(LeadingNumber("4294967297"), 1u);  // wraps, keeping every low bit
}

using ConsoleTest = InspectorTest;

TEST_F(ConsoleTest, EchoesFromTheCursorAndEditsWithBackspace) {
  std::uint8_t* screen = program.display.Screen();
  std::fill(screen, screen + 64000, 9);
  TextConsole& console = play.inspector.console;
  // Columns count from 1 and are 8 pixels wide, so column 20 starts at pixel (20 - 1) * 8 = 152.
  console.GotoXY(20, 1);
  Type("12");
  Key(input::kScanBackspace, 8);
  Type("3");
  Enter();
  Feed();
  std::array<char, 40> buffer{};
  EXPECT_EQ(console.ReadLine(buffer), "13");
  // Cells of 8 x 8 from pixel column 152 of the top text line, colour 7 on black.
  auto cellMatches = [&](int left, char c) {
    for (int k = 0; k < 8; ++k) {
      const std::uint8_t bits = graphics::DefaultFont[static_cast<std::size_t>(c) * 8 + k];
      for (int j = 0; j < 8; ++j) {
        // The lowest bit of a font byte is the leftmost pixel of its row.
        if (screen[k * 320 + left + j] != ((bits >> j) & 1 ? 7 : 0)) return false;
      }
    }
    return true;
  };
  EXPECT_TRUE(cellMatches(152, '1'));
  EXPECT_TRUE(cellMatches(160, '3'));
  EXPECT_EQ(screen[151], 9);
  EXPECT_EQ(screen[168], 9);
  EXPECT_EQ(console.CursorLine, 2);
  EXPECT_EQ(console.CursorColumn, 1);
}

// The line has 40 columns, so starting at 38 leaves room for three characters; the rest are
// dropped and Enter still ends the input.
TEST_F(ConsoleTest, ALineStopsAtTheScreensRightEdge) {
  TextConsole& console = play.inspector.console;
  console.GotoXY(38, 1);
  Type("123456");
  Enter();
  Feed();
  std::array<char, 40> buffer{};
  EXPECT_EQ(console.ReadLine(buffer), "123");
}

}  // namespace
}  // namespace gubbos::gameplay
