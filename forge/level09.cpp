// Level 9, "Land of Confusion": a hedge maze at dusk. Humps and hollows at every turn send the
// gubbos this way and that, signposts point every way, and the maze goes on past the computer.
#include <algorithm>
#include <array>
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
  SetEntry(pal, 246, {24, 32, 28});                 // the hedges of the maze beyond
  SetEntry(pal, 247, {20, 26, 24});                 // the nearest of them
  SetEntry(pal, 248, {40, 44, 30});                 // their lit tops
  SetEntry(pal, 249, {10, 6, 12});                  // pit dark
  Ramp(pal, 250, 3, {{30, 22, 12}, {50, 40, 20}});  // signposts behind
  Ramp(pal, 232, 2, {{12, 30, 8}, {24, 46, 12}});   // hedge leaves in front
  SetEntry(pal, 234, {63, 50, 20});                 // arrows
  SetEntry(pal, 235, {63, 20, 20});
  SetEntry(pal, 253, {40, 31, 33});  // the paths of the maze beyond
  SetEntry(pal, 254, {16, 18, 28});  // the hedges' shaded faces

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
  // The maze beyond, seen from above at a slant: a perfect maze of cells that each open either
  // back or to the right, drawn on a grid of hedge and path; the nearer rows are deeper, every
  // hedge is lit along its top and shows a shaded face towards the viewer.
  auto behind = [&](int x, int y, std::uint8_t c) {
    if (x > 225 && x < 261 && y > 96) return;  // the pit stays dark
    a.Prop(x, y, c);
  };
  constexpr int kCells = 5, kGridRows = 2 * kCells;  // the nearest hedge closes the last row
  constexpr int kTop = 44, kBottom = 95;
  std::array<int, kGridRows + 1> rowY{};
  {
    double total = 0, grow = 1;
    std::array<double, kGridRows> size{};
    for (int j = 0; j < kGridRows; ++j, grow *= 1.22) total += size[j] = grow * (j % 2 ? 1.6 : 1);
    double at = 0;
    for (int j = 0; j <= kGridRows; ++j) {
      rowY[j] = kTop + static_cast<int>(at * (kBottom - kTop) / total + 0.5);
      if (j < kGridRows) at += size[j];
    }
  }
  constexpr int kWallW = 7, kPathW = 11, kCellW = kWallW + kPathW;
  auto lean = [](int y) { return (kBottom - y) / 3; };  // the hedges that run back lean right
  auto opensBack = [](int c, int r) { return r > 0 && Hash(c, r, 96) % 2 == 0; };
  auto hedgeAt = [&](int i, int j) {  // grid column i, row j; cells at odd places
    if (j == 0 || (i % 2 == 0 && j % 2 == 0)) return true;
    if (i % 2 != 0 && j % 2 != 0) return false;
    const int c = (i - 1) / 2, r = (j - 1) / 2;
    if (j % 2 == 0) return !opensBack(c, r + 1);  // the hedge behind cell (c, r + 1)
    return opensBack((i - 2) / 2, r);             // the hedge right of cell (i/2 - 1, r)
  };
  for (int y = kTop; y < kBottom; ++y)
    for (int x = 0; x < kWorldW; ++x) behind(x, y, 253);
  for (int j = 0; j < kGridRows; ++j) {
    const int top = rowY[j], bottom = rowY[j + 1];
    const int face = std::max(1, (bottom - top) / 2 + j / 4);
    for (int i = 0; (i / 2 - 2) * kCellW < kWorldW; ++i) {
      if (!hedgeAt(i, j)) continue;
      // the grid starts two cells off the world's left edge, so that its lean covers it
      const int left = (i / 2 - 2) * kCellW + (i % 2 != 0 ? kWallW : 0);
      const int w = i % 2 != 0 ? kPathW : kWallW;
      for (int y = top; y < bottom + face; ++y) {
        const int x1 = left + lean(std::min(y, bottom - 1));
        for (int x = x1; x < x1 + w; ++x) {
          std::uint8_t c = y == top ? 248 : (y < bottom ? 246 : 254);
          if (y < bottom && x == x1 + w - 1) c = 254;  // the shaded side
          behind(x, y, c);
        }
      }
    }
  }
  // the nearest hedge, broken by the ways into the maze
  for (int x = 0; x < kWorldW; ++x) {
    const int cell = x / 40, inCell = x % 40;
    const std::uint32_t h = Hash(cell, 2, 94);
    const bool way = h % 3 != 0 && inCell >= 12 && inCell < 16 + static_cast<int>(h % 4);
    const int top = 94 - SmoothNoise(x, 2, 3, 95) * 3 / 255;
    for (int y = top; y < kWorldH; ++y) {
      if (a.IsSolid(x, y)) continue;
      if (way) {
        behind(x, y, y == top ? 253 : 254);
      } else if (y <= top) {
        behind(x, y, 248);
      } else {
        // clumps of leaves, lit from above, in shade lower down
        const int n = SmoothNoise(x, y, 7, 97) + (y - top < 4 ? 50 : 0) - (y - top) / 3;
        behind(x, y, static_cast<std::uint8_t>(n > 185 ? 246 : (n < 35 ? 254 : 247)));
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
