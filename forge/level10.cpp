// Level 10, "La Finale Grande": an open-air stage under the night sky, fireworks overhead.
// The gubbos line up alternately on the boards and on tall gilded plinths, where each stands
// in a little curtained booth that shows only one foot below its hem. The night is colour 0,
// which burns red as the gubbos fire.
#include <algorithm>
#include <array>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "level_art.h"
#include "level_props.h"
#include "level_setup.h"
#include "levels.h"

namespace gubbos::forge {

using namespace colour;

namespace {

constexpr int kGubbos = 15;
// Where the waiting gubbos are lowered from (the feet row of a box at row 100).
constexpr int kLowerFrom = 119;
// Row of the first solid pixel under each gubbo's centre column: the plinths, the boards and
// the risers on them.
constexpr std::array<int, kGubbos> kFeet{146, 119, 143, 119, 146, 119, 140, 119,
                                         146, 119, 143, 119, 146, 119, 146};

int Centre(int n) { return 22 * n + 149; }
// Half the width of the plinth under gubbo n, so that the row is not all one shape.
int PlinthHalf(int n) { return n % 4 == 0 ? 6 : 7; }

// Foreground entries: velvet dark to light, gold dark to light, and the hem's shadow.
constexpr std::uint8_t kVelvet0 = kFront0;    // 232-235
constexpr std::uint8_t kGold0 = kFront0 + 4;  // 236-238
constexpr std::uint8_t kHem = kFront0 + 7;    // 239

}  // namespace

LevelWorld Level10() {
  LevelArt a;
  int boards = a.AddMaterial(Style::Planks, {{16, 8, 4}, {40, 24, 12}, {56, 40, 24}}, {}, 101);
  int plinth = a.AddMaterial(Style::Checker, {{14, 6, 16}, {34, 18, 30}, {50, 34, 40}}, {}, 103);
  int gilt = a.AddMaterial(Style::Metal, {{22, 12, 4}, {46, 32, 8}, {62, 54, 26}}, {}, 104);
  int crate = a.AddMaterial(Style::Planks, {{12, 10, 14}, {30, 22, 20}, {46, 36, 26}}, {}, 105);
  Palette& pal = a.palette;
  Ramp(pal, 240, 4, {{30, 2, 6}, {54, 8, 14}});     // side curtains
  SetEntry(pal, 244, {50, 40, 8});                  // gold trim
  Ramp(pal, 245, 3, {{63, 40, 10}, {63, 63, 40}});  // fireworks gold
  Ramp(pal, 248, 3, {{20, 40, 63}, {50, 60, 63}});  // fireworks blue
  Ramp(pal, 251, 3, {{63, 20, 40}, {63, 50, 60}});  // fireworks pink
  SetEntry(pal, 254, {36, 36, 40});                 // stars
  SetEntry(pal, 255, {63, 63, 50});                 // footlights
  // Booth velvet: shadows toward blue, folds lit toward rose; gilt pelmets.
  Ramp(pal, kVelvet0, 4, {{6, 4, 20}, {14, 6, 30}, {26, 10, 34}, {40, 18, 36}});
  Ramp(pal, kGold0, 3, {{34, 20, 4}, {52, 38, 8}, {62, 56, 30}});
  SetEntry(pal, kHem, {4, 2, 12});

  // The middle picture is world columns 160-479: the boards across it, a plinth under every
  // second gubbo, small risers under some of the others.
  const int x0 = 160;
  a.Block(x0, 146, x0 + 319, 149, boards);
  for (int n = 1; n <= kGubbos; ++n) {
    const int c = Centre(n), feet = kFeet[static_cast<std::size_t>(n - 1)];
    if (feet == kLowerFrom) {
      a.Block(c - PlinthHalf(n), 122, c + PlinthHalf(n), 141, plinth);
      a.Block(c - 9, kLowerFrom, c + 9, 121, gilt);
      a.Block(c - 8, 142, c + 8, 145, gilt);
    } else if (feet < 146) {
      const int half = n % 4 == 3 ? 8 : 6;
      a.Block(c - half, feet, c + half, 145, crate);
    }
  }

  a.Paint([&](int x, int y) -> std::uint8_t {
    if (x < x0 || x > x0 + 319) return 0;
    int px = x - x0;
    // curtains at the sides and along the top
    if ((px < 10 || px > 309) && y < 119)
      return static_cast<std::uint8_t>(240 + ((px / 3) % 4 == 0 ? 0 : 1 + ((px / 3) % 3)));
    if (y < 8) return static_cast<std::uint8_t>(y == 7 ? 244 : 241 + (px / 8) % 2);
    if (y >= 8 && y < 18 && !(px > 20 && px < 300)) return 242;
    if (y < 84 && Hash(px, y, 5) % 211 == 0) return 254;
    return 0;
  });
  // Light on the gilt: the top edge of every cornice and base catches the footlights; the
  // plinths' edges are lit on the left and shaded on the right.
  const int giltBase = a.materials[static_cast<std::size_t>(gilt)].base;
  const int plinthBase = a.materials[static_cast<std::size_t>(plinth)].base;
  for (int n = 2; n <= kGubbos; n += 2) {
    const int c = Centre(n), half = PlinthHalf(n);
    for (int x = c - 9; x <= c + 9; ++x) {
      a.Detail(x, kLowerFrom, static_cast<std::uint8_t>(giltBase + 7));
      a.Detail(x, 121, static_cast<std::uint8_t>(giltBase + 1));
    }
    for (int x = c - 8; x <= c + 8; ++x) a.Detail(x, 142, static_cast<std::uint8_t>(giltBase + 6));
    for (int y = 122; y <= 141; ++y) {
      a.Detail(c - half, y, static_cast<std::uint8_t>(plinthBase + 6));
      a.Detail(c + half, y, static_cast<std::uint8_t>(plinthBase + 1));
    }
  }

  // fireworks bursts (kept above the booths and clear of the drop under the hatch)
  const int burst[][3] = {
      {100, 38, 245}, {180, 28, 248}, {262, 46, 251}, {140, 62, 251}, {226, 66, 245}};
  for (const auto& b : burst) {
    int bx = x0 + b[0], by = b[1];
    for (int k = 0; k < 16; ++k)
      for (int r = 3; r < 16; ++r) {
        if (r < 9 && r % 2 == 0) continue;  // dotted near the heart, streaks further out
        static constexpr int kDx[16] = {16,  15,  11,  6,  0, -6, -11, -15,
                                        -16, -15, -11, -6, 0, 6,  11,  15};
        static constexpr int kDy[16] = {0, 6,  11,  15,  16,  15,  11,  6,
                                        0, -6, -11, -15, -16, -15, -11, -6};
        int x = bx + kDx[k] * r / 16, y = by + kDy[k] * r / 16;
        if (std::abs(x - (x0 + 51)) < 4) continue;
        a.Prop(x, y, static_cast<std::uint8_t>(b[2] + (r < 8 ? 2 : (r < 12 ? 1 : 0))));
      }
  }

  // The booths, in front of the gubbos on the plinths: a gilt pelmet and a velvet curtain
  // whose hem is caught up on the left, over one foot. No two pelmets alike.
  for (int n = 2; n <= kGubbos; n += 2) {
    const int c = Centre(n), k = n / 2;
    const int top = 88 - (k % 3);
    for (int y = top; y <= 94; ++y)
      for (int x = c - 12; x <= c + 12; ++x) {
        const int dx = x - c;
        std::uint8_t col = y == top ? kGold0 + 2 : (y == 94 ? kGold0 : kGold0 + 1);
        if (y > top && y < 94 && (dx + 12 + k) % 6 == 0) col = kGold0 + 2;  // studs
        a.Prop(x, y, col);
      }
    // a crest over the middle: a crown, a ball or a star
    switch (k % 3) {
      case 0:
        for (int dx = -3; dx <= 3; ++dx)
          for (int y = top - 1 - (std::abs(dx) % 3 == 0 ? 2 : 0); y < top; ++y)
            a.Prop(c + dx, y, dx == 0 ? kGold0 + 2 : kGold0 + 1);
        break;
      case 1:
        a.PropEllipse(c, top - 3, 2, 2, kGold0 + 1);
        a.Prop(c - 1, top - 4, kGold0 + 2);
        break;
      default:
        a.PropLine(c - 2, top - 2, c + 2, top - 2, kGold0 + 1);
        a.PropLine(c, top - 4, c, top - 1, kGold0 + 2);
        break;
    }
    // scallops under the pelmet
    for (int x = c - 12; x <= c + 12; ++x)
      if ((x - c + 12) % 5 != 0) a.Prop(x, 95, (x - c + 12) % 5 == 2 ? kGold0 + 1 : kGold0);
    // the curtain: folds lit from above, darker at the hem and towards the caught-up corner
    for (int y = 96; y <= 118; ++y)
      for (int x = c - 11; x <= c + 11; ++x) {
        const int dx = x - c;
        if (y == 118 && dx < -2) continue;  // the left foot shows under the hem
        const int fold = (dx + 11 + (y > 108 && dx < 0 ? (y - 108) / 3 : 0)) % 5;
        int shade = fold == 1 ? 3 : (fold == 0 || fold == 4 ? 1 : 2);
        if (y > 110) shade = std::max(0, shade - 1);
        if (dx == -11 || dx == 11) shade = 0;
        std::uint8_t col = static_cast<std::uint8_t>(kVelvet0 + shade);
        if (y == 118 || (y == 117 && dx < -2)) col = kHem;
        a.Prop(x, y, col);
      }
    // the booth's turned posts
    for (int y = 96; y <= 118; ++y) {
      const std::uint8_t post = y % 4 == 0 ? kGold0 + 1 : kGold0;
      a.Prop(c - 12, y, post);
      a.Prop(c + 12, y, post);
    }
    // the tie-back cord and tassel where the hem is caught up
    a.PropLine(c - 5, 112, c - 8, 115, kGold0 + 1);
    a.Prop(c - 8, 116, kGold0 + 2);
    a.Prop(c - 9, 116, kGold0);
  }

  // footlights along the front of the boards, clear of every gubbo's column, each throwing a
  // pool of light on the boards and the gilt beside it
  const int boardsBase = a.materials[static_cast<std::size_t>(boards)].base;
  for (int n = 1; n < kGubbos; ++n) {
    const int x = Centre(n) + 11;
    a.PropLine(x - 1, 145, x + 1, 145, 244);
    a.Prop(x, 144, 255);
    for (int dx = -5; dx <= 5; ++dx) {
      const int d = std::abs(dx);
      a.Detail(x + dx, 146,
               static_cast<std::uint8_t>(boardsBase + (d <= 1 ? 7 : (d <= 3 ? 6 : 5))));
      if (d <= 2) a.Detail(x + dx, 147, static_cast<std::uint8_t>(boardsBase + 5));
    }
    for (int y = 142; y <= 145; ++y)
      for (int dx = -4; dx <= 4; ++dx)
        if (a.IsSolid(x + dx, y) && a.materials[a.solid[static_cast<std::size_t>(y) * kWorldW +
                                                        static_cast<std::size_t>(x + dx)] -
                                                1u]
                                            .base == giltBase)
          a.Detail(x + dx, y, static_cast<std::uint8_t>(giltBase + (std::abs(dx) <= 3 ? 7 : 6)));
  }
  a.CheckTerrain();

  // Every gubbo must come to rest where its feet were drawn.
  for (int n = 1; n <= kGubbos; ++n) {
    const int c = Centre(n), feet = kFeet[static_cast<std::size_t>(n - 1)];
    int y = kLowerFrom;
    while (y < 149 && a.world.Get(c, y) == 0) ++y;
    if (y != feet)
      throw std::logic_error("finale gubbo " + std::to_string(n) + " stands on row " +
                             std::to_string(y));
  }
  return {a.world.Crop(x0, 0, 320, 150), a.palette};
}

}  // namespace gubbos::forge
