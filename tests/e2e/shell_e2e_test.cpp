// The whole program on the headless machine: start-up checks, intro, title screen, level flow,
// info screens and the ways out, from input that the test gives as the screens come.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "e2e/driver.h"
#include "e2e/fixture_data.h"
#include "gameplay/level_table.h"
#include "graphics/fonts.h"
#include "graphics/logo.h"
#include "platform/runtime_error.h"
#include "shell/program.h"
#include "shell/startup.h"
#include "support/headless_run.h"

namespace gubbos::e2e {
namespace {

using gubbos::testing::RunScript;
using gubbos::testing::RunSettings;
using gubbos::testing::RunTool;
using gubbos::testing::ScratchDir;
using gubbos::testing::ScriptRun;

// The tests compare the whole console with this text, so every letter and line break counts, and
// nothing else may be printed.
const std::string kMouseLines =
    "This program requires a mouse.\n"
    "If you have a mouse, you must install\n"
    "a Microsoft compatibel mouse driver.\n";
// Printed as a question. The console ends here when the answer is N; when it is Y, kClosing
// follows once the program has run on to its end.
const std::string kVgaLines =
    "This program requires a VGA card.\n"
    "Your computer does not seem to have one.\n"
    "If you have a VGA card, press Y.\n"
    "If you don`t, press N.\n";
// The first two lines of the report. The test for missing music adds a third, which names the
// folder it looked in.
const std::string kMusicLines = "Couldn`t load music.\nError in file : have_fun.fmf\n";
// The closing line, its line end and one empty line. A run that stops at a start-up check or on a
// run-time error does not print it, so it tells a normal end from an early one.
const std::string kClosing = std::string(shell::kClosingLine) + "\n\n";

// Upper limit for a run, in retraces. At 70 a second, 30000 are about 428 seconds of virtual time.
// Drive expects the run to end below it, so a run that is merely cut off at the limit fails.
constexpr std::int64_t kSafetyFrames = 30000;

// Goes by the palette and not by pixels, so the credits moving through the picture do not disturb
// it.
bool TitleShown(HeadlessMachine& m) { return DacIs(m, TitlePalette); }
// Both info screens have colour 29 in the left corners. The pixel at (10, 65) is the top left
// corner of the first icon, so another colour there means the instructions and 29 means the
// contact screen. The two conditions can never hold together.
bool InstructionsShown(HeadlessMachine& m) {
  return Pixel(m, 0, 199) == 29 && Pixel(m, 0, 0) == 29 && Pixel(m, 10, 65) != 29;
}
bool ContactShown(HeadlessMachine& m) { return Pixel(m, 0, 199) == 29 && Pixel(m, 10, 65) == 29; }

// googletest builds a new fixture for each test, so every test has its own folder of data files
// and may spoil it without touching the others.
struct E2e : ::testing::Test {
  E2e() { MakeFixtureData(data.path()); }
  // Returns a fresh copy, which a test changes (mouse, card, folder, limit) before it hands it to
  // the run.
  RunSettings Settings() {
    RunSettings s;
    s.dataDir = data.path().string();
    s.frames = kSafetyFrames;
    return s;
  }
  // Runs with the driver answering the screens; the run must get through all its steps.
  ScriptRun Drive(Driver& driver, RunSettings settings) {
    // The script is empty: the input comes from the driver's steps, which react to what the
    // machine shows instead of to fixed times.
    ScriptRun run = RunScript("", settings, [&](HeadlessMachine& m) { driver.Attach(m); });
    // A screen that fails to come leaves its step pending, and the message names that step.
    EXPECT_TRUE(driver.Done()) << "never came: " << driver.Pending();
    EXPECT_LT(run.machine->retraceCount(), kSafetyFrames);
    return run;
  }
  ScratchDir data;
};

TEST_F(E2e, WithoutAMouseThreeLinesExitZeroNoFileOpened) {
  RunSettings settings = Settings();
  settings.mouse = false;
  ScriptRun run = RunScript("", settings);
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.console, kMouseLines);
  // The mouse is checked before any data is touched: no file was opened, and no retrace had passed
  // when the program ended.
  EXPECT_TRUE(run.machine->openedFiles().empty());
  EXPECT_EQ(run.machine->videoMode(), platform::kModeText);
  EXPECT_EQ(run.machine->retraceCount(), 0);
}

TEST_F(E2e, WithoutVgaTheQuestionWaitsForYOrN) {
  struct Case {
    std::string script;
    bool goesOn;
  };
  // Keys other than y and n leave the question standing: in the first case x and Enter are passed
  // over and n ends it. Both answers count in either case of the letter.
  const std::vector<Case> cases{
      {"5 key x\n8 key enter\n10 key n\n", false},
      {"5 key 1\n10 key N\n", false},
      {"5 key x\n10 key y\n", true},
      {"5 key Y\n", true},
  };
  for (const Case& c : cases) {
    RunSettings settings = Settings();
    settings.vga = false;
    settings.frames = 1500;  // ends the run on the title screen when it goes on
    ScriptRun run = RunScript(c.script, settings);
    EXPECT_EQ(run.exitCode, 0) << c.script;
    if (c.goesOn) {
      EXPECT_EQ(run.console, kVgaLines + kClosing) << c.script;
      ASSERT_FALSE(run.machine->openedFiles().empty()) << c.script;
      // The sprite sheet is the first file opened, so loading begins only after the question is
      // answered.
      EXPECT_EQ(run.machine->openedFiles().front(), "gubbos.grf") << c.script;
    } else {
      EXPECT_EQ(run.console, kVgaLines) << c.script;
      EXPECT_TRUE(run.machine->openedFiles().empty()) << c.script;
    }
    EXPECT_EQ(run.machine->videoMode(), platform::kModeText) << c.script;
  }
}

TEST_F(E2e, StartUpIntroAndTitleScreen) {
  std::vector<std::array<std::uint8_t, 3>> colour255;  // DAC entry 255 at every retrace
  // Set by the first step and read by the condition of the second, so the steps must stay in this
  // order.
  std::int64_t title = -1;
  std::array<std::uint8_t, platform::kScreenBytes> titleScreen{}, later{};
  Driver driver({
      {"title screen", TitleShown,
       [&](HeadlessMachine& m) {
         title = m.retraceCount();
         titleScreen = m.presentedPixels();
       }},
      {"100 frames of credits", [&](HeadlessMachine& m) { return m.retraceCount() >= title + 100; },
       [&](HeadlessMachine& m) {
         // The screen is copied before the keys go in, so it shows the credits undisturbed.
         later = m.presentedPixels();
         // Letters, Enter and other function keys are swallowed; only Esc ends the menu here.
         m.typeKey(30, 'a');
         // typeKey takes a scan code and a character: 28 and 13 are Enter, 61 and 0 are F3, which
         // has no character, and 1 and 27 are Esc.
         m.typeKey(28, 13);
         m.typeKey(61, 0);
         m.typeKey(1, 27);
       }},
  });
  // The retrace at which the logo's palette is up, and the logo rows at chosen frames after.
  std::int64_t logoShown = -1;
  // One entry for each retrace from logoShown on, so the index is the number of frames since the
  // logo's palette came up.
  std::vector<bool> logoWhole;
  // Compares 60 rows of 320 bytes with screen rows 50 to 109, the logo's final place. A logo still
  // on its way differs somewhere.
  auto logoRowsWhole = [](HeadlessMachine& m) {
    return std::equal(graphics::LogoPicture.begin(), graphics::LogoPicture.begin() + 60 * 320,
                      m.screen().begin() + 50 * 320);
  };
  // Number of the first retrace observed. Entry i of colour255 belongs to retrace firstRetrace +
  // i, which turns an index back into a time.
  std::int64_t firstRetrace = -1;
  driver.observer = [&](HeadlessMachine& m, std::int64_t retrace) {
    if (firstRetrace < 0) firstRetrace = retrace;
    const auto dac = m.dac();
    // Each DAC entry takes three bytes, so entry 255 starts at 3 * 255 = 765.
    colour255.push_back({dac[765], dac[766], dac[767]});
    // Compares entries 0 to 254 and leaves out entry 255, which the test follows separately. Once
    // logoShown is set the comparison is not made again, so it keeps the first match.
    if (logoShown < 0 &&
        std::equal(dac.begin(), dac.begin() + 765, graphics::LogoPalette.begin())) {
      logoShown = retrace;
    }
    // The retrace that sets logoShown also adds entry 0. With offsets 0 to 200 that makes 201
    // entries.
    if (logoShown >= 0 && retrace - logoShown <= 200) logoWhole.push_back(logoRowsWhole(m));
  };
  ScriptRun run = Drive(driver, Settings());
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.console, kClosing);
  // The keys go in about 100 frames after the title, so the program has fewer than ten further
  // retraces to take Esc and end.
  EXPECT_LT(run.machine->retraceCount(), title + 110);
  std::printf("[ figures  ] first title frame at retrace %lld (%.2f s of virtual time)\n",
              static_cast<long long>(title), static_cast<double>(title) / 70.0);
  ::testing::Test::RecordProperty("first_title_retrace", static_cast<int>(title));

  // The slide-in is paced one step per retrace: 181 frames, the logo whole only at the end.
  ASSERT_GE(logoShown, 0);
  // Must hold before the entries are indexed below. A shorter list would mean that the run ended
  // within 200 frames of the palette.
  ASSERT_EQ(logoWhole.size(), 201u);
  EXPECT_FALSE(logoWhole[100]);
  EXPECT_TRUE(logoWhole[181]);
  EXPECT_TRUE(logoWhole[200]);
  // "P R E S E N T S": black to blue, blue to white, white to black, one step per retrace.
  std::vector<std::array<std::uint8_t, 3>> fade;
  // 64 steps from (0, 0, 0) to (0, 0, 63). The next loop begins with (0, 0, 63) again, so full
  // blue stands for two retraces.
  for (std::uint8_t i = 0; i <= 63; ++i) fade.push_back({0, 0, i});
  for (std::uint8_t i = 0; i <= 63; ++i) fade.push_back({i, i, 63});
  // Starts at 62 because white, 63, was the last step of the loop above. The three parts make 64 +
  // 64 + 63 = 191 steps. The counter is signed so that it can pass below 0 and end the loop.
  for (int i = 62; i >= 0; --i) fade.push_back({std::uint8_t(i), std::uint8_t(i), std::uint8_t(i)});
  // The steps must lie one after the other: a retrace skipped or repeated anywhere in the fade
  // breaks the match. However long the screen was black before, the match starts at the last black
  // frame, since the second step is already (0, 0, 1).
  const auto fadeAt = std::search(colour255.begin(), colour255.end(), fade.begin(), fade.end());
  ASSERT_NE(fadeAt, colour255.end());
  // Right after the slide-in: its 181 frames, then the first step of the fade.
  EXPECT_EQ(firstRetrace + (fadeAt - colour255.begin()) - logoShown, 181 + 1);

  // The title: rails every third column, black separators, the picture untouched elsewhere.
  for (int x = 40; x <= 279; ++x) {
    // On row 170 the fixture's picture has the strip colour at column 40, and the title colour in
    // the rest of the columns tested.
    const std::uint8_t picture = x == 40 ? kStripColour : kTitleColour;
    const std::uint8_t rail = x % 3 == 0 ? 1 : picture;
    // The separators win over the rails: 270 is divisible by 3 and would be rail colour 1, yet
    // must be 0. Column 42 gives 1 and column 41 the picture.
    EXPECT_EQ(titleScreen[170 * 320 + x], x == 49 || x == 270 ? 0 : rail) << x;
    EXPECT_EQ(titleScreen[185 * 320 + x], x == 49 || x == 270 ? 0 : (x % 3 == 0 ? 1 : kTitleColour))
        << x;
  }
  // Looked at in both copies of the screen: the separators stand from the first title frame and
  // the moving credits must not wipe them out.
  for (int y = 170; y <= 185; ++y) {
    EXPECT_EQ(titleScreen[y * 320 + 49], 0);
    EXPECT_EQ(titleScreen[y * 320 + 270], 0);
    EXPECT_EQ(later[y * 320 + 49], 0);
    EXPECT_EQ(later[y * 320 + 270], 0);
  }
  EXPECT_EQ(titleScreen[0], kTitleColour);
  EXPECT_EQ(titleScreen[169 * 320 + 100], kTitleColour);
  // 100 steps later the credits run through the band, over the picture's probe colour.
  int glyph = 0, background = 0;
  // Looks inside the rails and separators, 14 rows of 220 columns or 3080 pixels. The separators
  // are colour 0 like the letters and would be counted with them if columns 49 and 270 were
  // included.
  for (int y = 171; y <= 184; ++y) {
    for (int x = 50; x <= 269; ++x) {
      glyph += later[y * 320 + x] == 0;
      background += later[y * 320 + x] == kStripColour;
    }
  }
  // Lower bounds and not exact counts: it is enough that there are letters and that the picture
  // shows between them.
  EXPECT_GT(glyph, 50);
  EXPECT_GT(background, 500);
  // Rows 169 and 186 lie directly above and below the band, where a credit line drawn one row too
  // far would show.
  EXPECT_EQ(later[169 * 320 + 100], kTitleColour);
  EXPECT_EQ(later[186 * 320 + 100], kTitleColour);
  // The title music played.
  EXPECT_FALSE(run.machine->playedBlocks().empty());
}

TEST_F(E2e, InfoScreensAndBackToARestartedTitle) {
  // Retrace at which the title last came up. It is set again on the second visit, so that both
  // bands are taken at the same distance from their own title.
  std::int64_t pass = -1;
  std::array<std::uint8_t, 16 * 240> band1{}, band2{};
  // Copies the credits band, rows 170 to 185 and columns 40 to 279, rails and separators included.
  auto band = [](HeadlessMachine& m, std::array<std::uint8_t, 16 * 240>& out) {
    for (int y = 0; y < 16; ++y) {
      std::copy_n(m.screen().begin() + (170 + y) * 320 + 40, 240, out.begin() + y * 240);
    }
  };
  std::array<std::uint8_t, 10 * 320> heading{};
  bool iconsOk = false;
  Driver driver({
      {"title", TitleShown, [&](HeadlessMachine& m) { pass = m.retraceCount(); }},
      {"60 frames", [&](HeadlessMachine& m) { return m.retraceCount() >= pass + 60; },
       [&](HeadlessMachine& m) {
         band(m, band1);
         // Scan code 60 is F2, which opens the instructions from the title.
         m.typeKey(60, 0);
       }},
      {"instructions", InstructionsShown,
       [&](HeadlessMachine& m) {
         iconsOk = true;
         // Four icons of 21 x 23 pixels stand below each other at column 10, 30 rows apart. They
         // come from the panel part of the sheet, which starts at row 150, 25 columns apart. For w
         // = 2 the corner (10, 125) must be the sheet's (58, 156).
         for (int w = 0; w < 4; ++w) {
           for (int r = 0; r < 23; ++r) {
             for (int c = 0; c < 21; ++c) {
               iconsOk &=
                   Pixel(m, 10 + c, 65 + 30 * w + r) == SheetColour(8 + 25 * w + c, 150 + 6 + r);
             }
           }
         }
         // Kept for the next step: the contact screen must have the same top ten rows as the
         // instructions.
         std::copy_n(m.screen().begin(), heading.size(), heading.begin());
         m.typeKey(57, ' ');
       }},
      {"contact", ContactShown,
       [&](HeadlessMachine& m) {
         EXPECT_TRUE(std::equal(heading.begin(), heading.end(), m.screen().begin()));
         m.typeKey(1, 27);  // any key, Esc too
       }},
      {"title again", TitleShown, [&](HeadlessMachine& m) { pass = m.retraceCount(); }},
      {"60 frames again", [&](HeadlessMachine& m) { return m.retraceCount() >= pass + 60; },
       [&](HeadlessMachine& m) {
         band(m, band2);
         m.typeKey(1, 27);
       }},
  });
  ScriptRun run = Drive(driver, Settings());
  EXPECT_TRUE(iconsOk);
  // Works because both copies are taken 60 frames after their title. Credits that went on from
  // where they had stopped would give another picture.
  EXPECT_EQ(band1, band2);  // the credits started again from line 1
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.console, kClosing);
}

TEST_F(E2e, EmptyCodeLevelOneAbortRetryBackToTitleAndQuit) {
  std::vector<Step> steps{
      {"title", TitleShown, kF1},
      {"code screen", CodeScreenShown, kEnter},
  };
  // PlayAndAbort gives the steps for one level, from its intro to the result of an abort. Its
  // argument labels them, so that a step that never comes tells which attempt it belongs to.
  for (auto& s : PlayAndAbort("first attempt")) steps.push_back(s);
  // On the result screen the left button plays the same level again, while Esc, used after the
  // second attempt, leads back to the title.
  steps.push_back({"retry", kAtOnce, kDown});
  for (auto& s : PlayAndAbort("retry")) steps.push_back(s);
  steps.push_back({"back to the title", kAtOnce, kEsc});
  steps.push_back({"title again", TitleShown, kEsc});
  Driver driver(std::move(steps));
  ScriptRun run = Drive(driver, Settings());
  // Enter with no code typed starts level 1, and a retry stays on that level.
  EXPECT_EQ(run.results, (std::vector<std::string>{"result 1 Aborted", "result 1 Aborted"}));
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.console, kClosing);
  EXPECT_EQ(run.machine->videoMode(), platform::kModeText);
  // The timer must be taken out again by the time the program ends.
  EXPECT_FALSE(run.machine->timerInstalled());
}

// The click that leaves a result screen is still down when the next intro is drawn; the
// intro stays, held or let go, until a click of its own.
TEST_F(E2e, TheNextIntroWaitsForAFreshClick) {
  // Retrace at which the second intro came up; 0 until then, which the observer uses to know that
  // its time has not come.
  std::int64_t since = 0;
  bool introStayed = true;
  std::vector<Step> steps{
      {"title", TitleShown, kF1},
      {"code screen", CodeScreenShown, kEnter},
  };
  for (auto& s : PlayAndAbort("first attempt")) steps.push_back(s);
  // Presses the button without letting go. The release comes in a later step, 70 frames after the
  // intro was first seen.
  steps.push_back({"retry, held", kAtOnce, kDown});
  steps.push_back(
      {"intro", LevelIntroShown, [&](HeadlessMachine& m) { since = m.retraceCount(); }});
  steps.push_back(
      {"held a while", [&](HeadlessMachine& m) { return m.retraceCount() >= since + 70; }, kUp});
  // By now the button has been down for 70 frames and up for about 70 more. Neither the held
  // button nor its release may have started the level.
  steps.push_back({"let go a while",
                   [&](HeadlessMachine& m) { return m.retraceCount() >= since + 140; },
                   [&](HeadlessMachine& m) { introStayed = LevelIntroShown(m) && !Playing(m); }});
  for (auto& s : PlayAndAbort("retry")) steps.push_back(s);
  steps.push_back({"back to the title", kAtOnce, kEsc});
  steps.push_back({"title again", TitleShown, kEsc});
  Driver driver(std::move(steps));
  // Looks at the frames between the intro's coming and 140 frames later. Outside that time other
  // screens are expected, so they must not count.
  driver.observer = [&](HeadlessMachine& m, std::int64_t) {
    if (since > 0 && m.retraceCount() < since + 140 && !LevelIntroShown(m)) introStayed = false;
  };
  ScriptRun run = Drive(driver, Settings());
  EXPECT_TRUE(driver.Done()) << "never came: " << driver.Pending();
  EXPECT_TRUE(introStayed);
  // Exactly two results: the click carried over from the first result screen did not start and end
  // a level of its own.
  EXPECT_EQ(run.results, (std::vector<std::string>{"result 1 Aborted", "result 1 Aborted"}));
}

TEST_F(E2e, ALevelCodeStartsItsLevel) {
  std::string code(gameplay::Level(10).LevelCode);
  // The table's code is turned to lower case, to show that the case of the typed letters does not
  // matter.
  std::transform(code.begin(), code.end(), code.begin(),
                 [](char c) { return char(std::tolower(c)); });
  std::vector<Step> steps{
      {"title", TitleShown, kF1},
      {"code screen", CodeScreenShown,
       [&](HeadlessMachine& m) {
         // Type returns an action, which is called here at once so that Enter follows in the same
         // step. The 9 in front does not belong to the code, and level 10 must start all the same.
         Type("9" + code)(m);
         kEnter(m);
       }},
  };
  for (auto& s : PlayAndAbort("level 10")) steps.push_back(s);
  steps.push_back({"back to the title", kAtOnce, kEsc});
  steps.push_back({"title again", TitleShown, kEsc});
  Driver driver(std::move(steps));
  ScriptRun run = Drive(driver, Settings());
  EXPECT_EQ(run.results, (std::vector<std::string>{"result 10 Aborted"}));
  EXPECT_EQ(run.exitCode, 0);
}

// The screen as the level flow would draw one line of text on black, for comparison.
std::array<std::uint8_t, platform::kScreenBytes> Rendered(std::int16_t x, std::int16_t y,
                                                          std::uint8_t colour,
                                                          const std::string& text) {
  // A machine and a program of its own, so drawing the expected text leaves the machine of the run
  // under test alone.
  platform::HeadlessMachine machine;
  shell::Program program(machine);
  program.display.InitGraphics();
  program.display.EnterGraphicsMode();
  // Font and colour are state of the drawing module and must be set before DrawText, which is
  // given just the place and the text.
  program.draw.ActiveFont = graphics::InfoFont;
  program.draw.SetColour(colour);
  program.draw.DrawText(x, y, text);
  return machine.presentedPixels();
}

// Compares eight rows from y on, so y = 50 covers rows 50 to 57. Columns 0 and 319 are left out,
// and whatever stands at the screen's edges does not count.
bool RowsMatch(const std::array<std::uint8_t, platform::kScreenBytes>& a,
               const std::array<std::uint8_t, platform::kScreenBytes>& b, int y) {
  for (int r = y; r < y + 8; ++r) {
    for (int x = 1; x < 319; ++x) {
      if (a[static_cast<std::size_t>(r * 320 + x)] != b[static_cast<std::size_t>(r * 320 + x)]) {
        return false;
      }
    }
  }
  return true;
}

// The row at 70 is where the won screen gives the code for the next level.
bool WonShown(HeadlessMachine& m) { return ResultShown(m, 9) && TextInRows(m, 70, 9); }
// The lost screen uses the same colour 9 as the won one, so it is known by its rows: text at 50
// and 90, and none at 60.
bool LostShown(HeadlessMachine& m) {
  return ResultShown(m, 9) && TextInRows(m, 50, 9) && !TextInRows(m, 60, 9) && TextInRows(m, 90, 9);
}

// The forge's own data: pictures, samples and music as the game ships them.
struct ForgedE2e : ::testing::Test {
  // Reads the title's palette from the logo picture. This relies on data being declared before
  // title: members are initialised in that order, and the path must exist first.
  ForgedE2e() : title(FilePalette(data + "/gubblogo.grf")) {}
  RunSettings Settings() {
    RunSettings s;
    s.dataDir = data;
    s.frames = kSafetyFrames;
    return s;
  }
  // Hides the free function of the same name and returns a condition instead of being one, so the
  // steps call it with brackets. The condition holds a pointer to the fixture.
  Condition TitleShown() {
    return [this](HeadlessMachine& m) { return m.dac() == title; };
  }
  std::string data = gubbos::testing::ForgedDataDir();
  std::array<std::uint8_t, 768> title;
};

TEST_F(ForgedE2e, ALevelLeftAloneIsLostAndTheLeftButtonRetriesIt) {
  std::array<std::uint8_t, platform::kScreenBytes> lost{};
  std::vector<Step> steps{
      {"title", TitleShown(), kF1},
      {"code screen", CodeScreenShown, kEnter},
      {"intro screen", LevelIntroShown, kDown},
      {"release", kAtOnce, kUp},
      {"lost screen", LostShown,
       [&](HeadlessMachine& m) {
         // The screen has to be copied before the button goes down, since that click leaves it.
         lost = m.presentedPixels();
         m.setButtons(1);
       }},
  };
  for (auto& s : PlayAndAbort("retry")) steps.push_back(s);
  steps.push_back({"back to the title", kAtOnce, kEsc});
  steps.push_back({"title again", TitleShown(), kEsc});
  Driver driver(std::move(steps));
  // Runs without Drive, which belongs to the other fixture, so the check that every step came
  // follows here by hand.
  ScriptRun run = RunScript("", Settings(), [&](HeadlessMachine& m) { driver.Attach(m); });
  EXPECT_TRUE(driver.Done()) << "never came: " << driver.Pending();
  EXPECT_EQ(run.results, (std::vector<std::string>{"result 1 Lost", "result 1 Aborted"}));
  // The line is drawn again at its place in its colour and compared pixel by pixel, which checks
  // wording, position, font and colour in one go.
  EXPECT_TRUE(
      RowsMatch(lost, Rendered(30, 50, 9, "You lost this level. Better luck next time!"), 50));
  EXPECT_TRUE(RowsMatch(lost, Rendered(60, 90, 9, "Press left button to retry level,"), 90));
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.console, kClosing);
}

TEST_F(ForgedE2e, KilledInTheFinaleThePulsingScreenRetriesLevelTen) {
  // The red part of DAC entry 4, the colour of the killed screen, at one retrace after another.
  std::vector<std::uint8_t> red;
  bool killedSeen = false;
  std::int64_t killedAt = -1;
  std::vector<Step> steps{
      {"title", TitleShown(), kF1},
      {"code screen", CodeScreenShown,
       [](HeadlessMachine& m) {
         Type(std::string(gameplay::Level(10).LevelCode))(m);
         kEnter(m);
       }},
      {"intro screen", LevelIntroShown, kDown},
      {"release", kAtOnce, kUp},
      {"killed screen", [](HeadlessMachine& m) { return ResultShown(m, 4); },
       [&](HeadlessMachine& m) {
         killedSeen = true;
         killedAt = m.retraceCount();
       }},
      {"two periods of the pulse",
       [&](HeadlessMachine& m) { return m.retraceCount() >= killedAt + 260; }, kDown},
  };
  for (auto& s : PlayAndAbort("retry")) steps.push_back(s);
  steps.push_back({"back to the title", kAtOnce, kEsc});
  steps.push_back({"title again", TitleShown(), kEsc});
  Driver driver(std::move(steps));
  driver.observer = [&](HeadlessMachine& m, std::int64_t) {
    // Byte 12 is the red of entry 4, since 3 * 4 = 12. Sampling starts when the killed screen is
    // seen and stops at 250, so later screens do not get in.
    if (killedAt >= 0 && red.size() < 250) red.push_back(m.dac()[12]);
  };
  ScriptRun run = RunScript("", Settings(), [&](HeadlessMachine& m) { driver.Attach(m); });
  EXPECT_TRUE(driver.Done()) << "never came: " << driver.Pending();
  EXPECT_TRUE(killedSeen);
  EXPECT_EQ(run.results, (std::vector<std::string>{"result 10 Killed", "result 10 Aborted"}));
  ASSERT_EQ(red.size(), 250u);
  EXPECT_EQ(*std::min_element(red.begin(), red.end()), 0);
  EXPECT_EQ(*std::max_element(red.begin(), red.end()), 63);
  // The pulse moves by exactly one at every retrace and does not rest at its ends, as in 62, 63,
  // 62. The first pair of samples is left out of the check.
  for (std::size_t i = 2; i < red.size(); ++i) {
    EXPECT_EQ(std::abs(int(red[i]) - int(red[i - 1])), 1) << i;
  }
  EXPECT_EQ(run.exitCode, 0);
}

TEST_F(ForgedE2e, AWonLevelShowsTheNextLevelsCodeAndGoesOnThere) {
  // Without level pictures the world is empty: every gubbo falls out of it, the level is won.
  ScratchDir noLevels;
  for (const auto& entry : std::filesystem::directory_iterator(data)) {
    // The comparison minds the case: the level pictures start with GUB in capitals, while
    // gubbos.grf and gubblogo.grf are copied and the title still has its palette.
    if (!entry.path().filename().string().starts_with("GUB")) {
      std::filesystem::copy(entry.path(), noLevels.path() / entry.path().filename());
    }
  }
  RunSettings settings = Settings();
  settings.dataDir = noLevels.path().string();
  std::array<std::uint8_t, platform::kScreenBytes> won{};
  std::vector<Step> steps{
      {"title", TitleShown(), kF1},
      {"code screen", CodeScreenShown, kEnter},
      {"intro screen", LevelIntroShown, kDown},
      {"release", kAtOnce, kUp},
      {"won screen", WonShown,
       [&](HeadlessMachine& m) {
         won = m.presentedPixels();
         m.setButtons(1);
       }},
  };
  for (auto& s : PlayAndAbort("level 2")) steps.push_back(s);
  steps.push_back({"back to the title", kAtOnce, kEsc});
  steps.push_back({"title again", TitleShown(), kEsc});
  Driver driver(std::move(steps));
  ScriptRun run = RunScript("", settings, [&](HeadlessMachine& m) { driver.Attach(m); });
  EXPECT_TRUE(driver.Done()) << "never came: " << driver.Pending();
  // The click on the won screen leads to level 2 and not to level 1 again.
  EXPECT_EQ(run.results, (std::vector<std::string>{"result 1 Won", "result 2 Aborted"}));
  const std::string codeLine =
      "The code for level 2 is " + std::string(gameplay::Level(2).LevelCode);
  EXPECT_TRUE(RowsMatch(won, Rendered(30, 70, 9, codeLine), 70));
  EXPECT_TRUE(RowsMatch(won, Rendered(30, 50, 9, "You won this level..."), 50));
  EXPECT_EQ(run.exitCode, 0);
}

TEST_F(E2e, MissingMusicEndsAfterTheIntroAndTheSamples) {
  ScratchDir noMusic;
  // Writes the fixture's files without the music; the rest is there, so nothing else stops the
  // start-up.
  MakeFixtureData(noMusic.path(), {.music = false});
  RunSettings settings = Settings();
  settings.dataDir = noMusic.path().string();
  ScriptRun run = RunScript("", settings);
  EXPECT_EQ(run.exitCode, 0);
  // The two lines of the report, then where the file was looked for.
  EXPECT_EQ(run.console,
            kMusicLines + "File have_fun.fmf, looked for in " + noMusic.path().string() + "\n");
  // The exact order of opening: the sheet, the samples in the order of their table, then the
  // music. The list includes attempts that fail, since the missing music file is in it, and
  // nothing is opened afterwards.
  std::vector<std::string> expected{"gubbos.grf"};
  for (auto name : sound::SampleFiles) expected.emplace_back(name);
  expected.emplace_back("have_fun.fmf");
  EXPECT_EQ(run.machine->openedFiles(), expected);
  // 181 frames of slide-in and 191 of the fade make 372, so the music is missed only after the
  // intro.
  EXPECT_GE(run.machine->retraceCount(), 181 + 191);  // the intro played
  EXPECT_EQ(run.machine->videoMode(), platform::kModeText);
}

TEST_F(E2e, FileErrorsEndThroughTheRunTimeErrorInTextMode) {
  // A case either removes a file or makes the machine report a fault on one that is there; the
  // unused field stays empty.
  struct Case {
    std::string name;
    std::string removed;
    std::vector<platform::FileFault> faults;
    int code;
  };
  using Kind = platform::FileFault::Kind;
  const std::vector<Case> cases{
      {"a missing sample", "bing.smp", {}, platform::kErrorFileNotFound},
      {"a sample that cannot be read",
       "",
       {{"hark.smp", Kind::IoError, 10}},
       platform::kErrorDiskRead},
      {"a sprite sheet that cannot be read",
       "",
       {{"gubbos.grf", Kind::IoError, 5000}},
       platform::kErrorDiskRead},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    MakeFixtureData(dir.path());
    if (!c.removed.empty()) std::filesystem::remove(dir.path() / c.removed);
    RunSettings settings = Settings();
    settings.dataDir = dir.path().string();
    settings.fileFaults = c.faults;
    ScriptRun run = RunScript("", settings);
    EXPECT_EQ(run.exitCode, c.code) << c.name;
    // The start of the line with its number is compared here; the full wording is the matter of
    // the next test.
    EXPECT_TRUE(run.console.starts_with("Runtime error " + std::to_string(c.code))) << c.name;
    EXPECT_EQ(run.console.find(shell::kClosingLine), std::string::npos) << c.name;
    EXPECT_EQ(run.machine->videoMode(), platform::kModeText) << c.name;
    EXPECT_TRUE(run.notes.empty()) << c.name;
  }
}

// What a player sees when a data file cannot be opened: why, as DOS numbers it, and which file
// was looked for where. A pipe under a sample's name must not hang the game.
TEST_F(E2e, ASampleThatCannotBeOpenedSaysWhyAndWhere) {
  struct Case {
    std::string name;
    std::string sample;
    int code;
    std::string text;
  };
  const std::vector<Case> cases{
      {"a pipe", "knirk.smp", platform::kErrorFileAccessDenied, "file access denied"},
      {"a folder", "bing.smp", platform::kErrorFileAccessDenied, "file access denied"},
      {"a link to itself", "hark.smp", platform::kErrorPathNotFound, "path not found"},
      {"the wrong folder", "knirk.smp", platform::kErrorFileNotFound, "file not found"},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    // For the wrong folder the directory stays empty. The report still names a sample and not the
    // sprite sheet, because the program goes on without a sheet.
    if (c.name != "the wrong folder") {
      MakeFixtureData(dir.path());
      // The real file must go first, or the pipe, folder or link could not take its name.
      std::filesystem::remove(dir.path() / c.sample);
      if (c.name == "a pipe") {
        // Opening a pipe for reading normally waits until somebody writes to it, and nobody does
        // here, so a plain open would never return.
        ASSERT_EQ(mkfifo((dir.path() / c.sample).c_str(), 0644), 0);
      }
      if (c.name == "a folder") std::filesystem::create_directory(dir.path() / c.sample);
      // The link's target is its own name, so following it never reaches a file.
      if (c.name == "a link to itself")
        std::filesystem::create_symlink(c.sample, dir.path() / c.sample);
    }
    RunSettings settings = Settings();
    settings.dataDir = dir.path().string();
    ScriptRun run = RunScript("", settings);
    EXPECT_EQ(run.exitCode, c.code) << c.name;
    // The whole console is compared: the error's number, text and file on the first line, the
    // folder on the second.
    EXPECT_EQ(run.console, "Runtime error " + std::to_string(c.code) + ": " + c.text + ": " +
                               c.sample + "\nFile " + c.sample + ", looked for in " +
                               dir.path().string() + "\n")
        << c.name;
    EXPECT_EQ(run.machine->videoMode(), platform::kModeText) << c.name;
  }
}

// A sample the player may not read, met the way an operator would: the tool run by a user
// without the right (root reads everything, so a root run drops to nobody for it).
TEST_F(E2e, ASampleWithoutReadPermissionIsFileAccessDenied) {
  ScratchDir dir;
  // Two folders, because the run must be able to read one and write its log to the other.
  const std::filesystem::path data = dir.path() / "data", out = dir.path() / "out";
  std::filesystem::create_directories(data);
  std::filesystem::create_directories(out);
  MakeFixtureData(data);
  std::filesystem::permissions(data / "knirk.smp", std::filesystem::perms::none);
  // Whatever the umask: the user of the run reaches the folders and writes its log.
  using std::filesystem::perms;
  for (const auto& folder : {dir.path(), data})
    std::filesystem::permissions(folder, perms::owner_all | perms::group_read | perms::group_exec |
                                             perms::others_read | perms::others_exec);
  std::filesystem::permissions(out, perms::all);
  std::string user;
  // Root may read a file without any permission bits, so the sample would open and the test would
  // show nothing. Without setpriv to change the user, the test is skipped.
  if (::geteuid() == 0) {
    if (std::system("command -v setpriv >/dev/null 2>&1") != 0) GTEST_SKIP() << "no setpriv";
    user = "setpriv --reuid=65534 --regid=65534 --clear-groups ";
  }
  const std::string log = (out / "run.log").string();
  // The paths go through a shell, so they are quoted; a space in the scratch folder's name would
  // otherwise split them.
  const std::string command = user + gubbos::testing::ShellQuote(GUBBOS_HEADLESS_BIN) + " --data " +
                              gubbos::testing::ShellQuote(data.string()) + " --frames 3000 --log " +
                              gubbos::testing::ShellQuote(log) + " >/dev/null 2>&1";
  const int status = std::system(command.c_str());
  // The exit status means something only if the process ended by itself and was not killed by a
  // signal, so this comes before WEXITSTATUS.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), platform::kErrorFileAccessDenied);
  std::ifstream in(log);
  std::stringstream text;
  text << in.rdbuf();
  // The log holds the same two lines as the console would, then the exit code on a line of its
  // own.
  EXPECT_EQ(text.str(),
            "Runtime error 5: file access denied: knirk.smp\nFile knirk.smp, looked for in " +
                data.string() + "\nexit 5\n");
}

// Whatever fails underneath the program (here the machine, as when the system refuses the
// timer's thread) ends it through the run-time error, saying what it was.
TEST_F(E2e, AFailureUnderneathTheProgramIsAReportedRunTimeError) {
  ScriptRun run = RunScript("", Settings(), [](HeadlessMachine& m) {
    // The exception is thrown from inside the machine at retrace 50, during the intro, so it
    // travels up through the program's own code while graphics mode is on.
    m.onRetrace = [](std::int64_t retrace) {
      if (retrace == 50) throw std::runtime_error("the timer could not be started: no threads");
    };
  });
  EXPECT_EQ(run.exitCode, platform::kErrorUnhandled);
  // The exception's own text follows the number, so the reason is not lost.
  EXPECT_EQ(run.console, "Runtime error 217: the timer could not be started: no threads\n");
  EXPECT_EQ(run.machine->videoMode(), platform::kModeText);
  EXPECT_TRUE(run.notes.empty());
}

TEST_F(E2e, MissingSpriteSheetLeavesSpritesAndPanelBlack) {
  ScratchDir noSheet;
  MakeFixtureData(noSheet.path(), {.sheet = false});
  RunSettings settings = Settings();
  settings.dataDir = noSheet.path().string();
  bool iconsBlack = false, paletteBlack = false;
  Driver driver({
      {"title", TitleShown, kF2},
      {"instructions", [](HeadlessMachine& m) { return Pixel(m, 0, 0) == 29; },
       [&](HeadlessMachine& m) {
         // Starts as true and is cleared by the first pixel that is not 0. It is false outside
         // this step, so a screen that never comes cannot pass.
         iconsBlack = true;
         for (int w = 0; w < 4; ++w) {
           for (int r = 0; r < 23; ++r) {
             for (int c = 0; c < 21; ++c) iconsBlack &= Pixel(m, 10 + c, 65 + 30 * w + r) == 0;
           }
         }
         const auto dac = m.dac();
         // The game palette comes from the sheet, so without one all 768 bytes stay 0. The screen
         // is therefore told by its pixel values, which do not depend on the palette.
         paletteBlack = std::all_of(dac.begin(), dac.end(), [](std::uint8_t v) { return v == 0; });
         m.typeKey(57, ' ');
       }},
      {"contact", [](HeadlessMachine& m) { return Pixel(m, 10, 65) == 29; }, Key(57, ' ')},
      {"title again", TitleShown, kEsc},
  });
  ScriptRun run = Drive(driver, settings);
  EXPECT_TRUE(iconsBlack);
  EXPECT_TRUE(paletteBlack);
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.console, kClosing);
}

TEST_F(E2e, EndOfRunInPlayOrMenuShutsDownCleanly) {
  // The run starts directly in level 1 and is ended by the frame limit, at two different moments.
  for (std::int64_t frames : {600, 1200}) {
    RunSettings settings = Settings();
    settings.level = 1;
    settings.frames = frames;
    ScriptRun run = RunScript("", settings);
    EXPECT_EQ(run.exitCode, 0) << frames;
    EXPECT_EQ(run.console, kClosing) << frames;
    EXPECT_FALSE(run.machine->timerInstalled()) << frames;
    // The limit may come before the level has a result, so none is allowed as well as one.
    EXPECT_LE(run.results.size(), 1u) << frames;
    EXPECT_TRUE(run.notes.empty()) << frames;
  }
}

TEST_F(E2e, ToolRunsFromScripts) {
  auto noMouse = RunTool({"--data", data.path().string(), "--no-mouse"});
  EXPECT_EQ(noMouse.exitCode, 0);
  EXPECT_EQ(noMouse.out, kMouseLines);

  // The click at 30 to 32 leaves the level's intro. When play begins is not fixed, so Esc is sent
  // three times.
  auto level = RunTool({"--data", data.path().string(), "--level", "2", "--frames", "20000"},
                       "30 down\n32 up\n# Esc in play, whenever it comes\n"
                       "1000 key esc\n2000 key esc\n3000 key esc\n");
  EXPECT_EQ(level.exitCode, 0);
  // The line before the last is read below, which needs at least two lines.
  ASSERT_GE(level.logLines.size(), 2u);
  EXPECT_EQ(level.logLines.back(), "exit 0");
  // Only the start is compared, so the level must be 2 but its outcome is left open.
  EXPECT_EQ(level.logLines[level.logLines.size() - 2].rfind("result 2 ", 0), 0u);
  EXPECT_TRUE(level.out.ends_with(kClosing));
}

}  // namespace
}  // namespace gubbos::e2e
