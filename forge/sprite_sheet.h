// The sprite sheet "gubbos.grf": gubbo frames, crosshair, bombs, mine, hatch, explosions and
// the status panel, at the places the game cuts them from.
#pragma once

#include "canvas.h"
#include "grf_codec.h"

namespace gubbos::forge {

// Where the game cuts each sprite (top-left corners on the sheet).
inline constexpr int GubboFrameX(int k) { return k <= 12 ? 1 + 20 * k : 161 + 20 * (k - 13); }
inline constexpr int GubboFrameY(int k) { return k <= 12 ? 1 : 21; }
inline constexpr int kCrosshairX = 1, kCrosshairY = 21;
inline constexpr int BombFrameX(int k) { return 21 + 20 * k; }
inline constexpr int kBombY = 21;
inline constexpr int kMineX = 141, kMineY = 21;
inline constexpr int HatchFrameX(int k) { return 1 + 40 * k; }
inline constexpr int kHatchY = 41;
inline constexpr int ExplosionFrameX(int k) { return 1 + 50 * k; }
inline constexpr int kExplosionY = 71;
inline constexpr int kPanelY = 150;
inline constexpr int kHatchW = 39, kHatchH = 29;
inline constexpr int kCellSize = 19;
inline constexpr int kExplosionW = 49, kExplosionH = 39;
// The colour of the lines between the cells.
inline constexpr std::uint8_t kSeparatorColour = 8;

Canvas ForgeSpriteSheet();
// A 19 x 19 gubbo frame, 0..16.
Canvas GubboFrame(int k);
Canvas HatchFrame(int k);
// The desktop icon: a gubbo drawn large, colour 0 transparent.
Canvas ForgeIcon();

}  // namespace gubbos::forge
