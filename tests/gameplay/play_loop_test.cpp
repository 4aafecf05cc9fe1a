/*
 * These tests set up a level with SetUpLevel and then run it frame by frame with RunFrame, feeding
 * mouse and keys through the headless machine between frames. A frame takes in the input, scrolls,
 * fires, moves the gubbos once the hatch is open, and tests the end conditions. Start has to come
 * before Frames, since it builds the level and installs the timer hook. Some tests then write play
 * fields or records directly to reach a late state quickly. The last test runs a whole attempt
 * through PlayLevel instead.
 */
#include "gameplay/play_loop.h"

#include <gtest/gtest.h>

#include "gameplay/level_table.h"
#include "gameplay/play_fixture.h"

namespace gubbos::gameplay {
namespace {

struct PlayLoopTest : testing::PlayFixture {
  // The effects are registered as the tick routine first, because SetUpLevel leaves the timer
  // running.
  void Start(std::uint8_t level) {
    program.timer.SetTickProc(&program.effects, 1);
    play.SetUpLevel(level);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) play.RunFrame();
  }
  // The position and button stay as set until the next call, so one call holds for all the frames
  // that follow.
  void Mouse(int x, int y, bool left = false) {
    machine.moveMouse(x, y);
    machine.setButtons(left ? 1 : 0);
  }
};

TEST_F(PlayLoopTest, SetUpFollowsTheLevelTables) {
  for (std::uint8_t level = 1; level <= 10; ++level) {
    Start(level);
    const LevelSetupEntry& s = LevelSetup[level];
    SCOPED_TRACE(int(level));
    EXPECT_EQ(play.ScrollX, level == 10 ? 160 : 0);
    EXPECT_EQ(play.HatchCountdown, 8);
    EXPECT_EQ(play.SpawnX, s.HatchX + 8);
    EXPECT_EQ(play.SpawnY, s.HatchY + (level == 10 ? 5 : 2));
    EXPECT_EQ(play.Ammo, s.Ammo);
    EXPECT_EQ(play.FiringEnabled, level != 10);
    EXPECT_EQ(play.SelectedWeapon, kNoWeapon);
    EXPECT_EQ(play.FinaleCountdown, 254);
    EXPECT_EQ(play.PrevMouseY, 160);
    EXPECT_EQ(play.Result, PlayResult::Running);
    EXPECT_EQ(program.draw.ActiveFont, graphics::PlayFont);
    EXPECT_EQ(program.display.DrawTarget, program.display.Screen());
    EXPECT_TRUE(machine.timerInstalled());
    const int count = gameplay::Level(level).GubboCount;
    for (int n = 1; n <= 40; ++n) EXPECT_EQ(gubbos.Record(n).Used, n <= count) << n;
    // Entry 31 is pure blue in every level.
    EXPECT_EQ(play.PlayPalette[93], 0);
    // Entry 31 starts at offset 31 * 3 = 93, so offset 95 is its blue part, at the full value of
    // 63.
    EXPECT_EQ(play.PlayPalette[95], 63);
    // The hook is taken out again because the next pass installs it anew through Start.
    program.timer.RemoveTickHook();
  }
  EXPECT_EQ(LevelSetup[1].ComputerX, 572);
  EXPECT_EQ(LevelSetup[9].Ammo, (std::array<std::uint8_t, 4>{25, 8, 5, 9}));
  EXPECT_EQ(LevelSetup[10].Ammo, (std::array<std::uint8_t, 4>{100, 20, 20, 20}));
}

TEST_F(PlayLoopTest, SetUpShowsThePanelWithItsLabelsAndReadsItsBevelColours) {
  auto& panel = program.resources.PanelImage;
  // The pattern uses only the values 1 to 11, so colour 13 on the screen can only come from the
  // label text. The last byte becomes 77, a value found nowhere else, which shows where PanelDark
  // is read from.
  for (std::size_t i = 0; i < panel.size(); ++i) panel[i] = static_cast<std::uint8_t>(i % 11 + 1);
  panel[15999] = 77;
  program.resources.GamePalette[36] = 1;
  program.resources.GamePalette[37] = 2;
  program.resources.GamePalette[38] = 3;
  Start(1);
  const std::uint8_t* screen = program.display.Screen();
  for (int i = 0; i < 16000; ++i) {
    const int x = i % 320;
    const int y = 150 + i / 320;
    const bool label = y >= 185 && y <= 192 && x >= 145 && x < 240;
    // The panel starts at row 150, offset 48000. Inside the label box a pixel may be text or
    // panel, but everywhere else it must equal the panel image.
    if (!label || screen[48000 + i] != 13) {
      ASSERT_EQ(screen[48000 + i], panel[static_cast<std::size_t>(i)]) << x << "," << y;
    }
  }
  EXPECT_EQ(play.PanelLight, 1);
  EXPECT_EQ(play.PanelDark, 77);
  EXPECT_EQ(play.PlayPalette[36], 1);
  EXPECT_EQ(play.PlayPalette[38], 3);
  // The palette is shown and the cursor shape installed, hot spot at the tip.
  EXPECT_EQ(machine.dac()[37], 2);
  EXPECT_EQ(machine.dac()[95], 63);
  EXPECT_EQ(machine.cursorMasks(), program.resources.Cursor);
  EXPECT_EQ(machine.cursorHotX(), 0);
  EXPECT_EQ(program.mouse.MouseX, 0);  // not polled yet
}

TEST_F(PlayLoopTest, TheFinaleNeverOpensItsSecondPicture) {
  Start(10);
  for (const std::string& name : machine.openedFiles()) EXPECT_NE(name, "NOT USED");
}

TEST_F(PlayLoopTest, TheMouseOnAViewEdgeScrollsTenPerFrameUpToTheLimits) {
  Start(1);
  Mouse(319, 60);
  // The limit of 320 is reached after 32 frames, and the two frames left over show that the view
  // stays there.
  for (int frame = 1; frame <= 34; ++frame) {
    play.RunFrame();
    EXPECT_EQ(play.ScrollX, std::min(10 * frame, 320)) << frame;
  }
  // Row 149 is the last row of the view and still scrolls. Row 150, tested below, belongs to the
  // panel.
  Mouse(0, 149);
  for (int frame = 1; frame <= 34; ++frame) {
    play.RunFrame();
    EXPECT_EQ(play.ScrollX, std::max(320 - 10 * frame, 0)) << frame;
  }
  // The panel's edge columns do not scroll.
  Mouse(319, 150);
  Frames(3);
  EXPECT_EQ(play.ScrollX, 0);
}

TEST_F(PlayLoopTest, CursorKeysScrollOneStepPerFrameWithinTheWorld) {
  Start(1);
  Mouse(160, 60);
  for (int i = 0; i < 3; ++i) machine.typeKey(input::kScanLeft, 0);
  Frames(1);
  EXPECT_EQ(play.ScrollX, 0);
  for (int i = 0; i < 3; ++i) machine.typeKey(input::kScanRight, 0);
  // One key is read per frame. The two left-arrow keys still waiting use up two of these frames at
  // scroll 0, and only the third reads a right-arrow key and gives 10.
  Frames(3);  // two keys are still left over from the first frame
  EXPECT_EQ(play.ScrollX, 10);
  Frames(3);
  EXPECT_EQ(play.ScrollX, 30);
  play.ScrollX = 320;
  machine.typeKey(input::kScanRight, 0);
  machine.typeKey(input::kScanDown, 0);  // read and ignored
  // Two frames are needed to empty the queue, one for each key.
  Frames(2);
  EXPECT_EQ(play.ScrollX, 320);
  EXPECT_EQ(machine.keysQueued(), 0u);
  EXPECT_EQ(play.Result, PlayResult::Running);
}

TEST_F(PlayLoopTest, APressInTheMiniMapCentresTheViewOnIt) {
  struct Case {
    int x, y;
    int scroll;
  };
  // The scroll is ten times the distance from column 266, held between 0 and 320: 267 gives 10,
  // 290 gives 240, and 298 would already give exactly 320. The map covers columns 250 to 313 and
  // rows 160 to 189, and a press beside it leaves the 100 set beforehand.
  const Case cases[] = {{250, 160, 0},   {266, 170, 0},   {267, 170, 10},  {290, 175, 240},
                        {298, 189, 320}, {313, 189, 320}, {249, 170, 100}, {314, 170, 100},
                        {280, 159, 100}, {280, 190, 100}};
  Start(1);
  for (const Case& c : cases) {
    play.ScrollX = 100;
    Mouse(c.x, c.y, true);
    Frames(1);
    EXPECT_EQ(play.ScrollX, c.scroll) << c.x << "," << c.y;
  }
}

TEST_F(PlayLoopTest, TheFinaleNeverScrolls) {
  Start(10);
  // Presses are ignored while firing is disabled, so without this line the mini-map press would
  // prove nothing.
  play.FiringEnabled = true;  // as after the wake-up
  Mouse(290, 170, true);      // mini-map press: swallowed
  Frames(2);
  Mouse(0, 60);
  Frames(2);
  Mouse(319, 60);
  Frames(2);
  machine.typeKey(input::kScanLeft, 0);
  machine.typeKey(input::kScanRight, 0);
  Frames(2);
  EXPECT_EQ(play.ScrollX, 160);
}

TEST_F(PlayLoopTest, PressesAreIgnoredUntilFiringIsEnabled) {
  Start(10);
  play.SelectedWeapon = kMachineGun;
  // Set-up of level 10 leaves firing disabled, so a held button with a weapon chosen must not use
  // up any of the 100 rounds.
  Mouse(100, 60, true);
  Frames(3);
  EXPECT_EQ(play.Ammo[kMachineGun], 100);
}

TEST_F(PlayLoopTest, EndConditionsOverrideInOrder) {
  struct Case {
    std::uint8_t out;
    bool allEntered;
    std::uint8_t in, needed, finale;
    PlayResult before, after;
  };
  using R = PlayResult;
  // Later conditions replace earlier ones. With nobody out and all entered the result is Won, 5 in
  // of 5 needed turns it into Lost, and a finale countdown of 0 turns that into Killed. Won also
  // replaces Aborted. The last case stays one short of losing and one step short of the
  // countdown's end.
  const Case cases[] = {
      {0, true, 0, 5, 254, R::Running, R::Won},      {0, false, 0, 5, 254, R::Running, R::Running},
      {1, true, 0, 5, 254, R::Running, R::Running},  {0, true, 5, 5, 254, R::Running, R::Lost},
      {3, false, 6, 5, 254, R::Running, R::Lost},    {0, true, 5, 5, 0, R::Running, R::Killed},
      {2, false, 0, 1, 0, R::Running, R::Killed},    {0, true, 0, 5, 254, R::Aborted, R::Won},
      {1, false, 0, 5, 254, R::Aborted, R::Aborted}, {1, false, 4, 5, 2, R::Running, R::Running},
  };
  for (const Case& c : cases) {
    play.OutCount = c.out;
    play.AllEntered = c.allEntered;
    play.InCount = c.in;
    play.GubbosNeeded = c.needed;
    play.FinaleCountdown = c.finale;
    play.Result = c.before;
    play.TestEndConditions();
    EXPECT_EQ(play.Result, c.after) << int(c.out) << c.allEntered << int(c.in) << int(c.finale);
  }
}

TEST_F(PlayLoopTest, EscInTheFrameOfTheWinStillWins) {
  Start(1);
  // The gubbos are first updated in frame 8, when the hatch countdown reaches 0, so emptying the
  // table afterwards counts as a win in the next frame.
  Frames(8);
  for (int n = 1; n <= 40; ++n) gubbos.Record(n).Used = false;
  machine.typeKey(input::kScanEsc, 27);
  Frames(1);
  EXPECT_EQ(play.Result, PlayResult::Won);
}

TEST_F(PlayLoopTest, EscAbortsAndOtherKeysAreIgnored) {
  Start(1);
  machine.typeKey(0x1E, 'a');
  Frames(1);
  EXPECT_EQ(play.Result, PlayResult::Running);
  machine.typeKey(input::kScanEsc, 27);
  Frames(1);
  EXPECT_EQ(play.Result, PlayResult::Aborted);
}

TEST_F(PlayLoopTest, AGubboRemovedWhileOthersWaitDoesNotWin) {
  Start(1);
  // The first gubbo enters in frame 17, so after 18 frames it is in the level while the others
  // still wait.
  Frames(8 + 10);  // the first gubbo has entered
  ASSERT_TRUE(gubbos.Record(1).InLevel());
  gubbos.Record(1).Used = false;
  Frames(5);
  // Nobody is out, which alone looks like a win. The waiting records keep AllEntered false, and
  // that holds the win back.
  EXPECT_EQ(play.OutCount, 0);
  EXPECT_FALSE(play.AllEntered);
  EXPECT_EQ(play.Result, PlayResult::Running);
}

TEST_F(PlayLoopTest, TheFirstGubboEntersInFrameSeventeen) {
  Start(1);
  for (int frame = 1; frame <= 17; ++frame) {
    play.RunFrame();
    // The first update comes in frame 8, and record 1 needs ten of them, which makes frame 17.
    EXPECT_EQ(gubbos.Record(1).Init == 0, frame >= 17) << frame;
    EXPECT_EQ(play.HatchCountdown, std::max(0, 8 - frame));
    EXPECT_FALSE(play.AllEntered);
  }
  EXPECT_EQ(gubbos.Record(1).X, 42);
  EXPECT_EQ(gubbos.Record(1).Y, 55);
}

TEST_F(PlayLoopTest, TheHatchCreaksInTheFirstFrameOnly) {
  Start(1);
  ForgetSamples();
  Frames(1);
  EXPECT_EQ(Started(), std::vector<int>{1});
  ForgetSamples();
  Frames(7);
  EXPECT_EQ(Started(), std::vector<int>{});
}

// The first tick of an attempt plays the mix buffer as set-up left it: silence, not a click
// at full negative scale.
TEST_F(PlayLoopTest, TheFirstTickOfALevelPlaysSilence) {
  // The odd value 7 shows that set-up really rewrites the buffer. Silence is 128, the middle of
  // the unsigned 8-bit range.
  program.effects.EffectsMixBuffer.fill(7);
  Start(1);
  for (const std::uint8_t sample : program.effects.EffectsMixBuffer) ASSERT_EQ(sample, 128);
}

TEST_F(PlayLoopTest, TheMachineGunFiresEveryFrameWhileTheButtonIsHeld) {
  Start(1);
  play.SelectedWeapon = kMachineGun;
  Mouse(51, 66, true);  // on the spawn point: the waiting gubbos are not hit
  for (int frame = 1; frame <= 5; ++frame) {
    ForgetSamples();
    play.RunFrame();
    EXPECT_EQ(play.Ammo[kMachineGun], 50 - frame);
    // The first frame also starts the hatch's sample, so the shot's sample is searched for in the
    // list instead of being compared with all of it.
    const std::vector<int> started = Started();
    EXPECT_NE(std::find(started.begin(), started.end(), 3), started.end()) << frame;
  }
  for (int n = 1; n <= 15; ++n) EXPECT_NE(gubbos.Record(n).Job, Dying);
}

TEST_F(PlayLoopTest, TheFinaleCountdownRunsWhileAnyGubboFires) {
  Start(10);
  Frames(8);
  // Stand-in for the wake-up: record 3 in the level, firing.
  Gubbo& g = gubbos.Record(3);
  g.Init = 0;
  g.Job = Fire;
  // The countdown falls by 2 per frame from 254, so it reaches 0 in frame 127. The red of palette
  // entry 0 rises with it: 250 gives 63 - 62 = 1, and 0 gives the full 63.
  for (int frame = 1; frame <= 127; ++frame) {
    ASSERT_EQ(play.Result, PlayResult::Running) << frame;
    play.RunFrame();
    EXPECT_EQ(play.FinaleCountdown, 254 - 2 * frame);
    EXPECT_EQ(machine.dac()[0], 63 - play.FinaleCountdown / 4);
  }
  EXPECT_EQ(play.Result, PlayResult::Killed);
}

TEST_F(PlayLoopTest, BothShiftsAndCtrlOpenTheInspectorAtTheEndOfEveryFrame) {
  Start(1);
  Mouse(160, 60);
  // Keys for the inspector arrive only once it waits for them, after the frame's retrace.
  std::int64_t feedFrom = 0;
  // The fixture's Feed would hand over keys from the first retrace, and the play loop would read
  // them itself. This hook holds them back until feedFrom, which is moved on before each frame.
  machine.onRetrace = [&](std::int64_t retrace) {
    if (retrace >= feedFrom && !pendingKeys.empty()) {
      machine.typeKey(pendingKeys.front().first, pendingKeys.front().second);
      pendingKeys.pop_front();
    }
  };
  machine.setShiftBits(0x07);
  Edit('j', "7");
  Esc();
  feedFrom = machine.retraceCount() + 2;
  Frames(1);
  EXPECT_EQ(gubbos.Record(1).Job, 7);
  EXPECT_TRUE(pendingKeys.empty());
  // Still held: it opens again at the end of the next frame.
  Down();
  Edit('j', "8");
  Esc();
  feedFrom = machine.retraceCount() + 2;
  Frames(1);
  EXPECT_EQ(gubbos.Record(2).Job, 8);
  EXPECT_EQ(play.Result, PlayResult::Running);
  // Both Shifts without Ctrl: the play loop reads the Esc itself.
  machine.setShiftBits(0x03);
  machine.typeKey(input::kScanEsc, 27);
  Frames(1);
  EXPECT_EQ(play.Result, PlayResult::Aborted);
}

TEST_F(PlayLoopTest, TheAttemptEndsOnlyAfterTheVoicesFallSilent) {
  // The hatch's creak lasts ten ticks; Esc is read in the first frame.
  program.effects.SampleSlots[1].bytes.assign(5000, 200);
  program.effects.SampleSlots[1].length = 5000;
  // PlayLevel does the set-up itself, so Start is not used and only the tick routine has to be
  // registered here.
  program.timer.SetTickProc(&program.effects, 1);
  machine.typeKey(input::kScanEsc, 27);
  const std::int64_t start = machine.nowUs();
  EXPECT_EQ(play.PlayLevel(1), PlayResult::Aborted);
  EXPECT_EQ(play.FrameCount, 1u);
  EXPECT_TRUE(program.effects.VoicesIdle());
  EXPECT_FALSE(machine.timerInstalled());
  EXPECT_FALSE(program.mouse.CursorShown);
  // The lower bound includes ten ticks of about 54900 microseconds each, the time the long creak
  // needs to play out after Esc.
  EXPECT_GE(machine.nowUs() - start, 800000 + 10 * 54900);
}

}  // namespace
}  // namespace gubbos::gameplay
