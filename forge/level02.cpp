// Level 2, "Zarkoff's Revenge": down through the mad scientist's castle, past his lava pit,
// into the laboratory where the computer hums.
#include <algorithm>
#include <cstdlib>

#include "level_art.h"
#include "level_props.h"
#include "level_setup.h"
#include "levels.h"

namespace gubbos::forge {

using namespace colour;

namespace {

// A wall-mounted torch: bracket and flame in front of the gubbos.
void Torch(LevelArt& a, int x, int y) {
  a.PropRect(x, y, x + 1, y + 6, 236);
  a.PropRect(x - 1, y, x + 2, y, 236);
  a.PropEllipse(x, y - 3, 2, 3, 237);
  a.PropEllipse(x, y - 2, 1, 2, 238);
  a.Prop(x, y - 6, 239);
}

}  // namespace

LevelWorld Level2() {
  LevelArt a;
  const LevelPlaces& p = kLevelPlaces[2];
  int stone = a.AddMaterial(Style::Brick, {{8, 7, 12}, {24, 22, 30}, {40, 38, 46}},
                            {{4, 3, 6}, {10, 9, 14}}, 21);
  int rock = a.AddMaterial(Style::Rock, {{6, 4, 8}, {20, 16, 22}, {34, 30, 36}}, {}, 22);
  int metal = a.AddMaterial(Style::Metal, {{8, 12, 14}, {22, 30, 34}, {44, 52, 56}}, {}, 23);
  Palette& pal = a.palette;
  Ramp(pal, 240, 4, {{8, 4, 16}, {22, 10, 30}});               // night sky through the windows
  Ramp(pal, 244, 3, {{4, 3, 7}, {9, 8, 14}});                  // hall wall bricks
  SetEntry(pal, 247, {3, 2, 5});                               // mortar
  SetEntry(pal, 248, {58, 58, 50});                            // moon
  Ramp(pal, 249, 3, {{30, 4, 10}, {50, 10, 18}});              // banners
  Ramp(pal, 252, 4, {{20, 2, 0}, {40, 8, 0}});                 // lava glow on the walls
  Ramp(pal, 232, 4, {{30, 8, 0}, {63, 30, 0}, {63, 60, 20}});  // lava, front
  Ramp(pal, 236, 4, {{20, 14, 8}, {63, 24, 0}, {63, 44, 4}, {63, 63, 40}});  // torch

  // Halls stepping down to the laboratory.
  a.Block(0, 0, 9, 149, stone);
  a.Block(0, 0, 639, 6, stone);
  a.Ground(10, 140, 100, stone);
  a.Ground(141, 200, 112, stone);
  a.Ground(261, 380, 120, stone);
  a.Ground(381, 520, 136, stone);
  a.Ground(521, 639, p.computerY + 46, metal);
  // worn flagstones sunk in the floors: every drop into a hollow turns a gubbo at random
  for (int x : {70, 300, 440}) {
    const int floor = SurfaceBelow(a, x, 10);
    a.Clear(x, floor, x + 12, floor + 6);
  }
  a.Block(638, 0, 639, p.computerY - 1, stone);
  // the lava pit has no floor
  a.Poly({195, 112, 201, 112, 201, 149, 198, 149}, rock);
  a.Poly({260, 120, 268, 120, 262, 149, 260, 149}, rock);
  // A buttress on the far side of the pit: the builder's staircase ends against it, and it is
  // too tall for anyone in the hall beyond to climb back to the pit and build across it again.
  a.Undercut(201, 112);
  a.Crag(260, 273, CragTop(RightStairTop(201, 112, 260)), 120, stone);
  // hanging pillars
  a.Block(300, 7, 312, 60, stone);
  a.Block(450, 7, 462, 80, stone);

  auto inPit = [](int x) { return x > 201 && x < 260; };
  a.Paint([&](int x, int y) -> std::uint8_t {
    // castle windows onto the night
    for (int wx : {60, 320, 560})
      if (x >= wx && x < wx + 26 && y > 22 && y < 62) {
        int dx = x - wx - 13;
        if (y > 35 || dx * dx + (y - 35) * (y - 35) < 169) {
          if (std::abs(dx) < 1 || y == 48) return 247;  // glazing bars
          return LevelArt::Gradient(x, y, 20, 62, 240, 4);
        }
      }
    if (inPit(x) && y > 112) return 0;
    // brick courses of the hall wall, lit red near the lava
    int row = y / 6;
    bool mortar = y % 6 == 5 || (x + (row & 1) * 8) % 16 == 15;
    int glow = std::max(0, 40 - std::abs(x - 230) / 2 - std::max(0, 130 - y)) / 10;
    if (glow > 0) return static_cast<std::uint8_t>(mortar ? 252 : 252 + std::min(3, glow));
    if (mortar) return 247;
    return static_cast<std::uint8_t>(244 + Hash(x / 16, row, 5) % 3);
  });
  a.PropEllipse(560 + 18, 30, 4, 4, 248);
  a.PropEllipse(60 + 8, 32, 3, 3, 248);
  // lava at the bottom of the pit, bubbling
  for (int x = 202; x < 260; ++x) {
    int top = 136 + (SmoothNoise(x, 0, 6, 3) - 128) / 40;
    for (int y = top; y < 150; ++y)
      a.Prop(x, y, y == top ? 235 : (SmoothNoise(x, y, 3, 4) < 90 ? 234 : 233));
  }
  // Zarkoff's banners
  for (int bx : {110, 230, 400}) {
    for (int y = 8; y < 44; ++y)
      for (int x = bx; x < bx + 14; ++x) {
        int tip = y - 36;
        if (tip > 0 && std::abs(x - bx - 7) < tip) continue;
        a.Prop(x, y, (x == bx || x == bx + 13) ? 249 : 250);
      }
    // a Z on the banner
    for (int i = 0; i < 8; ++i) a.Prop(bx + 10 - i, 20 + i, 251);
    a.PropRect(bx + 3, 19, bx + 10, 19, 251);
    a.PropRect(bx + 3, 28, bx + 10, 28, 251);
  }
  for (int tx : {40, 170, 290, 420, 500}) {
    const int ty = SurfaceBelow(a, tx, 10) - 30;
    // the torch lights the wall around it
    for (int y = ty - 22; y <= ty + 24; ++y)
      for (int x = tx - 24; x <= tx + 24; ++x) {
        if (x < 0 || y < 0 || x >= kWorldW || y >= kWorldH || a.IsSolid(x, y)) continue;
        const std::uint8_t c = a.world.Get(x, y);
        if (c < 244 || c > 247) continue;
        const int d2 = (x - tx) * (x - tx) + (y - ty + 3) * (y - ty + 3) * 2;
        if (d2 < 70)
          a.world.Set(x, y, c == 247 ? 252 : 253);
        else if (d2 < 240 && c != 247)
          a.world.Set(x, y, 252);
      }
    Torch(a, tx, ty);
  }
  // laboratory: a Tesla coil and glass tubes in front
  for (int y = 100; y < 143; ++y) a.Prop(545, y, 237);
  a.PropEllipse(545, 98, 4, 3, 239);
  for (int y = 60; y < 98; y += 3) a.Prop(545 + (Hash(y, 0, 8) % 7) - 3, y, 239);
  a.Computer(p.computerX, p.computerY);
  a.CheckTerrain();
  return {a.world, a.palette};
}

}  // namespace gubbos::forge
