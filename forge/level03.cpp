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
  // The hatch drops its gubbos on a ledge that they leave for good: the sand below is too far
  // down to climb back.
  a.Ground(8, 70, 80, sand);
  a.Ground(71, 150, 100, sand);
  a.Poly({128, 102, 150, 102, 150, 149, 140, 149}, rock);
  a.Ground(196, 280, 96, sand);
  a.Poly({196, 100, 206, 100, 202, 149, 196, 149}, rock);
  a.Ground(330, 420, 110, sand);
  a.Poly({330, 114, 338, 114, 334, 149, 330, 149}, rock);
  a.Ground(460, 639, p.computerY + 46, sand);
  // Dunes and dips on every island: each drop into a dip turns a gubbo at random, most of them
  // back the way they came.
  a.Ground(92, 106, 91, sand);
  struct Pool {
    int x, surface, w;
  };
  const Pool pools[] = {{76, 100, 10},
                        {114, 100, 10},
                        {130, 100, 8},
                        {218, 96, 12},
                        {246, 96, 12},
                        {352, 110, 10},
                        {380, 110, 10},
                        {480, p.computerY + 46, 10},
                        {500, p.computerY + 46, 10}};
  for (const Pool& pool : pools) a.Clear(pool.x, pool.surface, pool.x + pool.w, pool.surface + 7);
  a.Poly({460, 145, 466, 145, 462, 149, 460, 149}, rock);
  // The builders' staircases end against a sea stack on the next shore, too tall for anyone
  // on that shore to climb back to the water's edge.
  a.Undercut(150, 100);
  a.Undercut(280, 96);
  a.Undercut(420, 110);
  a.Crag(196, 209, CragTop(RightStairTop(150, 100, 196)), 96, rock);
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
  }
  // rock pools, the sea water left in them shining in front of the gubbos that wade through
  for (const Pool& pool : pools)
    for (int y = pool.surface + 2; y < pool.surface + 8; ++y)
      a.PropRect(pool.x, y, pool.x + pool.w, y,
                 static_cast<std::uint8_t>(
                     y == pool.surface + 2 ? 235 : (y < pool.surface + 5 ? 234 : 233)));
  // palms: a leaning trunk that tapers, ringed bark, and drooping fronds that narrow to their
  // tips, lit on top
  for (int px : {84, 262, 395, 600}) {
    const int g = SurfaceBelow(a, px, 0);
    const int height = 30 + px % 9;
    for (int i = 0; i < height; ++i) {
      const int y = g - 1 - i;
      const int cx = px + i * i / (height * 3);
      const int w = i < height / 3 ? 2 : 1;
      for (int dx = -w; dx <= w; ++dx)
        a.Prop(cx + dx, y, static_cast<std::uint8_t>(dx < 0 || i % 4 == 0 ? 249 : 250));
    }
    const int tx = px + height / 3, ty = g - height;
    static constexpr int kFronds[6][2] = {{-16, 6}, {-11, 10}, {-4, 12}, {5, 12}, {12, 9}, {17, 5}};
    for (const auto& f : kFronds) {
      for (int i = 0; i <= 12; ++i) {
        const int x = tx + f[0] * i / 12;
        const int y = ty - 3 + (f[1] * i * i) / 144 - (i < 6 ? i / 2 : 3 - (i - 6) / 2);
        const int thick = i < 4 ? 2 : (i < 9 ? 1 : 0);
        for (int k = 0; k <= thick; ++k) a.Prop(x, y + k, k == 0 ? 237 : 236);
      }
    }
  }
  a.Computer(p.computerX, p.computerY);
  a.CheckTerrain();
  return {a.world, a.palette};
}

}  // namespace gubbos::forge
