#include "graphics/display.h"

namespace gubbos::graphics {

namespace {

constexpr std::size_t kHalf = 384;  // entries 0-127, red, green, blue in turn

}  // namespace

Display::Display(platform::Machine& m) : machine(m), DrawTarget(m.screen().data()) {}

void Display::InitGraphics() {
  DrawColour = 15;
  ClipLeft = 0;
  ClipTop = 0;
  ClipRight = 319;
  ClipBottom = 199;
  DrawTarget = Screen();
}

bool Display::DetectVga() {
  const platform::DisplayCombination answer = machine.readDisplayCombination();
  if (answer.al != 0x1A) return false;  // the service does not exist: older than VGA
  switch (answer.activeCode) {
    case 0x07:  // VGA, analogue monochrome
    case 0x08:  // VGA, analogue colour
    case 0x0B:  // MCGA, analogue monochrome
    case 0x0C:  // MCGA, analogue colour
      return true;
    default:
      return false;
  }
}

void Display::EnterGraphicsMode() { machine.setVideoMode(platform::kModeGraphics); }

void Display::RestoreTextMode() { machine.setVideoMode(platform::kModeText); }

void Display::WaitRetrace() { machine.waitRetrace(); }

// Half a palette fits in one retrace interval; the write index is set once and the DAC's
// auto-increment carries the second half on from entry 128.
void Display::SetPalette(const Palette& palette) {
  WaitRetrace();
  machine.dacWriteIndex(0);
  for (std::size_t k = 0; k < kHalf; ++k) machine.dacWriteData(palette[k]);
  WaitRetrace();
  for (std::size_t k = kHalf; k < palette.size(); ++k) machine.dacWriteData(palette[k]);
}

void Display::ReadPalette(Palette& palette) { machine.dacReadAll(palette); }

void Display::SetDacEntry(std::uint8_t index, std::uint8_t red, std::uint8_t green,
                          std::uint8_t blue) {
  machine.dacWriteIndex(index);
  machine.dacWriteData(red);
  machine.dacWriteData(green);
  machine.dacWriteData(blue);
}

void Display::BlankPalette() {
  const Palette black{};
  SetPalette(black);
}

void Display::FadeOut() {
  // Start from what the DAC really shows, single entries set on the way included.
  Palette palette;
  ReadPalette(palette);
  for (int step = 1; step <= 63; ++step) {
    for (auto& component : palette) {
      if (component > 0) --component;
    }
    SetPalette(palette);
  }
}

}  // namespace gubbos::graphics
