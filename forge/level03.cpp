// Level 3.
#include "level_art.h"
#include "level_props.h"
#include "level_setup.h"
#include "levels.h"

namespace gubbos::forge {

LevelWorld Level3() {
  LevelArt a;
  const LevelPlaces& p = kLevelPlaces[3];
  int earth = a.AddMaterial(Style::Earth, {{10, 6, 3}, {42, 30, 16}}, {{4, 14, 3}, {34, 56, 16}}, 3);
  Ramp(a.palette, 240, 6, {{18, 32, 54}, {40, 52, 62}});
  a.Ground(0, 639, p.computerY + 46, earth);
  a.Paint([&](int x, int y) { return LevelArt::Gradient(x, y, 0, 110, 240, 6); });
  a.Computer(p.computerX, p.computerY);
  a.CheckTerrain();
  return {a.world, a.palette};
}

}  // namespace gubbos::forge
