// Level 10, "La Finale Grande": a stage under the night sky, fireworks overhead, the gubbos
// lined up on the boards. Above the boards the night is colour 0, which burns red as the
// gubbos fire.
#include <algorithm>
#include <cstdlib>

#include "level_art.h"
#include "level_props.h"
#include "level_setup.h"
#include "levels.h"

namespace gubbos::forge {

using namespace colour;

LevelWorld Level10() {
  LevelArt a;
  int boards = a.AddMaterial(Style::Planks, {{16, 8, 4}, {40, 24, 12}, {56, 40, 24}}, {}, 101);
  int front = a.AddMaterial(Style::Metal, {{20, 4, 6}, {50, 12, 16}}, {}, 102);
  Palette& pal = a.palette;
  Ramp(pal, 240, 4, {{30, 2, 6}, {54, 8, 14}});     // curtains
  SetEntry(pal, 244, {50, 40, 8});                  // gold trim
  Ramp(pal, 245, 3, {{63, 40, 10}, {63, 63, 40}});  // fireworks gold
  Ramp(pal, 248, 3, {{20, 40, 63}, {50, 60, 63}});  // fireworks blue
  Ramp(pal, 251, 3, {{63, 20, 40}, {63, 50, 60}});  // fireworks pink
  SetEntry(pal, 254, {36, 36, 40});                 // stars
  SetEntry(pal, 255, {63, 63, 50});                 // footlights
  // The middle picture is world columns 160-479; the stage boards across it.
  const int x0 = 160;
  a.Block(x0, 130, x0 + 319, 137, boards);
  a.Block(x0, 138, x0 + 319, 149, front);

  a.Paint([&](int x, int y) -> std::uint8_t {
    if (x < x0 || x > x0 + 319) return 0;
    int px = x - x0;
    // curtains at the sides and along the top
    if ((px < 10 || px > 309) && y < 119)
      return static_cast<std::uint8_t>(240 + ((px / 3) % 4 == 0 ? 0 : 1 + ((px / 3) % 3)));
    if (y < 8) return static_cast<std::uint8_t>(y == 7 ? 244 : 241 + (px / 8) % 2);
    if (y >= 8 && y < 18 && !(px > 20 && px < 300)) return 242;
    if (y < 100 && Hash(px, y, 5) % 211 == 0) return 254;
    return 0;
  });
  // fireworks bursts (kept above row 100 and clear of the drop under the hatch)
  const int burst[][3] = {
      {100, 40, 245}, {180, 30, 248}, {260, 50, 251}, {140, 70, 251}, {230, 80, 245}};
  for (const auto& b : burst) {
    int bx = x0 + b[0], by = b[1];
    for (int k = 0; k < 16; ++k)
      for (int r = 3; r < 16; r += 2) {
        static constexpr int kDx[16] = {16,  15,  11,  6,  0, -6, -11, -15,
                                        -16, -15, -11, -6, 0, 6,  11,  15};
        static constexpr int kDy[16] = {0, 6,  11,  15,  16,  15,  11,  6,
                                        0, -6, -11, -15, -16, -15, -11, -6};
        int x = bx + kDx[k] * r / 16, y = by + kDy[k] * r / 16;
        if (std::abs(x - (x0 + 51)) < 4) continue;
        a.Prop(x, y, static_cast<std::uint8_t>(b[2] + (r < 8 ? 2 : (r < 12 ? 1 : 0))));
      }
  }
  for (int px = 14; px < 306; px += 24) a.Prop(x0 + px, 129, 255);
  a.CheckTerrain();
  return {a.world.Crop(x0, 0, 320, 150), a.palette};
}

}  // namespace gubbos::forge
