// Level 4, "They Can Fly": rock spires high above the clouds. The only way up to the
// computer's summit is the staircases the builders throw across the chasms.
#include <algorithm>
#include <array>
#include <cstdlib>

#include "level_art.h"
#include "level_props.h"
#include "level_setup.h"
#include "levels.h"

namespace gubbos::forge {

using namespace colour;

namespace {

// A spire of rock from its flat top down to the bottom of the world, ragged at the sides
// but never reaching out over the chasms.
void Spire(LevelArt& a, int x1, int x2, int top, int grassy, int rock, std::uint32_t seed) {
  for (int x = x1; x <= x2; ++x) a.Block(x, top, x, kWorldH - 1, grassy);
  for (int y = top + 8; y < kWorldH; ++y) {
    int in = 1 + SmoothNoise(y, 0, 9, seed) / 40;
    a.Block(x1, y, x1 + in, y, rock);
    a.Block(x2 - in, y, x2, y, rock);
  }
}

void Bird(LevelArt& a, int x, int y, std::uint8_t c) {
  a.Prop(x, y, c);
  a.Prop(x - 1, y - 1, c);
  a.Prop(x - 2, y - 1, c);
  a.Prop(x + 1, y - 1, c);
  a.Prop(x + 2, y - 1, c);
  a.Prop(x - 3, y, c);
  a.Prop(x + 3, y, c);
}

}  // namespace

LevelWorld Level4() {
  LevelArt a;
  const LevelPlaces& p = kLevelPlaces[4];
  int grass = a.AddMaterial(Style::Earth, {{14, 10, 10}, {30, 24, 22}, {44, 38, 34}},
                            {{6, 20, 8}, {18, 40, 14}, {36, 58, 22}}, 41);
  int rock = a.AddMaterial(Style::Rock, {{10, 8, 10}, {26, 22, 24}, {42, 38, 38}}, {}, 42);
  Palette& pal = a.palette;
  Ramp(pal, 240, 6, {{10, 22, 52}, {28, 42, 62}, {48, 56, 63}});  // high sky
  Ramp(pal, 246, 4, {{40, 46, 56}, {63, 63, 63}});                // sea of clouds
  SetEntry(pal, 250, {28, 34, 48});                               // distant peaks
  SetEntry(pal, 251, {36, 42, 54});
  SetEntry(pal, 252, {12, 14, 22});                 // birds
  Ramp(pal, 232, 2, {{20, 44, 14}, {34, 58, 20}});  // grass tufts
  Ramp(pal, 234, 3, {{46, 50, 58}, {63, 63, 63}});  // wisps of cloud in front
  SetEntry(pal, 237, {63, 40, 10});                 // flag
  SetEntry(pal, 238, {40, 36, 30});                 // pole

  const int summit = p.computerY + 46;
  Spire(a, 0, 100, 110, grass, rock, 1);
  Spire(a, 191, 300, 76, grass, rock, 2);
  Spire(a, 346, 639, summit, grass, rock, 3);
  a.Block(630, 20, 639, p.computerY + 45, rock);
  // Clefts in the grassy tops: every drop into one turns a gubbo at random, most of them back.
  // Eleven columns at least, or the hop off the edge would carry some gubbos across.
  for (auto [x, w, d] : {std::array{225, 11, 8},
                         {250, 13, 7},
                         {276, 11, 9},
                         {396, 12, 8},
                         {438, 11, 7},
                         {480, 13, 9}}) {
    const int top = SurfaceBelow(a, x, 0);
    a.Clear(x, top, x + w - 1, top + d - 1);
  }
  // A crag on the near edge of each far spire: the builders' staircases end against it, and
  // it stands too tall for anyone on the spire behind it to climb back to the chasm.
  a.Undercut(100, 110);
  a.Undercut(300, 76);
  a.Crag(191, 204, CragTop(RightStairTop(100, 110, 191)), 76, rock);
  a.Crag(346, 359, CragTop(RightStairTop(300, 76, 346)), summit, rock);

  a.Paint([&](int x, int y) { return LevelArt::Gradient(x, y, 0, 120, 240, 6); });
  // distant peaks and the sea of clouds far below
  for (int x = 0; x < kWorldW; ++x) {
    // ridges of uneven height and spacing, no two peaks alike
    int h =
        96 - SmoothNoise(x, 0, 53, 4) * 30 / 255 - SmoothNoise(x, 1, 17, 6) * 12 / 255 -
        std::max(0, 14 - std::abs(x % 211 - 97) / 2) * static_cast<int>(Hash(x / 211, 2, 7) % 2);
    for (int y = h; y < kWorldH; ++y) a.Prop(x, y, y < h + 3 ? 251 : 250);
    int c = 124 + (SmoothNoise(x, 0, 16, 5) - 128) / 20;
    for (int y = c; y < kWorldH; ++y)
      a.Prop(x, y,
             static_cast<std::uint8_t>(
                 246 + std::min(3, (y - c) / 4 + (SmoothNoise(x, y, 5, 3) < 60 ? 1 : 0))));
  }
  Cloud(a, 150, 40, 40, 248, 249, 41);
  Cloud(a, 330, 20, 60, 248, 249, 42);
  Cloud(a, 480, 50, 40, 248, 249, 43);
  for (auto [bx, by] : {std::pair{130, 30}, {145, 36}, {420, 26}, {436, 20}}) Bird(a, bx, by, 252);
  Tufts(a, 0, 639, 232, 233, 4);
  // wisps drifting in front of the chasms
  for (int x = 110; x < 345; ++x) {
    int y = 128 + (SmoothNoise(x, 0, 12, 9) - 128) / 16;
    for (int k = 0; k < 3; ++k)
      if (Noise8(x / 3, k, 8) < 150)
        a.Prop(x, y + k, static_cast<std::uint8_t>(234 + (k == 0 ? 2 : 1)));
  }
  // a summit flag beside the computer
  int fg = p.computerY + 46;
  for (int y = fg - 34; y < fg; ++y) a.Prop(615, y, 238);
  for (int y = fg - 34; y < fg - 26; ++y)
    for (int x = 616; x < 616 + (fg - 26 - y) + 3; ++x) a.Prop(x, y, 237);
  a.Computer(p.computerX, p.computerY);
  a.CheckTerrain();
  return {a.world, a.palette};
}

}  // namespace gubbos::forge
