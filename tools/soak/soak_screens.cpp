/*
 * Works out which screen is showing from palette indices in the frame buffer plus the flags in
 * ScreenFacts. ClassifyScreen asks the flags first and samples pixels only where they leave the
 * answer open. The pixel tests look at fixed spots, borders and prompt rows, and their order
 * matters because the first match wins. Nothing is kept between calls, so the same facts give the
 * same screen.
 */
#include "soak/soak_screens.h"

namespace gubbos::soak {

namespace {

constexpr int kW = platform::kScreenWidth;
constexpr int kH = platform::kScreenHeight;

using Pixels = std::span<const std::uint8_t, platform::kScreenBytes>;

// Pixels are stored row by row, one byte each. There is no range check, so callers must keep x
// below kW and y below kH.
std::uint8_t At(Pixels p, int x, int y) { return p[static_cast<std::size_t>(y * kW + x)]; }

int CountColour(Pixels p, int x1, int y1, int x2, int y2, std::uint8_t colour) {
  int n = 0;
  for (int y = y1; y <= y2; ++y) {
    for (int x = x1; x <= x2; ++x) n += At(p, x, y) == colour;
  }
  return n;
}

bool AllColour(Pixels p, int x1, int y1, int x2, int y2, std::uint8_t colour) {
  // Both corners are inclusive, hence the + 1: columns 80 to 240 of a single row need 161 matches.
  return CountColour(p, x1, y1, x2, y2, colour) == (x2 - x1 + 1) * (y2 - y1 + 1);
}

// The dark blue fill of a level's intro screen reaches every corner.
bool IsLevelIntro(Pixels p) {
  return At(p, 0, 0) == 159 && At(p, kW - 1, 0) == 159 && At(p, 0, kH - 1) == 159 &&
         At(p, kW - 1, kH - 1) == 159 && At(p, 20, 150) == 159;
}

// Result screens: a box from (0, 48) to (319, 110) on black; its colour tells which.
int ResultBoxColour(Pixels p) {
  const std::uint8_t c = At(p, 0, 48);
  if (c != 9 && c != 10 && c != 4) return -1;
  if (At(p, 0, 0) != 0 || At(p, 0, 47) != 0 || At(p, 0, 111) != 0) return -1;
  if (!AllColour(p, 0, 48, kW - 1, 48, c) || !AllColour(p, 0, 110, kW - 1, 110, c)) return -1;
  if (!AllColour(p, 0, 48, 0, 110, c) || !AllColour(p, kW - 1, 48, kW - 1, 110, c)) return -1;
  return c;
}

bool IsInfoBackground(Pixels p) {
  return At(p, 0, 10) == 29 && At(p, kW - 1, 10) == 29 && At(p, 0, kH - 1) == 29 &&
         At(p, kW - 1, kH - 1) == 29;
}

// Black with the two prompt lines in colour 10 and nothing but the code below them.
bool IsCodeEntry(Pixels p) {
  // A minimum of 20 matching pixels per prompt avoids depending on the exact letter shapes.
  if (CountColour(p, 10, 40, 200, 47, 10) < 20 || CountColour(p, 10, 50, 260, 57, 10) < 20) {
    return false;
  }
  // Rows 40 to 109 are left out here, so a partly typed code does not change the answer.
  return AllColour(p, 0, 0, kW - 1, 39, 0) && AllColour(p, 0, 110, kW - 1, kH - 1, 0);
}

}  // namespace

std::string_view ScreenName(Screen screen) {
  // Indexed by the enum value, so the order must follow Screen.
  static constexpr std::array<std::string_view, kScreenCount> kNames{
      "text",    "logo",   "title",  "code entry", "level intro",  "play",    "inspector",
      "stalled", "result", "killed", "final",      "instructions", "contact", "transition"};
  return kNames[static_cast<std::size_t>(screen)];
}

bool InspectorWindowShown(Pixels p) {
  // Only the frame's five lines are compared; the window's contents may vary.
  return AllColour(p, 80, 30, 240, 30, 4) && AllColour(p, 80, 44, 240, 44, 4) &&
         AllColour(p, 80, 140, 240, 140, 4) && AllColour(p, 80, 30, 80, 140, 4) &&
         AllColour(p, 240, 30, 240, 140, 4);
}

Screen ClassifyScreen(const ScreenFacts& f) {
  if (f.videoMode != platform::kModeGraphics) return Screen::Text;
  if (f.musicPlaying) return Screen::Title;
  if (f.timerInstalled) {
    // Esc and the inspector chord can come in the same frame: the inspector opens over an
    // attempt that already has its result.
    if (f.framesStalled && InspectorWindowShown(f.pixels)) return Screen::Inspector;
    if (f.attemptEnding) return Screen::Transition;
    return f.framesStalled ? Screen::Stalled : Screen::Play;
  }
  if (IsLevelIntro(f.pixels)) return Screen::LevelIntro;
  switch (ResultBoxColour(f.pixels)) {
    case 9:
      return Screen::Result;
    case 10:
      return Screen::Final;
    case 4:
      return Screen::Killed;
    default:
      break;
  }
  if (IsInfoBackground(f.pixels)) {
    if (CountColour(f.pixels, 0, 190, kW - 1, 197, 14) > 0) return Screen::Instructions;
    if (CountColour(f.pixels, 0, 190, kW - 1, 197, 9) > 0) return Screen::Contact;
  }
  if (IsCodeEntry(f.pixels)) return Screen::CodeEntry;
  // Nothing matched, so the title flag alone separates the intro from a later in-between picture.
  if (!f.titleSeenThisRun) return Screen::Logo;
  return Screen::Transition;
}

}  // namespace gubbos::soak
