// Level 6, "Colour me Bad": a painted toy world. The computer sits right below the hatch,
// but the floors lead the gubbos the long way round.
#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <utility>

#include "level_art.h"
#include "level_props.h"
#include "level_setup.h"
#include "levels.h"

namespace gubbos::forge {

using namespace colour;

LevelWorld Level6() {
  LevelArt a;
  const LevelPlaces& p = kLevelPlaces[6];
  int red =
      a.AddMaterial(Style::Checker, {{24, 2, 6}, {63, 20, 24}}, {{30, 24, 2}, {63, 56, 10}}, 61);
  int blue =
      a.AddMaterial(Style::Stripes, {{2, 8, 30}, {20, 40, 63}}, {{20, 2, 30}, {50, 20, 63}}, 62);
  int green =
      a.AddMaterial(Style::Checker, {{2, 22, 8}, {24, 63, 30}}, {{2, 24, 26}, {20, 60, 60}}, 63);
  int frame = a.AddMaterial(Style::Metal, {{20, 20, 24}, {50, 50, 56}}, {}, 64);
  Palette& pal = a.palette;
  // a wall of clashing bands behind
  static constexpr Rgb kBands[8] = {{40, 10, 30}, {50, 30, 10}, {20, 36, 50}, {36, 16, 50},
                                    {16, 44, 30}, {54, 20, 20}, {30, 30, 54}, {50, 46, 14}};
  // muted behind, so that the gubbos and the painted floors stay the brightest things
  for (int i = 0; i < 8; ++i)
    SetEntry(pal, 240 + i, {kBands[i].r / 3 + 7, kBands[i].g / 3 + 7, kBands[i].b / 3 + 8});
  for (int i = 0; i < 8; ++i)
    SetEntry(pal, 248 + i, {kBands[i].r / 4 + 4, kBands[i].g / 4 + 4, kBands[i].b / 4 + 6});
  // paint in front: four colours, each a body and a light where the paint bulges
  static constexpr Rgb kPaint[8] = {{50, 0, 34}, {63, 28, 50}, {54, 46, 0}, {63, 62, 26},
                                    {0, 42, 50}, {28, 63, 62}, {58, 24, 0}, {63, 46, 14}};
  for (int i = 0; i < 8; ++i) SetEntry(pal, 232 + i, kPaint[i]);

  a.Block(0, 0, 7, 149, frame);
  a.Block(632, 0, 639, 149, frame);
  a.Block(8, 60, 600, 67, red);  // top floor, nearly all the way to the right
  a.Clear(204, 60, 222, 67);     // with holes in it
  a.Clear(290, 60, 306, 67);
  // The hatch drops its gubbos into the slot of a toy block. Whoever lands climbs out at once,
  // and those who walk back over the slot hop across it, their centres well above its bottom.
  // The floor left of the block is thin, so that a blast in the slot settles below the rim.
  const int slot = p.spawnX + 9;  // the gubbos' centre column as they drop
  const int slotFloor = 75;
  a.Clear(8, 64, slot - 12, 67);
  a.Block(slot - 11, 60, slot + 13, slotFloor + 5, green);
  a.Clear(slot - 1, 60, slot + 1, slotFloor - 1);
  a.Block(120, 52, 160, 59, blue);  // bumps to climb
  a.Block(300, 48, 330, 59, green);
  a.Block(440, 54, 470, 59, blue);
  a.Block(200, 100, 631, 107, blue);  // the floor back
  a.Block(380, 92, 420, 99, green);
  a.Block(8, p.computerY + 46, 631, 149, green);  // the ground floor with the computer
  a.Block(260, 134, 300, 141, red);

  a.Paint([&](int x, int y) -> std::uint8_t {
    // broad brush strokes, each with its shadowed lower edge
    int w = x + (SmoothNoise(x, y, 24, 6) - 128) / 4 + y + 1800;
    int k = (w / 18) % 8;
    bool dark = w % 18 >= 13;
    return static_cast<std::uint8_t>((dark ? 248 : 240) + k);
  });
  // Paint of colour k (0-3) and its light; the light only ever goes where paint already is.
  auto paint = [](std::uint32_t k) { return static_cast<std::uint8_t>(232 + 2 * (k % 4)); };
  auto light = [&](int x, int y, std::uint8_t body) {
    const std::uint8_t c = a.world.Get(x, y);
    if (c >= 232 && c <= 239) a.world.Set(x, y, static_cast<std::uint8_t>(body + 1));
  };
  // paint dripping from the floors, in front
  for (int x = 10; x < 630; ++x) {
    std::uint32_t h = Hash(x, 6, 66);
    if (h % 23 != 0) continue;
    // a fat drop of paint with a rounded end
    for (int y = 1; y < kWorldH; ++y)
      if (a.IsSolid(x, y - 1) && !a.IsSolid(x, y)) {
        int len = static_cast<int>(h % 6) + 3;
        const std::uint8_t c = paint(h >> 8);
        for (int k = 0; k < len; ++k) a.PropRect(x, y + k, x + 1, y + k, c);
        a.PropRect(x - 1, y + len, x + 2, y + len + 1, c);
        for (int k = 0; k < len; ++k) light(x, y + k, c);
        light(x - 1, y + len, c);
      }
  }
  for (int i = 0; i < 12; ++i) {
    std::uint32_t h = Hash(i, 2, 67);
    const int cx = static_cast<int>(h % 620) + 10, cy = static_cast<int>((h >> 10) % 30) + 12;
    const std::uint8_t c = paint(static_cast<std::uint32_t>(i));
    a.PropEllipse(cx, cy, 3, 2, c);
    light(cx - 1, cy - 1, c);
    light(cx - 2, cy, c);
  }
  // tins of paint spilt on the floors, in front of the gubbos that wade through them
  static constexpr std::pair<int, int> kTins[] = {{230, 60},  {360, 60},  {520, 60}, {560, 100},
                                                  {330, 100}, {250, 100}, {95, 60},  {215, 100}};
  for (std::uint32_t i = 0; i < std::size(kTins); ++i) {
    const auto [sx, floorY] = kTins[i];
    const std::uint8_t c = paint(i), splash = paint(i + 2);
    a.PropEllipse(sx, floorY - 6, 10, 6, c);
    a.PropRect(sx - 3, floorY - 16, sx + 3, floorY - 8, c);
    // lit from the upper left: the rims of the pool and of the tin
    auto isPaint = [&](int x, int y) {
      const std::uint8_t v = a.world.Get(x, y);
      return v >= 232 && v <= 239;
    };
    for (int y = floorY - 16; y <= floorY - 5; ++y)
      for (int x = sx - 10; x <= sx + 1; ++x)
        if (a.world.Get(x, y) == c && (!isPaint(x, y - 1) || !isPaint(x - 1, y))) light(x, y, c);
    a.PropEllipse(sx - 4, floorY - 9, 3, 2, splash);
    light(sx - 5, floorY - 10, splash);
    light(sx - 6, floorY - 9, splash);
  }
  a.Computer(p.computerX, p.computerY);
  a.CheckTerrain();
  return {a.world, a.palette};
}

}  // namespace gubbos::forge
