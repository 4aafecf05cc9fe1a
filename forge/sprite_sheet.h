// The sprite sheet "gubbos.grf": gubbo frames, crosshair, bombs, mine, hatch, explosions and
// the status panel, at the places the game cuts them from.
#pragma once

#include "canvas.h"
#include "gameplay/resources.h"
#include "grf_codec.h"

namespace gubbos::forge {

// Where the game cuts each sprite, and their sizes: the game's own table.
inline constexpr int kPanelY = gameplay::kPanelSheetRow;
inline constexpr int kHatchW = gameplay::kHatchWidth, kHatchH = gameplay::kHatchHeight;
inline constexpr int kCellSize = gameplay::kSpriteSize;
inline constexpr int kExplosionW = gameplay::kExplosionWidth;
inline constexpr int kExplosionH = gameplay::kExplosionHeight;
// The colour of the lines between the cells.
inline constexpr std::uint8_t kSeparatorColour = 8;

Canvas ForgeSpriteSheet();
// A 19 x 19 gubbo frame, 0..16.
Canvas GubboFrame(int k);
Canvas HatchFrame(int k);
// The desktop icon: a gubbo drawn large, colour 0 transparent.
Canvas ForgeIcon();

}  // namespace gubbos::forge
