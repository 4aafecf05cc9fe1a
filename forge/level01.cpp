// Level 1, "The Forest Massacre": deep woods cut by a gorge. Hollows in the forest floor make
// the gubbos lose their way: every drop into one turns them at random, most of them back.
#include <algorithm>
#include <cstdlib>

#include "level_art.h"
#include "level_props.h"
#include "level_setup.h"
#include "levels.h"

namespace gubbos::forge {

using namespace colour;

LevelWorld Level1() {
  LevelArt a;
  const LevelPlaces& p = kLevelPlaces[1];
  int earth = a.AddMaterial(Style::Earth, {{10, 6, 3}, {26, 16, 8}, {42, 30, 16}},
                            {{4, 14, 3}, {14, 36, 8}, {34, 56, 16}}, 11);
  int rock = a.AddMaterial(Style::Rock, {{10, 10, 12}, {26, 26, 28}, {46, 46, 44}}, {}, 12);
  Palette& pal = a.palette;
  Ramp(pal, 240, 6, {{18, 32, 54}, {40, 52, 62}});  // sky
  Ramp(pal, 246, 2, {{24, 36, 44}, {30, 42, 48}});  // far hills
  Ramp(pal, 248, 2, {{16, 11, 8}, {22, 15, 10}});   // trunks
  Ramp(pal, 250, 3, {{6, 18, 10}, {18, 38, 16}});   // crowns
  SetEntry(pal, 253, {14, 24, 20});                 // far forest
  Ramp(pal, 254, 2, {{50, 55, 60}, {60, 62, 63}});  // clouds
  Ramp(pal, 232, 2, {{6, 22, 6}, {12, 34, 10}});    // bushes
  Ramp(pal, 234, 2, {{20, 46, 12}, {32, 56, 18}});  // grass tufts
  SetEntry(pal, 236, {63, 44, 54});                 // flowers
  SetEntry(pal, 237, {63, 60, 30});
  Ramp(pal, 238, 2, {{9, 6, 5}, {17, 12, 9}});  // trunks in front

  // The terrain: a meadow, a wooded rise, the gorge, and the clearing with the computer.
  a.Block(0, 40, 9, 149, rock);
  a.Ground(10, 70, 112, earth);
  a.Ground(71, 104, 121, earth);  // a hollow
  a.Ground(105, 160, 112, earth);
  a.Ground(161, 175, 104, earth);
  a.Ground(176, 196, 96, earth);
  a.Ground(197, 218, 104, earth);  // and another
  a.Ground(219, 250, 96, earth);
  a.Ground(321, 420, 100, earth);
  a.Clear(128, 112, 142, 119);
  a.Clear(362, 100, 384, 107);
  a.Ground(421, 520, 122, earth);
  a.Clear(442, 122, 462, 129);
  a.Clear(484, 122, 502, 129);
  a.Ground(521, 535, 113, earth);
  a.Ground(536, 629, p.computerY + 46, earth);
  a.Block(630, 30, 639, 149, rock);
  // rocky lips of the gorge
  a.Poly({240, 96, 251, 96, 251, 149, 246, 149, 244, 120}, rock);
  a.Poly({321, 100, 331, 100, 327, 130, 321, 149}, rock);
  // A tor on the far lip: the builder's staircase across the gorge ends against it, and it is
  // too tall for anyone in the clearing to climb back to the gorge and build across it again.
  a.Undercut(251, 96);
  a.Crag(321, 334, CragTop(RightStairTop(251, 96, 321)), 100, rock);

  a.Paint([&](int x, int y) -> std::uint8_t {
    if (x > 246 && x < 321 && y > 96) {
      // down into the gorge the light fades
      int t = (y - 96) * 16 / 54;
      return t > Bayer4(x, y) + 6 ? 0 : 253;
    }
    return LevelArt::Gradient(x, y, 0, 110, 240, 6);
  });
  Cloud(a, 120, 18, 40, 254, 255, 1);
  Cloud(a, 300, 10, 56, 254, 255, 2);
  Cloud(a, 480, 22, 36, 254, 255, 3);
  Hills(a, 92, 40, 80, 246, 5, 247);
  // the far woods: a pale wall of crowns and pointed firs, none like its neighbour
  for (int x = 0; x < kWorldW; ++x) {
    int top = 96 - SmoothNoise(x, 3, 23, 61) * 22 / 255;
    const int fir = static_cast<int>(Hash(x / 13, 5, 62) % 5);
    if (fir < 2) top -= std::max(0, 12 - 2 * std::abs(x % 13 - 6)) * (fir + 1) / 2;
    for (int y = top; y < kWorldH; ++y)
      if (!a.IsSolid(x, y)) a.Prop(x, y, y < top + 2 ? 247 : 253);
  }
  // the wood itself: trunks close together, of every height
  for (int x = 18; x < 630; x += 26) {
    const int jitter = static_cast<int>(Hash(x, 9, 63) % 15) - 7;
    const int tx = x + jitter;
    if (tx > 240 && tx < 330) continue;  // the gorge
    if (tx > p.computerX - 10 && tx < p.computerX + 50) continue;
    const int ground = SurfaceBelow(a, tx, 0);
    const int height = 50 + static_cast<int>(Hash(tx, 1, 64) % 40);
    BackTree(a, tx, ground, height, 11 + static_cast<int>(Hash(tx, 2, 65) % 8), 248, 250,
             static_cast<std::uint32_t>(tx));
  }
  Bush(a, 120, 112, 4, 232, 233);
  Bush(a, 395, 100, 4, 232, 233);
  Bush(a, 470, 122, 5, 232, 233);
  Tufts(a, 10, 629, 234, 235, 9);
  for (int x : {30, 140, 210, 360, 450, 540}) {
    int g = SurfaceBelow(a, x, 0);
    a.Prop(x, g - 2, 236);
    a.Prop(x + 5, g - 3, 237);
  }
  // a few old trunks in front of everything, the gubbos walking behind them
  for (int x : {150, 392, 468}) {
    const int ground = SurfaceBelow(a, x, 0);
    for (int y = 0; y < ground; ++y) {
      const int w = 3 + (ground - y < 12 ? (12 - (ground - y)) / 3 : 0);
      for (int dx = -w; dx <= w; ++dx)
        a.Prop(x + dx + (y * 3 / kWorldH), y, dx <= -w + 1 ? 239 : 238);
    }
  }
  a.Computer(p.computerX, p.computerY);
  a.CheckTerrain();
  return {a.world, a.palette};
}

}  // namespace gubbos::forge
