// Level 1, "The Forest Massacre": a wooded valley cut by a gorge.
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

  // The terrain: a meadow, a wooded rise, the gorge, and the clearing with the computer.
  a.Block(0, 40, 9, 149, rock);
  a.Ground(10, 160, 112, earth);
  a.Ground(161, 175, 104, earth);
  a.Ground(176, 250, 96, earth);
  a.Ground(321, 420, 100, earth);
  a.Ground(421, 520, 122, earth);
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
  Hills(a, 104, 24, 30, 253, 6);
  for (int x : {90, 140, 205, 372, 455, 500, 600})
    BackTree(a, x, SurfaceBelow(a, x, 0), 58 + (x % 3) * 8, 14 + x % 5, 248, 250,
             static_cast<std::uint32_t>(x));
  Bush(a, 120, 112, 4, 232, 233);
  Bush(a, 395, 100, 4, 232, 233);
  Bush(a, 470, 122, 5, 232, 233);
  Tufts(a, 10, 629, 234, 235, 9);
  for (int x : {30, 140, 210, 360, 450, 540}) {
    int g = SurfaceBelow(a, x, 0);
    a.Prop(x, g - 2, 236);
    a.Prop(x + 5, g - 3, 237);
  }
  a.Computer(p.computerX, p.computerY);
  a.CheckTerrain();
  return {a.world, a.palette};
}

}  // namespace gubbos::forge
