/*
 * Drives the two waits of the level flow with input scripted by retrace number, then checks what
 * ended each wait, when, and which keys were left. The waits treat the keyboard in opposite ways:
 * WaitLeftOrEsc discards keys typed before it, while WaitPressRelease leaves them for later.
 */
#include "shell/level_flow.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell_fixture.h"

namespace gubbos::shell {
namespace {

using testing::ButtonAt;
using testing::KeyAt;
using testing::ShellFixture;

constexpr std::uint8_t kEscScan = 1, kEscAscii = 27;

struct WaitCase {
  std::string name;
  bool keyBefore;                            // Esc typed before the wait starts (flushed)
  std::vector<platform::InputEvent> events;  // retraces counted from the wait's start
  bool esc;
};

TEST_F(ShellFixture, WaitLeftOrEscTakesEscOverTheButtonAndFlushesEarlierKeys) {
  const std::vector<WaitCase> cases{
      {"Esc and button in the same pass",
       false,
       {KeyAt(5, kEscScan, kEscAscii), ButtonAt(5, true)},
       true},
      {"button alone", false, {ButtonAt(5, true)}, false},
      {"Esc alone", false, {KeyAt(5, kEscScan, kEscAscii)}, true},
      {"other keys are read and ignored",
       false,
       {KeyAt(3, 30, 'a'), KeyAt(4, 28, 13), ButtonAt(6, true)},
       false},
      {"Esc typed before the wait is flushed", true, {ButtonAt(5, true)}, false},
  };
  for (const WaitCase& c : cases) {
    // Buttons and keys left by the previous case would otherwise end this wait early.
    machine.setButtons(0);
    machine.flushKeys();
    machine.waitRetrace();
    const std::int64_t start = Now();
    // Typed after the flush above, so only the wait itself can discard it.
    if (c.keyBefore) machine.typeKey(kEscScan, kEscAscii);
    std::vector<platform::InputEvent> events = c.events;
    // Case times are relative: with start at 12, an event at 5 arrives at retrace 17.
    for (auto& e : events) e.retrace += start;
    machine.addEvents(events);
    EXPECT_EQ(program.flow.WaitLeftOrEsc(), c.esc) << c.name;
    // The latest event that ends a wait is at 6, which leaves one retrace to spare.
    EXPECT_LE(Now(), start + 7) << c.name;
  }
}

TEST_F(ShellFixture, IntroWaitTakesPressThenReleaseAndLeavesKeysForThePlayLoop) {
  const std::int64_t start = Now();
  machine.typeKey(75, 0);  // cursor left, meant for the play loop
  machine.addEvents({ButtonAt(start + 3, true), ButtonAt(start + 9, false)});
  program.flow.WaitPressRelease();
  // The press at 3 must not be enough; the wait lasts until the release at 9.
  EXPECT_GE(Now(), start + 9);
  EXPECT_FALSE(program.mouse.MouseLeft);
  EXPECT_TRUE(machine.keyWaiting());
}

}  // namespace
}  // namespace gubbos::shell
