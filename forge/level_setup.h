// Where the play loop puts each level's hatch, spawn point and computer, and what it arms the
// player with. The pictures are drawn around these places.
#pragma once

#include <array>

namespace gubbos::forge {

struct LevelPlaces {
  int hatchX, hatchY;
  int spawnX, spawnY;
  int computerX, computerY;
  int scrollX;
  std::array<int, 4> ammo;  // machine gun, bomb, mine, gun
};

inline constexpr int kComputerW = 41;
inline constexpr int kComputerH = 46;

// Numbered from 1; index 0 unused.
inline constexpr std::array<LevelPlaces, 11> kLevelPlaces{{
    {0, 0, 0, 0, 0, 0, 0, {0, 0, 0, 0}},
    {34, 53, 42, 55, 572, 58, 0, {50, 5, 5, 20}},
    {34, 53, 42, 55, 597, 97, 0, {40, 5, 3, 15}},
    {30, 20, 38, 22, 519, 95, 0, {30, 4, 3, 10}},
    {10, 20, 18, 22, 558, 30, 0, {15, 4, 3, 8}},
    {20, 20, 28, 22, 599, 97, 0, {20, 6, 2, 8}},
    {30, 10, 38, 12, 150, 96, 0, {20, 6, 2, 8}},
    {100, 0, 108, 2, 530, 94, 0, {15, 3, 7, 8}},
    {10, 10, 18, 12, 595, 74, 0, {10, 6, 10, 5}},
    {20, 70, 28, 72, 450, 80, 0, {25, 8, 5, 9}},
    {194, 10, 202, 15, 0, 0, 160, {100, 20, 20, 20}},
}};


}  // namespace gubbos::forge
