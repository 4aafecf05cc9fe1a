// Level 8, "WonderWorld": candy cliffs and giant mushrooms under a sugar-pink sky.
#include <algorithm>
#include <cstdlib>

#include "level_art.h"
#include "level_props.h"
#include "level_setup.h"
#include "levels.h"

namespace gubbos::forge {

using namespace colour;

namespace {

// A mushroom's cap, solid, domed in the middle.
void MushroomCap(LevelArt& a, int x1, int x2, int top, int cap) {
  int cx = (x1 + x2) / 2;
  a.Block(x1, top, x2, top + 5, cap);
  for (int x = x1 + 2; x <= x2 - 2; ++x)
    a.Block(x, top - 3 + std::abs(x - cx) * 3 / std::max(1, (x2 - x1) / 2), x, top - 1, cap);
}

// White spots on a painted cap.
void CapSpots(LevelArt& a, int x1, int x2, int top, int light) {
  for (int i = 0; i < 4; ++i) {
    const std::uint32_t h = Hash(x1, i, 88);
    const int sx = x1 + 6 + i * (x2 - x1 - 12) / 3 + static_cast<int>(h % 5) - 2;
    const int sy = top - 1 + static_cast<int>((h >> 4) % 4);
    const int r = 2 + static_cast<int>((h >> 8) % 2);
    for (int y = sy - r; y <= sy + r; ++y)
      for (int x = sx - r - 1; x <= sx + r + 1; ++x) {
        const int dx = x - sx, dy = (y - sy) * 2;
        if (dx * dx + dy * dy <= (r + 1) * (r + 1))
          a.Detail(x, y, static_cast<std::uint8_t>(light + (dy < 0 ? 7 : 5)));
      }
  }
}

// The stem under a cap, which the gubbos see straight through: lit on the left, with the
// shadow of the cap's gills across its top.
void MushroomStem(LevelArt& a, int x1, int x2, int top) {
  const int cx = (x1 + x2) / 2;
  for (int y = top + 6; y < kWorldH; ++y) {
    const int half = 4 + (y - top) / 18;
    a.PropRect(cx - half, y, cx + half, y, y < top + 8 ? 249 : 248);
    a.PropRect(cx + half / 3, y, cx + half, y, 249);
  }
  a.PropRect(x1 + 3, top + 6, x2 - 3, top + 6, 249);
}

}  // namespace

LevelWorld Level8() {
  LevelArt a;
  const LevelPlaces& p = kLevelPlaces[8];
  int candy =
      a.AddMaterial(Style::Stripes, {{40, 8, 20}, {63, 40, 50}}, {{50, 50, 50}, {63, 63, 63}}, 81);
  int cap =
      a.AddMaterial(Style::Sand, {{34, 6, 12}, {60, 28, 28}}, {{50, 44, 40}, {63, 63, 58}}, 82);
  int cake =
      a.AddMaterial(Style::Earth, {{30, 16, 8}, {50, 34, 18}}, {{50, 30, 44}, {63, 50, 60}}, 83);
  Palette& pal = a.palette;
  Ramp(pal, 240, 6, {{50, 30, 50}, {63, 50, 56}, {63, 60, 50}});  // sugar sky
  SetEntry(pal, 246, {63, 63, 63});                               // clouds
  SetEntry(pal, 247, {60, 56, 60});
  Ramp(pal, 248, 2, {{56, 52, 44}, {46, 42, 34}});  // mushroom stems
  Ramp(pal, 250, 6,
       {{62, 38, 42}, {63, 54, 36}, {44, 60, 46}, {38, 48, 63}, {50, 38, 62}});  // rainbow
  Ramp(pal, 232, 4,
       {{50, 10, 30}, {63, 40, 20}, {63, 63, 30}, {63, 63, 63}});  // lollipops, sprinkles
  Ramp(pal, 236, 3, {{24, 10, 30}, {36, 18, 40}, {46, 26, 48}});   // the cave under the lip

  const int floor = p.computerY + 46;
  // The hatch drops its gubbos into a narrow slot in the top of the candy cliff. Whoever
  // lands there climbs out at once, to the cliff's lip on the left (and back, over the slot,
  // at the world's edge) or to the cliff top on the right: nobody comes near the bottom of
  // the slot again. The cave under the lip leaves room for a blast to settle in the slot.
  // Down from the cliff onto two mushroom caps, each tucked under the one above at the height
  // of a gubbo's head: the way down is a drop, and nobody below can walk back up.
  const int slot = p.spawnX + 9;  // the gubbos' centre column as they drop
  const int slotFloor = 72, cliffTop = slotFloor - 15;
  a.Ground(0, 110, cliffTop, candy);
  a.Clear(slot - 1, cliffTop, slot + 1, slotFloor - 1);
  const int caveRight = slot - 14;
  a.Clear(0, cliffTop + 4, caveRight, cliffTop + 18);
  a.ClearEllipse(2, cliffTop + 18, caveRight - 1, 9);
  // a crack in the cliff top that turns about whoever drops into it
  a.Clear(70, cliffTop, 73, cliffTop + 7);
  MushroomCap(a, 111, 175, 88, cap);
  MushroomCap(a, 167, 240, 106, cap);
  a.Ground(300, 639, floor, cake);
  a.Block(636, 10, 639, floor - 1, candy);
  // a bite out of the cake
  a.Clear(400, floor, 403, floor + 7);
  // A candy tower on the cake's edge: the builder's staircase from the last cap ends against
  // it, and it is too tall for anyone on the cake to climb back to the chasm.
  a.Undercut(240, 106);
  a.Crag(300, 313, CragTop(RightStairTop(240, 106, 300)), floor, candy);

  a.Paint([&](int x, int y) -> std::uint8_t {
    if (x <= caveRight && y > cliffTop + 3 && y < cliffTop + 40)
      return LevelArt::Gradient(x, y, cliffTop + 4, cliffTop + 26, 236, 3);
    return LevelArt::Gradient(x, y, 0, 140, 240, 6);
  });
  const int white = a.materials[candy].accent;
  CapSpots(a, 111, 175, 88, white);
  CapSpots(a, 167, 240, 106, white);
  MushroomStem(a, 111, 175, 88);
  MushroomStem(a, 167, 240, 106);
  // a rainbow arching over the candy chasm
  for (int y = 0; y < kWorldH; ++y)
    for (int x = 0; x < kWorldW; ++x) {
      int dx = x - 360, dy = y - 150;
      int r = static_cast<int>(dx * dx + dy * dy);
      for (int k = 0; k < 6; ++k) {
        int rr = 120 - k * 4;
        if (r <= rr * rr && r > (rr - 4) * (rr - 4))
          a.Prop(x, y, static_cast<std::uint8_t>(250 + k));
      }
    }
  Cloud(a, 90, 20, 44, 246, 247, 81);
  Cloud(a, 520, 30, 50, 246, 247, 82);
  // giant lollipops on the cake, in front of the gubbos that walk behind them
  for (int lx : {372, 440, 515, 560}) {
    const int g = SurfaceBelow(a, lx, 0);
    const int r = 5 + lx % 4;
    for (int y = g - 12; y < g; ++y) a.PropRect(lx, y, lx + 1, y, 235);
    a.PropEllipse(lx, g - 12 - r, r, r, 232);
    a.PropEllipse(lx - 1, g - 13 - r, r - 2, r - 2, 233);
    a.PropEllipse(lx - 2, g - 14 - r, r / 3, r / 3, 234);
  }
  Tufts(a, 0, 639, 234, 235, 8);
  a.Computer(p.computerX, p.computerY);
  a.CheckTerrain();
  return {a.world, a.palette};
}

}  // namespace gubbos::forge
