// Where the play loop puts each level's hatch, spawn point and computer, and what it arms the
// player with. The pictures are drawn around these places.
#pragma once

#include <array>
#include <cstddef>

#include "gameplay/play_loop.h"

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

// Numbered from 1; index 0 unused. Taken from the play loop's own table.
inline constexpr std::array<LevelPlaces, 11> kLevelPlaces = [] {
  std::array<LevelPlaces, 11> places{};
  for (std::size_t n = 0; n < places.size(); ++n) {
    const gameplay::LevelSetupEntry& e = gameplay::LevelSetup[n];
    places[n] = {e.HatchX,    e.HatchY,    e.SpawnX,  e.SpawnY,
                 e.ComputerX, e.ComputerY, e.ScrollX, {e.Ammo[0], e.Ammo[1], e.Ammo[2], e.Ammo[3]}};
  }
  return places;
}();

}  // namespace gubbos::forge
