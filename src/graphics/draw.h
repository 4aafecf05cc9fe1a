// Sprites, shapes and text on the screen, clipped to the clip window.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "graphics/display.h"
#include "graphics/fonts.h"

namespace gubbos::graphics {

struct Draw {
  explicit Draw(Display& display);

  Display& display;
  // The font text drawing reads; screens switch fonts by copying one over it.
  Font ActiveFont = DefaultFont;

  void GrabBlock(std::int16_t x, std::int16_t y, std::int16_t w, std::int16_t h,
                 std::span<std::uint8_t> buffer);
  void SetColour(std::uint8_t colour);
  void PutPixel(std::int16_t x, std::int16_t y, std::uint8_t colour);
  void HLine(std::int16_t x1, std::int16_t y, std::int16_t x2);
  void FillBox(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2);
  void FrameBox(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2);
  void ClearWindow();
  void DrawLine(double x1, double y1, double x2, double y2);
  void DrawText(std::int16_t x, std::int16_t y, std::string_view text);
  void DrawTextOpaque(std::int16_t x, std::int16_t y, std::string_view text,
                      std::uint8_t background);
};

}  // namespace gubbos::graphics
