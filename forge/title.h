// The title picture "gubblogo.grf": the game's name, its keys, and the band the credits
// scroll through.
#pragma once

#include "canvas.h"
#include "grf_codec.h"
#include "levels.h"

namespace gubbos::forge {

struct TitlePicture {
  Canvas picture;
  Palette palette;
};

TitlePicture ForgeTitle();

// The world of a level as the play loop assembles it, the closed hatch drawn in.
Canvas AssembledWorld(int level, const LevelWorld& lw);

}  // namespace gubbos::forge
