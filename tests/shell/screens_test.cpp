/*
 * Drives the shell's screens on a headless machine and checks what reaches the colour registers
 * and the pixels. Input is queued beforehand with retrace times counted from Now(), so a waiting
 * call meets it while it runs. The drawing tests call one screen directly and then read pixels
 * back. The waiting tests check which input ends a wait and what the wait returns.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "shell/info_screens.h"
#include "shell/level_flow.h"
#include "shell_fixture.h"

namespace gubbos::shell {
namespace {

using testing::ButtonAt;
using testing::KeyAt;
using testing::ShellFixture;

constexpr std::uint8_t kEscScan = 1, kEscAscii = 27;

TEST_F(ShellFixture, KilledScreenPulsesColourFourOneStepPerRetrace) {
  std::vector<std::uint8_t> red;  // entry 4's red at the start of each retrace
  // Colour entries take three bytes each, so entry 4 starts at byte 12.
  machine.onRetrace = [&](std::int64_t) { red.push_back(machine.dac()[12]); };
  const std::int64_t start = Now();
  machine.addEvents({ButtonAt(start + 300, true)});
  EXPECT_FALSE(program.flow.PulsingWait());
  // The callback holds a reference to the local vector, while the machine lives on in the fixture
  // after the test body ends.
  machine.onRetrace = nullptr;

  ASSERT_GE(red.size(), 290u);
  // The first retrace still shows what was there before; then 63, 62, ..., 0, 1, ..., 63, 62.
  for (std::size_t i = 1; i < red.size(); ++i) {
    // One pulse lasts 126 retraces: i = 1 gives 63, i = 64 gives 0, i = 126 gives 62, and i = 127
    // is back at 63.
    const int t = static_cast<int>((i - 1) % 126);
    ASSERT_EQ(red[i], std::abs(63 - t)) << "retrace " << i;
  }
  EXPECT_EQ(machine.dac()[13], 0);
  EXPECT_EQ(machine.dac()[14], 0);

  // The first wait ended with the button down, so it is released here to make the next press a new
  // one. Esc and the press then arrive at the same retrace, and the wait must still report the
  // Esc.
  machine.setButtons(0);
  machine.addEvents({KeyAt(Now() + 5, kEscScan, kEscAscii), ButtonAt(Now() + 5, true)});
  EXPECT_TRUE(program.flow.PulsingWait());
}

TEST_F(ShellFixture, IntroScreenIsDarkBlueWithTheLevelsNumbers) {
  program.flow.CurrentLevel = 3;
  program.flow.DrawIntroScreen();
  const auto dac = machine.dac();
  EXPECT_EQ(dac[159 * 3 + 0], 0);
  EXPECT_EQ(dac[159 * 3 + 1], 0);
  EXPECT_EQ(dac[159 * 3 + 2], 12);
  EXPECT_EQ(Pixel(0, 0), 159);
  EXPECT_EQ(Pixel(319, 199), 159);
  // The two frames around "LEVEL 3", one pixel apart.
  EXPECT_EQ(Pixel(132, 5), 6);
  EXPECT_EQ(Pixel(191, 19), 6);
  EXPECT_EQ(Pixel(192, 20), 14);
  EXPECT_EQ(program.draw.ActiveFont, graphics::InfoFont);
  EXPECT_EQ(program.resources.GamePalette[159 * 3 + 2], 0);  // the palette itself unchanged
}

TEST_F(ShellFixture, InstructionIconsAreThePanelsButtonsByteForByte) {
  auto& panel = program.resources.PanelImage;
  // The pattern yields 30 to 280, which wraps in a byte to 30..255 and 0..24. The background
  // colour 29 therefore cannot occur inside an icon, and since 7 and 251 share no factor, 251
  // neighbouring bytes all differ and a shifted copy shows.
  for (std::size_t i = 0; i < panel.size(); ++i)
    panel[i] = static_cast<std::uint8_t>(i * 7 % 251 + 30);
  program.info.DrawInstructions();
  for (int w = 0; w < 4; ++w) {
    for (int r = 0; r < kIconHeight; ++r) {
      for (int c = 0; c < kIconWidth; ++c) {
        ASSERT_EQ(Pixel(kIconScreenX + c, IconScreenY(w) + r),
                  panel[static_cast<std::size_t>((kIconPanelY + r) * 320 + IconPanelX(w) + c)])
            << "icon " << w << " row " << r << " column " << c;
      }
    }
    // Just around the icon: the background.
    EXPECT_EQ(Pixel(kIconScreenX - 1, IconScreenY(w)), 29);
    EXPECT_EQ(Pixel(kIconScreenX + kIconWidth, IconScreenY(w)), 29);
    EXPECT_EQ(Pixel(kIconScreenX, IconScreenY(w) + kIconHeight), 29);
  }
  EXPECT_EQ(program.draw.ActiveFont, graphics::InfoFont);
}

TEST_F(ShellFixture, ContactScreenKeepsTheHeadingAndRepaintsTheRest) {
  program.info.DrawInstructions();
  const auto before = machine.presentedPixels();
  program.info.DrawContact();
  const auto after = machine.presentedPixels();
  // The top ten rows, 3200 bytes, must survive the change of screen.
  EXPECT_TRUE(std::equal(before.begin(), before.begin() + 10 * 320, after.begin()));
  // The weapon icons are gone under the repainted background.
  EXPECT_EQ(Pixel(kIconScreenX + 10, IconScreenY(0) + 10), 29);
  EXPECT_EQ(ContactLines[1].text.size(), 44u);
  EXPECT_TRUE(ContactLines[1].text.ends_with("or if you'd"));
  EXPECT_EQ(ContactLines[15].text, ContactLines[8].text);
}

TEST_F(ShellFixture, FinalScreenIgnoresEscAndEndsOnTheButton) {
  const std::int64_t start = Now();
  machine.addEvents({KeyAt(start + 5, kEscScan, kEscAscii), ButtonAt(start + 20, true)});
  program.flow.WaitFinalScreen();
  // Had the Esc ended the wait, the clock would stand near start + 5.
  EXPECT_GE(Now(), start + 20);
  EXPECT_FALSE(machine.keyWaiting());  // the Esc was read and ignored
}

}  // namespace
}  // namespace gubbos::shell
