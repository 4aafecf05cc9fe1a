// Level 9, "Land of Confusion": a hedge maze at dusk. Humps and hollows at every turn send the
// gubbos this way and that, signposts point every way, and the maze goes on past the computer.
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
  SetEntry(pal, 246, {30, 30, 34});                 // the hedges of the maze beyond, far
  SetEntry(pal, 247, {20, 26, 24});                 // near
  SetEntry(pal, 248, {38, 40, 34});                 // their lit tops
  SetEntry(pal, 249, {10, 6, 12});                  // pit dark
  Ramp(pal, 250, 3, {{30, 22, 12}, {50, 40, 20}});  // signposts behind
  Ramp(pal, 232, 2, {{12, 30, 8}, {24, 46, 12}});   // hedge leaves in front
  SetEntry(pal, 234, {63, 50, 20});                 // arrows
  SetEntry(pal, 235, {63, 20, 20});

  a.Block(0, 40, 7, 149, stone);
  // The hatch drops its gubbos on a bridge they leave at once, down into a sunken way or on
  // to the path beyond, neither of which leads back under the bridge's edge: nobody waits
  // where they come down.
  a.Ground(8, 160, 145, hedge);
  a.Block(22, 115, 60, 121, stone);
  a.Ground(61, 160, 132, hedge);
  a.Ground(97, 160, 120, hedge);
  a.Ground(141, 156, 111, hedge);
  a.Ground(161, 175, 108, hedge);
  a.Ground(176, 230, 96, hedge);
  // hollows and humps: each drop into one turns a gubbo at random
  a.Clear(72, 132, 84, 139);
  a.Clear(112, 120, 128, 127);
  a.Clear(163, 108, 171, 115);
  a.Clear(194, 96, 210, 103);
  a.Ground(261, 330, 104, stone);
  a.Clear(290, 104, 306, 111);
  a.Ground(331, 399, 140, hedge);
  a.Ground(352, 364, 132, hedge);
  a.Ground(378, 388, 132, hedge);
  a.Ground(400, 500, p.computerY + 46, stone);
  a.Clear(412, p.computerY + 46, 430, p.computerY + 53);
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
  // the maze beyond: rows of clipped hedges one behind the other, broken by ways through and
  // turning walls, the farther paler
  for (int layer = 0; layer < 3; ++layer) {
    const int row0 = 56 + layer * 15, height = 7 + layer * 3;
    const int cellW = 23 + layer * 9;
    const auto body = static_cast<std::uint8_t>(layer == 0 ? 246 : 247);
    for (int x = 0; x < kWorldW; ++x) {
      const int cell = (x + layer * 37) / cellW, inCell = (x + layer * 37) % cellW;
      const std::uint32_t h = Hash(cell, layer, 94);
      if (inCell < 3 + static_cast<int>(h % 3) && h % 3 != 0) continue;  // a way through
      const int top = row0 - SmoothNoise(x, layer, 3, 95) * 3 / 255;
      const int bottom = layer == 2 ? kWorldH - 1 : row0 + height;
      const bool turning = inCell >= cellW - 3 && (h >> 4) % 2 == 0;
      for (int y = top - (turning ? 4 : 0); y <= bottom; ++y) {
        if (a.IsSolid(x, y) || (x > 225 && x < 261 && y > 96)) continue;
        a.Prop(x, y, static_cast<std::uint8_t>(y <= top ? 248 : (turning ? 246 : body)));
      }
    }
  }
  // signposts pointing every way
  for (int sx : {88, 200, 290, 350, 540, 600}) {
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
