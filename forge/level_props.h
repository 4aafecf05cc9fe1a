// Scenery shared by several levels.
#pragma once

#include "level_art.h"

namespace gubbos::forge {

// A tree whose trunk stands on (x, ground); trunk and crown drawn in passable colours:
// trunk from entries trunk..trunk+1, crown from crown..crown+2.
void BackTree(LevelArt& art, int x, int ground, int height, int crownR, std::uint8_t trunk,
              std::uint8_t crown, std::uint32_t seed);
// Tufts of grass or a bush in front of the gubbos (foreground entries).
void Tufts(LevelArt& art, int x1, int x2, std::uint8_t c1, std::uint8_t c2, std::uint32_t seed);
void Bush(LevelArt& art, int cx, int ground, int r, std::uint8_t c1, std::uint8_t c2);
// A cloud of two passable shades.
void Cloud(LevelArt& art, int cx, int cy, int w, std::uint8_t body, std::uint8_t light,
           std::uint32_t seed);
// A range of hills or mountains whose top is given by a smooth noise curve.
void Hills(LevelArt& art, int base, int amplitude, int cell, std::uint8_t c, std::uint32_t seed,
           std::uint8_t top = 0);
// Row of the first solid pixel in column x at or below row y (150 if none).
int SurfaceBelow(const LevelArt& art, int x, int y);

}  // namespace gubbos::forge
