// Level 9, "Land of Confusion": ledges, pits and walls every way; the computer sits in the
// middle and the maze goes on past it.
#include <algorithm>
#include <cstdlib>

#include "level_art.h"
#include "level_props.h"
#include "level_setup.h"
#include "levels.h"

namespace gubbos::forge {

using namespace colour;

LevelWorld Level9() {
  LevelArt a;
  const LevelPlaces& p = kLevelPlaces[9];
  int hedge =
      a.AddMaterial(Style::Earth, {{6, 14, 4}, {16, 32, 10}}, {{10, 26, 6}, {26, 50, 14}}, 91);
  int stone =
      a.AddMaterial(Style::Brick, {{14, 12, 10}, {40, 36, 30}}, {{8, 7, 6}, {16, 14, 12}}, 92);
  int sign = a.AddMaterial(Style::Planks, {{20, 12, 6}, {46, 32, 16}}, {}, 93);
  Palette& pal = a.palette;
  Ramp(pal, 240, 6, {{36, 20, 30}, {60, 44, 30}});  // dusk
  Ramp(pal, 246, 3, {{30, 18, 28}, {40, 26, 34}});  // distant mazes
  SetEntry(pal, 249, {10, 6, 12});                  // pit dark
  Ramp(pal, 250, 3, {{30, 22, 12}, {50, 40, 20}});  // signposts behind
  Ramp(pal, 232, 2, {{12, 30, 8}, {24, 46, 12}});   // hedge leaves in front
  SetEntry(pal, 234, {63, 50, 20});                 // arrows
  SetEntry(pal, 235, {63, 20, 20});

  a.Block(0, 40, 7, 149, stone);
  a.Ground(8, 160, 120, hedge);
  a.Ground(161, 175, 108, hedge);
  a.Ground(176, 230, 96, hedge);
  a.Ground(261, 330, 104, stone);
  a.Ground(331, 399, 140, hedge);
  a.Ground(400, 500, p.computerY + 46, stone);
  a.Ground(501, 560, 112, hedge);
  a.Ground(561, 639, 100, hedge);
  a.Block(632, 20, 639, 99, stone);
  // A tower on the far side of the pit: the builder's staircase ends against it, and it is
  // too tall for anyone beyond to climb back to the pit and build across it again.
  a.Undercut(230, 96);
  a.Crag(261, 274, CragTop(RightStairTop(230, 96, 261)), 104, stone);
  // ledges overhead that lead nowhere
  a.Block(60, 60, 120, 65, stone);
  a.Block(300, 50, 360, 55, sign);
  a.Block(520, 60, 600, 65, stone);

  a.Paint([&](int x, int y) -> std::uint8_t {
    if (x > 225 && x < 261 && y > 96) return 249;
    return LevelArt::Gradient(x, y, 0, 140, 240, 6);
  });
  for (int x = 0; x < kWorldW; ++x) {
    int h = 90 + ((x / 24) % 3) * 6;
    for (int y = h; y < kWorldH; ++y)
      if ((x % 24) != 0 && (y % 12) != 0)
        a.Prop(x, y, static_cast<std::uint8_t>(y < h + 2 ? 248 : 246));
  }
  // signposts pointing every way
  for (int sx : {40, 200, 290, 350, 540, 600}) {
    int g = SurfaceBelow(a, sx, 70);
    for (int y = g - 22; y < g; ++y) a.Prop(sx, y, 250);
    bool right = (sx / 10) % 2 == 0;
    for (int k = 0; k < 8; ++k)
      a.PropRect(sx + (right ? 1 : -9) + k, g - 20, sx + (right ? 1 : -9) + k, g - 17, 251);
    a.Prop(right ? sx + 9 : sx - 9, g - 19, 234);
  }
  Tufts(a, 8, 630, 232, 233, 9);
  a.Computer(p.computerX, p.computerY);
  a.CheckTerrain();
  return {a.world, a.palette};
}

}  // namespace gubbos::forge
