// What start-up loads or allocates once and shares with the rest of the program.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "graphics/display.h"
#include "graphics/fonts.h"
#include "input/mouse.h"

namespace gubbos::shell {

using Sprite19 = std::array<std::uint8_t, 19 * 19>;
using HatchSprite = std::array<std::uint8_t, 39 * 29>;
using ExplosionSprite = std::array<std::uint8_t, 49 * 39>;

inline constexpr std::size_t kObjectSaveBufferBytes = 11 * 1911;
inline constexpr std::size_t kPictureBufferBytes = 64000;
inline constexpr std::size_t kPanelImageBytes = 16000;

struct Resources {
  // Cut from the sprite sheet "gubbos.grf".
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

}  // namespace gubbos::shell
