/*
 * Slides the logo's rows in from both sides, then fades a line of text by changing one palette
 * entry. RunIntro gives each row its starting shift in RowShift, and SlideStep draws and shrinks
 * those shifts once per retrace. The text is drawn a single time, and after that only its colour
 * moves.
 */
#include "shell/intro.h"

#include <cstdlib>
#include <cstring>

#include "graphics/logo.h"
#include "shell/program.h"

namespace gubbos::shell {

void Intro::SlideStep() {
  std::uint8_t* screen = program.display.Screen();
  for (int i = 0; i < kIntroRows; ++i) {
    std::int16_t& s = RowShift[static_cast<std::size_t>(i)];
    const std::uint8_t* picture = graphics::LogoPicture.data() + i * graphics::kLogoWidth;
    std::uint8_t* row = screen + (kIntroTop + i) * platform::kScreenWidth;
    // A positive shift cuts the picture at the right edge, a negative one at the left. The shift
    // must stay within 320 either way, or the copy length would go negative.
    if (s >= 0) {
      std::memcpy(row + s, picture, static_cast<std::size_t>(320 - s));
    } else {
      std::memcpy(row, picture - s, static_cast<std::size_t>(320 + s));
    }
    const int magnitude = std::abs(s);
    // Rows slow down as they near rest. The step is never larger than the remaining shift, so a
    // row lands on 0 exactly and stays there.
    const int step = magnitude > 150 ? 3 : magnitude > 50 ? 2 : magnitude > 0 ? 1 : 0;
    s = static_cast<std::int16_t>(s > 0 ? s - step : s + step);
  }
}

void Intro::RunIntro() {
  auto& display = program.display;
  auto& draw = program.draw;
  draw.ClearWindow();
  display.SetPalette(graphics::LogoPalette);
  for (int i = 0; i < kIntroRows; ++i) {
    // Odd rows start to the right, even rows to the left, lower rows further out. Row 59 starts at
    // 295 and needs 148 steps, which fits in the 181 frames.
    RowShift[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(i % 2 == 1 ? 5 * i : -5 * i);
  }
  // Left to itself the slide-in would be over before a frame is shown: one step per retrace.
  for (int frame = 0; frame < kIntroFrames; ++frame) {
    display.WaitRetrace();
    SlideStep();
  }

  // Black before the text is drawn, so it appears only with the fade: up to blue, on to white,
  // then down to black.
  display.SetDacEntry(255, 0, 0, 0);
  draw.SetColour(255);
  draw.DrawText(100, 140, "P R E S E N T S");
  for (std::uint8_t i = 0; i <= 63; ++i) {
    display.WaitRetrace();
    display.SetDacEntry(255, 0, 0, i);
  }
  for (std::uint8_t i = 0; i <= 63; ++i) {
    display.WaitRetrace();
    display.SetDacEntry(255, i, i, 63);
  }
  // White at 63 has already been shown, so this starts at 62. The counter is signed because the
  // loop ends below zero.
  for (int i = 62; i >= 0; --i) {
    display.WaitRetrace();
    const auto v = static_cast<std::uint8_t>(i);
    display.SetDacEntry(255, v, v, v);
  }
}

}  // namespace gubbos::shell
