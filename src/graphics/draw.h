// Sprites, shapes and text on the screen, clipped to the clip window.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "graphics/display.h"
#include "graphics/fonts.h"

namespace gubbos::graphics {

// How far the pen moves after a character of the font: the columns with ink, not the glyph's
// extent, plus two; a space six.
int GlyphAdvance(const Font& font, std::uint8_t ch);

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

  // Pen advance DrawText would make for the text with the ActiveFont.
  int TextWidth(std::string_view text) const;

 private:
  // PutPixel without the 16-bit narrowing of its arguments.
  void Plot(int x, int y, std::uint8_t colour);
  // Draws one glyph cell at (x, y) and returns the pen advance; with a background every
  // clear pixel of the cell is painted too.
  int DrawGlyph(int x, int y, std::uint8_t ch, const std::uint8_t* background);
};

}  // namespace gubbos::graphics
