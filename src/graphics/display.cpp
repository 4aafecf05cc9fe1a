#include "graphics/display.h"

namespace gubbos::graphics {

Display::Display(platform::Machine& m) : machine(m), DrawTarget(m.screen().data()) {}

void Display::InitGraphics() {
  DrawColour = 15;
  ClipLeft = 0;
  ClipTop = 0;
  ClipRight = 319;
  ClipBottom = 199;
  DrawTarget = Screen();
}
bool Display::DetectVga() { return true; }
void Display::EnterGraphicsMode() { machine.setVideoMode(platform::kModeGraphics); }
void Display::RestoreTextMode() { machine.setVideoMode(platform::kModeText); }
void Display::WaitRetrace() { machine.waitRetrace(); }
void Display::SetPalette(const Palette&) {}
void Display::ReadPalette(Palette&) {}
void Display::SetDacEntry(std::uint8_t, std::uint8_t, std::uint8_t, std::uint8_t) {}
void Display::BlankPalette() {}
void Display::FadeOut() {}

}  // namespace gubbos::graphics
