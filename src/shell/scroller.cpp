/*
 * Moves the credits through the title band two pixel columns a step, working directly on the
 * screen, which is the only record of the text already drawn. New glyph columns enter beside the
 * right separator, travel right, turn back into the main strip and at last show up in the left
 * window. Reset must run first, because it supplies the background colour for new columns.
 */
#include "shell/scroller.h"

#include <cstring>

#include "shell/credits.h"

namespace gubbos::shell {

namespace {

constexpr std::size_t kRowBytes = platform::kScreenWidth;

void DrawGlyphColumn(std::span<std::uint8_t, platform::kScreenBytes> screen,
                     const graphics::Font& font, char ch, std::uint8_t column, int x,
                     std::uint8_t background) {
  const std::size_t glyph = static_cast<std::size_t>(static_cast<unsigned char>(ch)) * 8;
  for (int k = 0; k < 8; ++k) {
    const bool set = (font[glyph + static_cast<std::size_t>(k)] >> column) & 1;
    const std::uint8_t colour = set ? 0 : background;
    for (int y = kBandTop + 2 * k; y <= kBandTop + 2 * k + 1; ++y) {
      screen[static_cast<std::size_t>(y) * kRowBytes + static_cast<std::size_t>(x)] = colour;
    }
  }
}

}  // namespace

void Scroller::Reset(std::uint8_t background) {
  ScrollLine = 1;
  ScrollChar = 1;
  ScrollColumn = 0;
  ScrollPause = 0;
  DotPhase = 0;
  StripBackground = background;
}

void Scroller::ScrollerStep(std::span<std::uint8_t, platform::kScreenBytes> screen,
                            const graphics::Font& font) {
  if (ScrollPause > 0) {
    --ScrollPause;
    return;
  }
  // Columns 278 and 279 must be read before the right window shifts over them. Columns 49 and 270
  // are never written, so the separators stay.
  for (int y = kBandTop; y <= kBandBottom; ++y) {
    std::uint8_t* row = screen.data() + static_cast<std::size_t>(y) * kRowBytes;
    std::memmove(row + 50, row + 52, 218);  // main strip left
    row[269] = row[278];                    // right window back into the strip, mirrored
    row[268] = row[279];
    std::memmove(row + 42, row + 40, 7);  // left window right
    row[40] = row[51];                    // strip's left end into the left window, mirrored
    row[41] = row[50];
    std::memmove(row + 273, row + 271, 7);  // right window right
  }

  const std::string_view line = CreditLines[ScrollLine];
  const char fed = line[ScrollChar - 1u];
  const char ch = fed == kPauseMark ? ' ' : fed;
  DrawGlyphColumn(screen, font, ch, ScrollColumn, 272, StripBackground);
  ++ScrollColumn;
  DrawGlyphColumn(screen, font, ch, ScrollColumn, 271, StripBackground);

  // The glyph columns have just painted over the rails, so every third step puts a dot back on
  // each, except where a glyph pixel is.
  if (DotPhase == 0) {
    for (int y : {kBandTop, kBandBottom}) {
      std::uint8_t& pixel = screen[static_cast<std::size_t>(y) * kRowBytes + 271];
      if (pixel == StripBackground) pixel = 1;
    }
  }
  DotPhase = static_cast<std::uint8_t>((DotPhase + 1) % 3);

  ++ScrollColumn;
  // A glyph takes four steps. A pause mark passes as a blank, and after its last column the next
  // 70 calls leave the band still.
  if (ScrollColumn > 7) {
    ScrollColumn = 0;
    if (fed == kPauseMark) ScrollPause = kPauseSteps;
    ++ScrollChar;
    if (ScrollChar > line.size()) {
      ScrollChar = 1;
      ScrollLine = ScrollLine == kCreditLineCount ? 1 : static_cast<std::uint8_t>(ScrollLine + 1);
    }
  }
}

}  // namespace gubbos::shell
