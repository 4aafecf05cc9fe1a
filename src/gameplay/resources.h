// What start-up loads or allocates once and shares with the rest of the program, and where on
// the sprite sheet "gubbos.grf" each sprite is cut (the forge draws the sheet from the same
// table).
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "graphics/display.h"
#include "graphics/fonts.h"
#include "input/mouse.h"

namespace gubbos::gameplay {

inline constexpr int kSpriteSize = 19;
inline constexpr int kHatchWidth = 39, kHatchHeight = 29;
inline constexpr int kExplosionWidth = 49, kExplosionHeight = 39;

using Sprite19 = std::array<std::uint8_t, kSpriteSize * kSpriteSize>;
using HatchSprite = std::array<std::uint8_t, kHatchWidth * kHatchHeight>;
using ExplosionSprite = std::array<std::uint8_t, kExplosionWidth * kExplosionHeight>;

// Top-left corner of a sprite on the sheet.
struct SheetPlace {
  std::int16_t X, Y;
};

// Gubbo frames 0-12 fill the first row; 13-16 follow the mine on the second.
inline constexpr std::array<SheetPlace, 17> GubboFramePlaces = [] {
  std::array<SheetPlace, 17> places{};
  for (int k = 0; k <= 16; ++k) {
    places[static_cast<std::size_t>(k)] =
        k <= 12 ? SheetPlace{static_cast<std::int16_t>(1 + 20 * k), 1}
                : SheetPlace{static_cast<std::int16_t>(161 + 20 * (k - 13)), 21};
  }
  return places;
}();
inline constexpr SheetPlace CrosshairPlace{1, 21};
inline constexpr std::array<SheetPlace, 6> BombFramePlaces{
    {{21, 21}, {41, 21}, {61, 21}, {81, 21}, {101, 21}, {121, 21}}};
inline constexpr SheetPlace MinePlace{141, 21};
inline constexpr std::array<SheetPlace, 4> HatchFramePlaces{
    {{1, 41}, {41, 41}, {81, 41}, {121, 41}}};
inline constexpr std::array<SheetPlace, 3> ExplosionFramePlaces{{{1, 71}, {51, 71}, {101, 71}}};
// The status panel is the sheet's rows from here to the bottom.
inline constexpr int kPanelSheetRow = 150;

inline constexpr std::size_t kObjectSaveBufferBytes = 11 * 1911;
inline constexpr std::size_t kPictureBufferBytes = 64000;
inline constexpr std::size_t kPanelImageBytes = 16000;

struct Resources {
  // Cut from the sprite sheet at the places above.
  std::array<Sprite19, 17> GubboFrames{};
  Sprite19 CrosshairSprite{};
  std::array<Sprite19, 6> BombFrames{};
  Sprite19 MineSprite{};
  std::array<HatchSprite, 4> HatchFrames{};
  std::array<ExplosionSprite, 3> ExplosionFrames{};
  std::array<std::uint8_t, kPanelImageBytes> PanelImage{};
  graphics::Palette GamePalette{};

  input::CursorMasks Cursor{};

  // Allocated by start-up, released at shutdown.
  std::vector<std::uint8_t> ObjectSaveBuffer;
  std::vector<std::uint8_t> PictureBuffer;
  std::vector<std::uint8_t> DefaultFontCopy;
};

}  // namespace gubbos::gameplay
