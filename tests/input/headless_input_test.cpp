// The input modules on the headless machine the game really runs on in tests.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "input/keyboard.h"
#include "input/mouse.h"
#include "input/timer.h"
#include "platform/headless/headless_machine.h"

namespace gubbos::input {
namespace {

TEST(InputOnHeadless, MouseInModeOneCoversTheScreen) {
  platform::HeadlessMachine machine;
  Mouse mouse{machine};
  mouse.InitMouse();
  ASSERT_TRUE(mouse.MousePresent);
  mouse.MouseCoordMode = input::HalveX;
  struct Case {
    int screenX, screenY;
    std::uint16_t x, y;
  };
  // The third point lies off the 320 by 200 screen and must come back as its last pixel, 319,199.
  const Case cases[] = {
      {0, 0, 0, 0}, {319, 199, 319, 199}, {400, 300, 319, 199}, {160, 50, 160, 50}};
  for (const Case& c : cases) {
    machine.moveMouse(c.screenX, c.screenY);
    mouse.PollMouse();
    EXPECT_EQ(mouse.MouseX, c.x);
    EXPECT_EQ(mouse.MouseY, c.y);
  }
  // In this mode x is doubled on the way to the driver and halved by the poll: 100 goes out as 200
  // and returns as 100.
  mouse.SetMousePos(100, 120);
  mouse.PollMouse();
  EXPECT_EQ(mouse.MouseX, 100);
  EXPECT_EQ(mouse.MouseY, 120);
}

// Mouse passes on only the first of two shows, so a single hide is enough to take the cursor away.
TEST(InputOnHeadless, ShowTwiceHideOnceLeavesTheCursorHidden) {
  platform::HeadlessMachine machine;
  Mouse mouse{machine};
  mouse.InitMouse();
  mouse.ShowMouse();
  mouse.ShowMouse();
  EXPECT_TRUE(machine.cursorVisible());
  mouse.HideMouse();
  EXPECT_FALSE(machine.cursorVisible());
}

TEST(InputOnHeadless, NoMouseDriver) {
  platform::HeadlessOptions options;
  options.mouse = false;
  platform::HeadlessMachine machine(options);
  Mouse mouse{machine};
  mouse.InitMouse();
  EXPECT_FALSE(mouse.MousePresent);
}

TEST(InputOnHeadless, KeysAndFlush) {
  platform::HeadlessMachine machine;
  Keyboard keyboard{machine};
  keyboard.InitKeyboard();
  machine.typeKey(kScanF1, 0);
  // Set after the key is typed but before WaitKey, which reads the flags itself. Bits 0 and 1 are
  // right and left shift, so 0x03 sets both.
  machine.setShiftBits(0x03);
  keyboard.WaitKey();
  EXPECT_EQ(keyboard.KeyScan, kScanF1);
  EXPECT_EQ(keyboard.KeyAscii, 0);
  EXPECT_TRUE(keyboard.LeftShift);
  EXPECT_TRUE(keyboard.RightShift);
  machine.typeKey(kScanEsc, 27);
  machine.typeKey(kScanEnter, 13);
  // The span is measured on the machine's own clock in microseconds, so the limit of 1000 means
  // less than one millisecond for the flush and the check together.
  const std::int64_t before = machine.nowUs();
  keyboard.FlushKeyboard();
  EXPECT_FALSE(keyboard.KeyWaiting());
  EXPECT_LT(machine.nowUs() - before, 1000);  // no wait
}

struct CountingProc : TickProc {
  int calls = 0;
  void OnTick() override { ++calls; }
};

TEST(InputOnHeadless, TimerTicksAtThePcRate) {
  platform::HeadlessMachine machine;
  Timer timer{machine};
  CountingProc proc;
  struct Case {
    std::uint8_t interval;
    int calls;  // in 10 s: 182 ticks
  };
  // Interval 3 gives 182 / 3 = 60 calls with two ticks left over. Interval 0 acts as 256, which
  // 182 ticks do not reach, so no call comes.
  const Case cases[] = {{1, 182}, {3, 60}, {0, 0}};
  for (const Case& c : cases) {
    proc.calls = 0;
    timer.SetTickProc(&proc, c.interval);
    // Installing reloads the countdown, so ticks left over from the previous case do not shift
    // this one.
    timer.InstallTickHook();
    machine.delayMs(10000);
    timer.RemoveTickHook();
    // A further second passes with the hook off. With interval 1, a handler still attached would
    // push the count above 182.
    machine.delayMs(1000);
    EXPECT_EQ(proc.calls, c.calls) << int(c.interval);
  }
}

}  // namespace
}  // namespace gubbos::input
