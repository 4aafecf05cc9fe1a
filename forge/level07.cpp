// Level 7, "Bit`s `n` Pieces": the world has come apart into floating chips and blocks.
#include <algorithm>
#include <cstdlib>

#include "level_art.h"
#include "level_props.h"
#include "level_setup.h"
#include "levels.h"

namespace gubbos::forge {

using namespace colour;

namespace {

// A floating piece with a ragged underside that never reaches out sideways.
void Piece(LevelArt& a, int x1, int x2, int top, int depth, int m, std::uint32_t seed) {
  for (int x = x1; x <= x2; ++x) {
    int d = depth - SmoothNoise(x, 0, 6, seed) * depth / 400 -
            (x - x1 < 4 || x2 - x < 4 ? depth / 3 : 0);
    a.Block(x, top, x, top + std::max(4, d), m);
  }
}

// Chips stacked from row `top` down to row `bottom`, in courses of two materials, square on
// both sides.
void Stack(LevelArt& a, int x1, int x2, int top, int bottom, int m1, int m2) {
  for (int y = top; y <= bottom; ++y) a.Block(x1, y, x2, y, ((y - top) / 7) % 2 ? m2 : m1);
}

}  // namespace

LevelWorld Level7() {
  LevelArt a;
  const LevelPlaces& p = kLevelPlaces[7];
  int chip =
      a.AddMaterial(Style::Checker, {{4, 14, 10}, {20, 50, 34}}, {{4, 10, 20}, {20, 34, 54}}, 71);
  int board = a.AddMaterial(Style::Metal, {{4, 16, 6}, {20, 48, 16}}, {}, 72);
  int gold =
      a.AddMaterial(Style::Stripes, {{30, 20, 2}, {63, 52, 16}}, {{20, 12, 2}, {50, 36, 8}}, 73);
  int die = a.AddMaterial(Style::Metal, {{6, 6, 14}, {26, 26, 34}}, {}, 74);
  Palette& pal = a.palette;
  Ramp(pal, 240, 6, {{0, 0, 8}, {6, 4, 24}});       // void
  Ramp(pal, 246, 4, {{10, 30, 40}, {30, 60, 63}});  // loose bits drifting behind
  Ramp(pal, 250, 3, {{6, 10, 30}, {14, 20, 44}});   // grid
  Ramp(pal, 232, 4, {{40, 63, 40}, {63, 63, 63}});  // sparks in front
  Ramp(pal, 236, 3, {{4, 10, 12}, {12, 26, 28}});   // chips standing in front
  SetEntry(pal, 239, {34, 30, 14});                 // their pins
  Ramp(pal, 253, 3, {{54, 44, 16}, {24, 16, 6}});   // the big chip's legs

  const int floor = p.computerY + 46;
  // The hatch drops its gubbos into the notch of a big chip floating under it. Whoever lands
  // there climbs out onto the chip at once, walks off one of its ends and falls to the first
  // piece, which passes well below the notch: nobody comes back near where they landed. The
  // chip is thin away from the notch, so that a blast in the notch settles to its bottom.
  const int slot = p.spawnX + 9;  // the gubbos' centre column as they drop
  const int slotFloor = 64, chipTop = slotFloor - 15;
  const int chipLeft = slot - 40, chipRight = slot + 48;
  a.Block(chipLeft, chipTop, chipRight, chipTop + 4, die);
  a.Block(slot - 13, chipTop, slot + 13, slotFloor + 5, die);
  a.Clear(slot - 1, chipTop, slot + 1, slotFloor - 1);
  a.Block(slot - 1, slotFloor, slot + 1, slotFloor + 2, gold);
  Piece(a, 0, 180, 96, 18, chip, 1);
  Piece(a, 216, 300, 110, 14, board, 2);
  Piece(a, 331, 420, 123, 8, gold, 3);
  Piece(a, 405, 639, floor, 10, chip, 4);
  a.Block(636, 20, 639, floor - 1, board);
  // a loose chip on the first piece to climb over
  a.Block(26, 87, 46, 95, gold);
  // a socket in the first piece where a chip has come out: whoever drops in turns about
  a.Clear(150, 96, 153, 103);
  // The builders' staircases end against a stack of chips on the near end of each lower
  // piece; the stack is too tall for anyone on that piece to climb back to the gap.
  a.Undercut(180, 96);
  a.Undercut(300, 110);
  Stack(a, 216, 229, CragTop(RightStairTop(180, 96, 216)), 109, board, gold);
  Stack(a, 331, 344, CragTop(RightStairTop(300, 110, 331)), 122, gold, chip);
  // The third piece rests on the last one: a leg down to the floor, so that nobody on the
  // floor walks back to its bottomless end under the third piece.
  a.Block(411, 124, 420, floor - 1, gold);

  a.Paint([&](int x, int y) -> std::uint8_t {
    if (x % 20 == 0 || y % 20 == 0) return static_cast<std::uint8_t>(250 + (x / 20 + y / 20) % 3);
    return LevelArt::Gradient(x, y, 0, 149, 240, 6);
  });
  for (int i = 0; i < 70; ++i) {
    std::uint32_t h = Hash(i, 7, 77);
    int x = static_cast<int>(h % 640), y = static_cast<int>((h >> 10) % 150);
    int s = 1 + static_cast<int>((h >> 20) % 3);
    a.PropRect(x, y, x + s, y + s, static_cast<std::uint8_t>(246 + (h >> 24) % 4));
  }
  for (int i = 0; i < 30; ++i) {
    std::uint32_t h = Hash(i, 8, 78);
    const int x = static_cast<int>(h % 640), y = static_cast<int>((h >> 10) % 150);
    a.PropRect(x, y, x + 1, y, static_cast<std::uint8_t>(232 + i % 4));
  }
  // the big chip's legs, and the dot that marks its first one
  for (int x = chipLeft + 2; x <= chipRight - 2; x += 5) {
    if (std::abs(x - slot) < 16) continue;
    a.PropRect(x, chipTop + 5, x + 1, chipTop + 7, 254);
    a.PropRect(x, chipTop + 5, x, chipTop + 7, 253);
    a.PropRect(x, chipTop + 8, x + 1, chipTop + 8, 255);
  }
  a.Detail(chipLeft + 4, chipTop + 2, static_cast<std::uint8_t>(a.materials[die].base + 7));
  a.Detail(chipLeft + 5, chipTop + 2, static_cast<std::uint8_t>(a.materials[die].base + 6));
  // chips plugged into the pieces, standing in front of the gubbos that pass behind them
  for (const int cx : {64, 262, 376, 505}) {
    const int top = SurfaceBelow(a, cx, 0) - 12;
    a.PropRect(cx - 7, top, cx + 7, top + 9, 236);
    a.PropRect(cx - 7, top, cx + 7, top, 238);
    a.PropRect(cx - 7, top, cx - 7, top + 9, 237);
    for (int px = cx - 5; px <= cx + 5; px += 3) a.PropRect(px, top + 10, px, top + 11, 239);
  }
  a.Computer(p.computerX, p.computerY);
  a.CheckTerrain();
  return {a.world, a.palette};
}

}  // namespace gubbos::forge
