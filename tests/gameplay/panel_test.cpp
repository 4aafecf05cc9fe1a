/*
 * These tests press the left button on the control panel and run HandlePanelPress, which handles
 * the whole press and comes back only when it is over. Input that has to arrive while it runs is
 * therefore queued on the machine for later retraces before the call. The results are read from
 * the selected weapon, the sample started, the cursor and the time that has passed.
 */
#include "gameplay/panel.h"

#include <gtest/gtest.h>

#include "gameplay/play_fixture.h"

namespace gubbos::gameplay {
namespace {

using Event = platform::InputEvent;

struct PanelTest : testing::PlayFixture {
  std::int64_t now() const { return machine.retraceCount(); }

  // Input at retraces counted from now.
  void At(std::int64_t dr, Event::Kind kind, int x = 0, int y = 0) {
    Event e;
    // The event's time is relative to the moment of this call, so a whole script can be queued in
    // one go as long as no retrace passes in between.
    e.retrace = now() + dr;
    e.kind = kind;
    e.x = x;
    e.y = y;
    machine.addEvents({e});
  }
  // The left button goes down at (x, y), as the play loop's poll saw it.
  void PressAt(int x, int y) {
    machine.moveMouse(x, y);
    machine.setButtons(1);
    // The two calls above change only the machine. The poll brings the position and button into
    // program.mouse.
    program.mouse.PollMouse();
  }
};

TEST_F(PanelTest, WeaponButtonsSoundSelectAndWaitForTheRelease) {
  struct Case {
    int x, y;
    int sample;
    std::uint8_t weapon;
  };
  // The buttons cover columns 8 to 28, 33 to 53, 58 to 78 and 83 to 103, in rows 156 to 178. Most
  // points here lie on a corner, borders included.
  const Case cases[] = {{8, 156, 2, kMachineGun}, {28, 178, 2, kMachineGun}, {33, 156, 8, kBomb},
                        {53, 178, 8, kBomb},      {58, 160, 8, kMine},       {78, 170, 8, kMine},
                        {83, 156, 9, kGun},       {103, 178, 9, kGun}};
  for (const Case& c : cases) {
    // The weapon is cleared so that each case shows its own press at work and not the choice of
    // the case before.
    play.SelectedWeapon = kNoWeapon;
    PressAt(c.x, c.y);
    At(20, Event::Kind::Up);
    ForgetSamples();
    const std::int64_t start = now();
    play.panel.HandlePanelPress();
    SCOPED_TRACE(::testing::Message() << c.x << "," << c.y);
    EXPECT_EQ(play.SelectedWeapon, c.weapon);
    EXPECT_EQ(Started(), std::vector<int>{c.sample});
    EXPECT_GE(now(), start + 20);
    EXPECT_FALSE(program.mouse.MouseLeft);
    EXPECT_TRUE(program.mouse.CursorShown);
    EXPECT_EQ(play.PrevMouseY, c.y);
  }
}

TEST_F(PanelTest, TheButtonStaysPressedForATenthOfASecondEvenWhenLetGoAtOnce) {
  PressAt(40, 160);
  // The button is already up before the call, so the wait of 100000 microseconds cannot come from
  // waiting for the release.
  machine.setButtons(0);
  const std::int64_t start = machine.nowUs();
  play.panel.HandlePanelPress();
  EXPECT_GE(machine.nowUs() - start, 100000);
  EXPECT_EQ(play.SelectedWeapon, kBomb);
}

TEST_F(PanelTest, PressesOutsideTheButtonsDoNothing) {
  // Most points miss a button by a single pixel, such as column 7 beside 8 or row 179 below 178.
  for (const auto& [x, y] : {std::pair{7, 160},
                             {29, 160},
                             {104, 170},
                             {143, 170},
                             {194, 170},
                             {60, 155},
                             {60, 179},
                             {240, 199}}) {
    PressAt(x, y);
    ForgetSamples();
    // 123 is a marker: it must survive, since a press that hits nothing may not touch PrevMouseY.
    play.PrevMouseY = 123;
    const std::int64_t start = machine.nowUs();
    play.panel.HandlePanelPress();
    EXPECT_EQ(play.SelectedWeapon, kNoWeapon) << x << "," << y;
    EXPECT_EQ(Started(), std::vector<int>{});
    EXPECT_EQ(play.PrevMouseY, 123);
    // The machine's clock has not moved at all, so the call returned without waiting for a retrace
    // or for the release.
    EXPECT_EQ(machine.nowUs(), start);
  }
}

TEST_F(PanelTest, PauseEndsOnlyWithASecondPressInsideThePauseButton) {
  PressAt(150, 160);
  At(5, Event::Kind::Up);
  At(10, Event::Kind::Mouse, 100, 170);  // the mine button: ignored while paused
  At(10, Event::Kind::Down);
  At(15, Event::Kind::Up);
  At(17, Event::Kind::Mouse, 100, 60);  // in the view: ignored too
  At(18, Event::Kind::Down);
  At(19, Event::Kind::Up);
  // Column 193 and row 178 are still inside the pause button, while column 194 is already outside.
  At(20, Event::Kind::Mouse, 193, 178);
  At(21, Event::Kind::Down);
  At(30, Event::Kind::Up);
  const std::int64_t start = now();
  play.panel.HandlePanelPress();
  // The pause is over only when the second press has been let go as well, at retrace 30.
  EXPECT_GE(now(), start + 30);
  EXPECT_EQ(play.SelectedWeapon, kNoWeapon);
  EXPECT_EQ(play.PrevMouseY, 178);
}

TEST_F(PanelTest, AButtonDraggedIntoTheViewStillActsAndHidesTheCursor) {
  PressAt(90, 165);
  // The mouse leaves the button before the release. The weapon is still chosen, so the place of
  // the press decides, while the cursor and PrevMouseY follow the place of the release.
  At(3, Event::Kind::Mouse, 100, 50);
  At(10, Event::Kind::Up);
  play.panel.HandlePanelPress();
  EXPECT_EQ(play.SelectedWeapon, kGun);
  EXPECT_FALSE(program.mouse.CursorShown);
  EXPECT_FALSE(machine.cursorVisible());
  EXPECT_EQ(play.PrevMouseY, 50);
}

}  // namespace
}  // namespace gubbos::gameplay
