// The ten levels' worlds.
#pragma once

#include "canvas.h"
#include "grf_codec.h"

namespace gubbos::forge {

struct LevelWorld {
  // 640 x 150 for levels 1-9; 320 x 150 for level 10 (the middle of its world).
  Canvas world;
  Palette palette;
};

// n = 1..10.
LevelWorld ForgeLevel(int n);

}  // namespace gubbos::forge
