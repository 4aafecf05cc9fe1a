// Level 3, "Let`s Hope They Drown": islands in a sea without a bottom, crossed only on the
// staircases the builders throw from shore to shore.
#include <algorithm>
#include <cstdlib>

#include "level_art.h"
#include "level_props.h"
#include "level_setup.h"
#include "levels.h"

namespace gubbos::forge {

using namespace colour;

namespace {

constexpr int kSea = 118;  // the water's surface row

}  // namespace

LevelWorld Level3() {
  LevelArt a;
  const LevelPlaces& p = kLevelPlaces[3];
  int sand = a.AddMaterial(Style::Earth, {{16, 12, 6}, {40, 32, 18}, {56, 50, 34}},
                           {{8, 22, 6}, {20, 40, 10}, {36, 54, 18}}, 31);
  int rock = a.AddMaterial(Style::Rock, {{6, 8, 10}, {20, 24, 26}, {40, 42, 40}}, {}, 32);
  Palette& pal = a.palette;
  Ramp(pal, 240, 5, {{30, 44, 60}, {54, 58, 63}});                // sky
  Ramp(pal, 245, 2, {{50, 54, 60}, {62, 63, 63}});                // clouds
  SetEntry(pal, 247, {40, 46, 52});                               // far islands
  SetEntry(pal, 248, {63, 60, 40});                               // sun
  Ramp(pal, 249, 2, {{20, 12, 6}, {30, 20, 10}});                 // palm trunks
  Ramp(pal, 251, 5, {{2, 6, 16}, {6, 16, 30}, {12, 30, 44}});     // water depths, behind
  Ramp(pal, 232, 4, {{14, 32, 48}, {24, 44, 56}, {50, 60, 63}});  // water surface, front
  Ramp(pal, 236, 2, {{10, 30, 8}, {20, 44, 12}});                 // palm fronds

  // Islands with sheer sides, standing on a sea bed far below the bottom of the world.
  a.Block(0, 30, 7, 149, rock);
  a.Ground(8, 150, 80, sand);
  a.Poly({128, 82, 150, 82, 150, 149, 140, 149}, rock);
  a.Ground(196, 280, 96, sand);
  a.Poly({196, 100, 206, 100, 202, 149, 196, 149}, rock);
  a.Ground(330, 420, 110, sand);
  a.Poly({330, 114, 338, 114, 334, 149, 330, 149}, rock);
  a.Ground(460, 639, p.computerY + 46, sand);
  a.Poly({460, 145, 466, 145, 462, 149, 460, 149}, rock);
  // The builders' staircases end against a sea stack on the next shore, too tall for anyone
  // on that shore to climb back to the water's edge.
  a.Undercut(150, 80);
  a.Undercut(280, 96);
  a.Undercut(420, 110);
  a.Crag(196, 209, CragTop(RightStairTop(150, 80, 196)), 96, rock);
  a.Crag(330, 343, CragTop(RightStairTop(280, 96, 330)), 110, rock);
  a.Crag(460, 473, CragTop(RightStairTop(420, 110, 460)), p.computerY + 46, rock);
  a.Paint([&](int x, int y) -> std::uint8_t {
    if (y >= kSea) {
      int wave = (SmoothNoise(x, 0, 9, 5) - 128) / 64;
      if (y == kSea + wave) return 0;  // placeholder, front water drawn below
      return LevelArt::Gradient(x, y, kSea, 149, 251, 5);
    }
    return LevelArt::Gradient(x, y, 0, kSea, 240, 5);
  });
  a.PropEllipse(560, 22, 9, 9, 248);
  Cloud(a, 150, 20, 50, 245, 246, 31);
  Cloud(a, 400, 30, 40, 245, 246, 32);
  for (int x = 0; x < kWorldW; ++x) {
    int h = 112 - SmoothNoise(x, 0, 40, 9) / 40;
    for (int y = h; y < kSea; ++y) a.Prop(x, y, 247);
  }
  // the surface: passable water drawn in front, so a sinking gubbo vanishes
  for (int x = 0; x < kWorldW; ++x) {
    int wave = (SmoothNoise(x, 0, 9, 5) - 128) / 64;
    for (int y = kSea + wave; y < std::min(kWorldH, kSea + 8); ++y) {
      int t = y - kSea - wave;
      a.Prop(x, y, static_cast<std::uint8_t>(t == 0 ? 235 : (t < 3 ? 234 : (t < 5 ? 233 : 232))));
    }
    for (int y = kSea + 8; y < kWorldH; ++y)
      if (Noise8(x, y, 77) < 10) a.Prop(x, y, 233);
  }
  // palms
  for (int px : {60, 240, 375, 600}) {
    int g = SurfaceBelow(a, px, 0);
    for (int y = g - 34; y < g; ++y) a.Prop(px + (g - y) / 8, y, 249);
    int tx = px + 4, ty = g - 35;
    for (int k = 0; k < 5; ++k) {
      int dx = (k - 2) * 5;
      for (int i = 0; i < 10; ++i)
        a.Prop(tx + dx * i / 6, ty + (i * i) / 8 - (k == 2 ? 2 : 0), i < 5 ? 237 : 236);
    }
  }
  a.Computer(p.computerX, p.computerY);
  a.CheckTerrain();
  return {a.world, a.palette};
}

}  // namespace gubbos::forge
