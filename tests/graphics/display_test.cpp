/*
 * Checks video mode switching, card detection and the timing of palette writes against two
 * simulated machines. The recording machine logs each DAC write with the retrace it followed,
 * which lets the tests check order and exact counts. The headless machine runs on a virtual clock
 * and calls a hook at retraces, which lets them check duration and what is visible between the two
 * halves of a palette. Palettes are flat arrays of 768 bytes, three per colour, so colour n starts
 * at index 3n.
 */
#include "graphics/display.h"

#include <gtest/gtest.h>

#include "graphics/recording_machine.h"
#include "platform/headless/headless_machine.h"

namespace gubbos::graphics {
namespace {

class DisplayTest : public ::testing::Test {
 protected:
  // Values stay within 0..63, so they read back unchanged, and neighbours differ, so a write
  // shifted by one place would show.
  static Palette Ramp() {
    Palette palette;
    for (std::size_t k = 0; k < palette.size(); ++k) palette[k] = static_cast<std::uint8_t>(k % 64);
    return palette;
  }

  testing::RecordingMachine machine;
  Display display{machine};
};

TEST_F(DisplayTest, DetectVgaAcceptsOnlyVgaAndMcga) {
  struct Case {
    std::uint8_t al, code;
    bool vga;
  };
  // Both bytes have to fit: code 0x08 passes with al 0x1A but is refused with 0x00 or 0x12.
  const Case cases[] = {
      {0x1A, 0x07, true},  {0x1A, 0x08, true},  {0x1A, 0x0B, true},  {0x1A, 0x0C, true},
      {0x1A, 0x04, false}, {0x1A, 0x05, false}, {0x1A, 0x02, false}, {0x1A, 0x00, false},
      {0x1A, 0xFF, false}, {0x00, 0x08, false}, {0x12, 0x08, false},
  };
  for (const Case c : cases) {
    machine.combination = {c.al, c.code};
    EXPECT_EQ(display.DetectVga(), c.vga) << std::hex << int{c.al} << " " << int{c.code};
  }
}

TEST_F(DisplayTest, InitGraphicsResetsTheDrawingState) {
  std::array<std::uint8_t, 64000> picture{};
  // The target, colour and right clip edge are moved off their defaults first, so that their reset
  // can be seen.
  display.DrawTarget = picture.data();
  display.DrawColour = 3;
  display.ClipRight = 10;
  display.InitGraphics();
  EXPECT_EQ(display.DrawTarget, machine.screen().data());
  EXPECT_EQ(display.DrawColour, 15);
  EXPECT_EQ(display.ClipLeft, 0);
  EXPECT_EQ(display.ClipTop, 0);
  EXPECT_EQ(display.ClipRight, 319);
  EXPECT_EQ(display.ClipBottom, 199);
}

TEST_F(DisplayTest, ModesSwitchThroughTheVideoBios) {
  display.EnterGraphicsMode();
  EXPECT_EQ(machine.videoMode(), 0x13);
  display.RestoreTextMode();
  EXPECT_EQ(machine.videoMode(), 0x03);
}

// Each half starts at a retrace; the index is written once, before the first half.
TEST_F(DisplayTest, SetPaletteWritesTwoHalvesAtTwoRetraces) {
  const Palette palette = Ramp();
  display.SetPalette(palette);
  EXPECT_EQ(machine.retraces, 2);
  ASSERT_EQ(machine.log.size(), 1u + 768u);
  EXPECT_TRUE(machine.log[0].index);
  EXPECT_EQ(machine.log[0].value, 0);
  EXPECT_EQ(machine.log[0].retrace, 1);
  // Entry 0 of the log is the index write, so component k is at 1 + k. The halves split at 384,
  // which is 128 colours of three components.
  for (std::size_t k = 0; k < 768; ++k) {
    const auto& write = machine.log[1 + k];
    ASSERT_FALSE(write.index) << k;
    EXPECT_EQ(write.value, palette[k]);
    EXPECT_EQ(write.retrace, k < 384 ? 1 : 2) << k;
  }
  EXPECT_EQ(machine.dacState, palette);
  Palette read{};
  display.ReadPalette(read);
  EXPECT_EQ(read, palette);
}

TEST_F(DisplayTest, SetDacEntryIsImmediateAndSetPaletteOverwritesIt) {
  display.SetDacEntry(200, 1, 2, 3);
  EXPECT_EQ(machine.retraces, 0);
  ASSERT_EQ(machine.log.size(), 4u);
  EXPECT_TRUE(machine.log[0].index);
  EXPECT_EQ(machine.log[0].value, 200);
  // Colour 200 starts at 200 * 3 = 600. The log holds four writes, the index and three components,
  // and no retrace is waited for.
  EXPECT_EQ(machine.dacState[600], 1);
  EXPECT_EQ(machine.dacState[601], 2);
  EXPECT_EQ(machine.dacState[602], 3);
  display.BlankPalette();
  EXPECT_EQ(machine.retraces, 2);
  EXPECT_EQ(machine.dacState, Palette{});
}

TEST_F(DisplayTest, FadeOutTakes63StepsDarkeningEachComponent) {
  Palette start{};
  start[0] = 63;
  start[1] = 5;
  start[2] = 1;
  start[767] = 40;
  display.SetPalette(start);
  display.SetDacEntry(100, 20, 0, 63);  // shown without a SetPalette: the fade starts from it
  // Drops the retraces of the SetPalette above, so that index 0 is the first retrace of the fade.
  machine.shownAtRetrace.clear();
  const int before = machine.retraces;
  display.FadeOut();
  EXPECT_EQ(machine.retraces - before, 126);
  // Retrace 2k (0-based) begins step k + 1 and still shows the result of step k.
  const auto& shown = machine.shownAtRetrace;
  ASSERT_EQ(shown.size(), 126u);
  // The result of step 1 is seen at shown[2], the retrace that begins step 2. Nothing follows step
  // 63, so its result is read from the DAC itself.
  auto afterStep = [&](int step) {
    return step == 63 ? machine.dacState : shown[static_cast<std::size_t>(2 * step)];
  };
  // Each component loses 1 per step and stops at 0: the one that starts at 5 is black from step 5
  // on, while 63 needs all the steps.
  for (int step = 1; step <= 63; ++step) {
    const auto dac = afterStep(step);
    EXPECT_EQ(dac[0], 63 - step);
    EXPECT_EQ(dac[1], std::max(0, 5 - step));
    EXPECT_EQ(dac[2], std::max(0, 1 - step));
    EXPECT_EQ(dac[767], std::max(0, 40 - step));
    EXPECT_EQ(dac[300], std::max(0, 20 - step));
    EXPECT_EQ(dac[302], 63 - step);
    EXPECT_EQ(dac[3], 0);
  }
  EXPECT_EQ(machine.dacState, Palette{});
}

TEST_F(DisplayTest, FadeOutOfBlackStillTakesAllSteps) {
  // The length does not depend on the colours: 63 steps of two retraces each, even with nothing to
  // darken.
  display.FadeOut();
  EXPECT_EQ(machine.retraces, 126);
  EXPECT_EQ(machine.dacState, Palette{});
}

}  // namespace
}  // namespace gubbos::graphics

namespace gubbos::graphics {
namespace {

// The same behaviour on the machine the game's own tests run on, timed by its virtual clock.
class HeadlessDisplayTest : public ::testing::Test {
 protected:
  platform::HeadlessMachine machine;
  Display display{machine};
};

TEST_F(HeadlessDisplayTest, FadeOutLasts126RetracesAndEndsBlack) {
  Palette palette;
  palette.fill(63);
  display.SetPalette(palette);
  const std::int64_t startRetrace = machine.retraceCount();
  const std::int64_t startUs = machine.nowUs();
  display.FadeOut();
  EXPECT_EQ(machine.retraceCount() - startRetrace, 126);
  // At 70 retraces a second, 126 of them last 1.8 seconds. One retrace of slack allows for
  // starting partway through a period.
  EXPECT_NEAR(static_cast<double>(machine.nowUs() - startUs), 126e6 / 70, 1e6 / 70);
  EXPECT_EQ(machine.dac(), Palette{});
}

TEST_F(HeadlessDisplayTest, SecondHalfArrivesOneRetraceAfterTheFirst) {
  Palette palette;
  palette.fill(33);
  std::vector<std::array<std::uint8_t, 768>> shown;
  // The hook sees the DAC as it stands when a retrace begins, before the write that waits for that
  // retrace. It is removed below before the palette is examined.
  machine.onRetrace = [&](std::int64_t) { shown.push_back(machine.dac()); };
  display.SetPalette(palette);
  machine.onRetrace = nullptr;
  // The retraces seen are the two the palette waits for (the clock may also report the one
  // at time 0 that had begun before).
  ASSERT_GE(shown.size(), 2u);
  const auto& first = shown[shown.size() - 2];
  const auto& second = shown[shown.size() - 1];
  EXPECT_EQ(first[0], 0);
  EXPECT_EQ(second[383], 33);  // first half written after the first retrace
  EXPECT_EQ(second[384], 0);   // second half not before the second
  EXPECT_EQ(machine.dac()[767], 33);
}

TEST_F(HeadlessDisplayTest, ComponentsKeepTheirLowSixBits) {
  // 64 wraps to 0, 0xFF to 63 and 65 to 1. Colour 1 occupies components 3 to 5.
  display.SetDacEntry(1, 64, 0xFF, 65);
  Palette read;
  display.ReadPalette(read);
  EXPECT_EQ(read[3], 0);
  EXPECT_EQ(read[4], 63);
  EXPECT_EQ(read[5], 1);
}

TEST(HeadlessDisplay, NoVgaCardIsDetected) {
  platform::HeadlessMachine withVga;
  platform::HeadlessOptions noVga;
  noVga.vga = false;
  platform::HeadlessMachine withoutVga(noVga);
  EXPECT_TRUE(Display(withVga).DetectVga());
  EXPECT_FALSE(Display(withoutVga).DetectVga());
}

}  // namespace
}  // namespace gubbos::graphics
