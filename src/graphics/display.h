// The VGA mode, the DAC colour table, the retrace wait, the fade, and the drawing state that
// every drawing operation shares.
#pragma once

#include <array>
#include <cstdint>

#include "platform/machine.h"

namespace gubbos::graphics {

// 256 entries of red, green, blue, each 0-63.
using Palette = std::array<std::uint8_t, 768>;

struct Display {
  explicit Display(platform::Machine& machine);

  platform::Machine& machine;

  // The 320 x 200 raster that LoadGrf and GrabBlock address; the screen unless changed.
  std::uint8_t* DrawTarget = nullptr;
  std::uint8_t DrawColour = 15;
  std::int16_t ClipLeft = 0;
  std::int16_t ClipTop = 0;
  std::int16_t ClipRight = 319;
  std::int16_t ClipBottom = 199;

  std::uint8_t* Screen() { return machine.screen().data(); }

  void InitGraphics();
  bool DetectVga();
  void EnterGraphicsMode();
  void RestoreTextMode();
  void WaitRetrace();
  void SetPalette(const Palette& palette);
  void ReadPalette(Palette& palette);
  void SetDacEntry(std::uint8_t index, std::uint8_t red, std::uint8_t green, std::uint8_t blue);
  void BlankPalette();
  void FadeOut();
};

}  // namespace gubbos::graphics
