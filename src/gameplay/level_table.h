// The ten levels: their pictures, titles, gubbo numbers and codes. Numbered from 1.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace gubbos::gameplay {

struct LevelEntry {
  std::array<std::string_view, 2> PictureFiles;
  std::string_view Title;
  std::uint8_t GubboCount;
  std::uint8_t GubbosNeeded;
  std::string_view LevelCode;  // empty for level 1
};

inline constexpr int kLevelCount = 10;

// Index 0 is unused so that entry n is level n.
inline constexpr std::array<LevelEntry, kLevelCount + 1> LevelTable{{
    {{"", ""}, "", 0, 0, ""},
    {{"GUB1-1.GRF", "GUB1-2.GRF"}, "The Forest Massacre", 15, 5, ""},
    {{"GUB2-1.GRF", "GUB2-2.GRF"}, "Zarkoff's Revenge", 20, 4, "REVENGE"},
    {{"GUB3-1.GRF", "GUB3-2.GRF"}, "Let`s Hope They Drown", 25, 3, "SPLASH"},
    {{"GUB4-1.GRF", "GUB4-2.GRF"}, "They Can Fly", 20, 2, "WINGS"},
    {{"GUB5-1.GRF", "GUB5-2.GRF"}, "Tunnels of Termination", 15, 2, "BURROW"},
    {{"GUB6-1.GRF", "GUB6-2.GRF"}, "Colour me Bad", 15, 3, "RAINBOW"},
    {{"GUB7-1.GRF", "GUB7-2.GRF"}, "Bit`s `n` Pieces", 12, 2, "PIECES"},
    {{"GUB8-1.GRF", "GUB8-2.GRF"}, "WonderWorld", 15, 3, "WONDER"},
    {{"GUB9-1.GRF", "GUB9-2.GRF"}, "Land of Confusion", 30, 3, "MAZE"},
    {{"GUB10-1.GRF", "NOT USED"}, "La Finale Grande", 15, 1, "FINALE"},
}};

inline const LevelEntry& Level(int n) { return LevelTable[static_cast<std::size_t>(n)]; }

}  // namespace gubbos::gameplay
