// Level 10, "La Finale Grande".
#include "level_art.h"
#include "level_props.h"
#include "level_setup.h"
#include "levels.h"

namespace gubbos::forge {

LevelWorld Level10() {
  LevelArt a;
  int earth = a.AddMaterial(Style::Earth, {{10, 6, 3}, {42, 30, 16}}, {{4, 14, 3}, {34, 56, 16}}, 10);
  Ramp(a.palette, 240, 6, {{18, 32, 54}, {40, 52, 62}});
  a.Ground(0, 639, 130, earth);
  a.Paint([&](int x, int y) -> std::uint8_t { return y >= 119 ? 0 : LevelArt::Gradient(x, y, 0, 110, 240, 6); });
  a.CheckTerrain();
  return {a.world.Crop(160, 0, 320, 150), a.palette};
}

}  // namespace gubbos::forge
