// Level 5, "Tunnels of Termination": a mine deep underground. Shafts without a bottom cut
// the galleries, and the computer waits in the lowest one.
#include <algorithm>
#include <cstdlib>

#include "level_art.h"
#include "level_props.h"
#include "level_setup.h"
#include "levels.h"

namespace gubbos::forge {

using namespace colour;

namespace {

void Lamp(LevelArt& a, int x, int y) {
  a.PropRect(x, y, x, y + 3, 236);
  a.PropEllipse(x, y + 5, 2, 2, 237);
  a.Prop(x, y + 5, 238);
  // a pool of light on the cave wall around the lamp
  for (int dy = -14; dy <= 24; ++dy)
    for (int dx = -22; dx <= 22; ++dx) {
      const int wx = x + dx, wy = y + 5 + dy;
      if (wx < 0 || wy < 0 || wx >= kWorldW || wy >= kWorldH || a.IsSolid(wx, wy)) continue;
      const std::uint8_t c = a.world.Get(wx, wy);
      if (c < 240 || c > 245) continue;
      // three warm shades that only lamplight reaches; the wall's own grain shows through
      const int r2 = dx * dx + dy * dy * 2;
      if (r2 >= 460) continue;
      const int level = (r2 < 110 ? 2 : r2 < 260 ? 1 : 0) + (c >= 243 ? 1 : 0) - 1;
      if (level >= 0) a.world.Set(wx, wy, static_cast<std::uint8_t>(253 + std::min(level, 2)));
      a.world.Set(wx, wy, static_cast<std::uint8_t>(r2 < 90 ? 255 : r2 < 280 ? 254 : 253));
    }
}

}  // namespace

LevelWorld Level5() {
  LevelArt a;
  const LevelPlaces& p = kLevelPlaces[5];
  int rock = a.AddMaterial(Style::Rock, {{6, 4, 3}, {22, 16, 12}, {40, 32, 24}}, {}, 51);
  int ore = a.AddMaterial(Style::Crystal, {{8, 14, 20}, {20, 36, 44}, {44, 60, 63}}, {}, 52);
  int wood = a.AddMaterial(Style::Planks, {{12, 7, 3}, {30, 18, 8}, {46, 30, 14}}, {}, 53);
  Palette& pal = a.palette;
  Ramp(pal, 240, 6, {{2, 1, 1}, {10, 7, 5}});                   // gallery walls behind
  Ramp(pal, 246, 3, {{14, 10, 6}, {24, 18, 10}});               // timbering behind
  SetEntry(pal, 249, {4, 3, 3});                                // deep shaft
  Ramp(pal, 250, 3, {{4, 8, 12}, {12, 20, 26}, {24, 34, 38}});  // seep water
  Ramp(pal, 253, 3, {{12, 8, 4}, {20, 13, 6}, {30, 21, 9}});    // lamplit walls
  Ramp(pal, 232, 2, {{16, 12, 8}, {28, 22, 14}});               // rails and sleepers in front
  SetEntry(pal, 234, {14, 14, 18});                             // mine carts in front
  SetEntry(pal, 235, {30, 28, 30});
  SetEntry(pal, 236, {20, 20, 22});  // lamp wire
  SetEntry(pal, 237, {63, 50, 20});
  SetEntry(pal, 238, {63, 63, 50});
  SetEntry(pal, 239, {22, 18, 10});  // lamplight

  a.Block(0, 0, 639, 149, rock);
  // the start chamber, the upper gallery, a drop into the middle gallery, the great shaft
  // with no bottom, and the deep gallery where the computer stands
  a.Clear(8, 10, 120, 74);
  a.Clear(121, 30, 300, 64);
  a.Clear(280, 65, 300, 72);
  a.Clear(150, 73, 470, 99);
  a.Clear(440, 40, 560, 99);
  a.Clear(471, 100, 505, 149);
  a.Clear(561, 88, 639, p.computerY + 45);
  // A pillar of rock on the far side of the great shaft: the builder's staircase ends against
  // it, and it is too tall for anyone beyond to climb back to the shaft and build again.
  a.Undercut(470, 100);
  a.Crag(506, 519, CragTop(RightStairTop(470, 100, 506)), 100, rock);
  // steps along the way
  a.Block(360, 92, 400, 99, rock);
  // a sump just short of the computer: most gubbos that drop into it turn back to the wall
  a.Clear(584, 143, 597, 148);
  // veins of ore in the rock
  for (int i = 0; i < 40; ++i) {
    std::uint32_t h = Hash(i, 5, 51);
    int x = static_cast<int>(h % 640), y = static_cast<int>((h >> 10) % 150);
    for (int k = 0; k < 6; ++k)
      if (a.IsSolid(x + k, y + k / 2) && a.IsSolid(x + k, y + k / 2 - 3) &&
          a.IsSolid(x + k, y + k / 2 + 3))
        a.SetSolid(x + k, y + k / 2, ore);
  }
  // pit props (solid beams along the ceilings)
  for (int x = 140; x < 280; x += 40) a.Block(x, 30, x + 2, 35, wood);
  a.Paint([&](int x, int y) -> std::uint8_t {
    if (x > 465 && x < 506 && y > 99) return y > 125 ? 0 : 249;
    int n = SmoothNoise(x, y, 6, 9);
    return static_cast<std::uint8_t>(240 + std::clamp((n - 60) / 30, 0, 5));
  });
  // timber frames behind, every so often
  for (int x = 30; x < 630; x += 50)
    for (int y = 0; y < kWorldH; ++y) {
      int floor = SurfaceBelow(a, x, y);
      if (a.IsSolid(x, y) || floor >= kWorldH || floor - y > 30) continue;
      a.Prop(x, y, 246);
      a.Prop(x + 1, y, 247);
      a.Prop(x + 12, y, 246);
      a.Prop(x + 13, y, 247);
      if (a.IsSolid(x, y - 1)) a.PropRect(x, y, x + 13, y + 1, 248);
    }
  // rails along the floors
  for (int x = 8; x < 632; ++x)
    for (int y = 1; y < kWorldH; ++y)
      if (a.IsSolid(x, y) && !a.IsSolid(x, y - 1)) {
        a.Prop(x, y - 1, x % 6 < 2 ? 233 : 232);
        break;
      }
  // seep water standing in the sump
  for (int x = 584; x <= 597; ++x)
    for (int y = 145; y < 149; ++y) a.Prop(x, y, y == 145 ? (x % 5 == 1 ? 252 : 251) : 250);
  for (int lx : {60, 180, 260, 340, 420, 540, 610}) {
    int top = 0;
    for (int y = 149; y > 0; --y)
      if (!a.IsSolid(lx, y) && a.IsSolid(lx, y - 1) && y < 100 + (lx > 420 ? 50 : 0)) {
        top = y;
        break;
      }
    if (top > 0) Lamp(a, lx, top);
  }
  // mine carts left on the rails, the gubbos walking behind them
  for (const auto& [cx, from] : {std::pair{250, 45}, {330, 80}, {420, 80}, {548, 95}}) {
    const int floor = SurfaceBelow(a, cx, from);
    a.PropRect(cx - 11, floor - 13, cx + 11, floor - 4, 234);
    a.PropRect(cx - 12, floor - 14, cx + 12, floor - 13, 235);
    a.PropRect(cx - 8, floor - 11, cx + 8, floor - 10, 235);
    for (int wx : {cx - 7, cx + 7}) a.PropEllipse(wx, floor - 3, 2, 2, 235);
  }
  a.Computer(p.computerX, p.computerY);
  a.CheckTerrain();
  return {a.world, a.palette};
}

}  // namespace gubbos::forge
