// Writes music in the game's four-channel module format, scrambled with the music key.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace gubbos::forge {

// One cell of a pattern. A volume of kKeepVolume leaves the channel's volume as it is (a
// note then plays at its instrument's volume); 0..64 sets it.
struct ModuleCell {
  static constexpr int kKeepVolume = -1;
  std::uint8_t note = 0;        // 0 none, 1..49
  std::uint8_t instrument = 0;  // 1..31 with a note; 0 with a note switches the channel off
  int volume = kKeepVolume;
  std::uint8_t effect = 0;
  std::uint8_t parameter = 0;
};

using ModuleRow = std::array<ModuleCell, 4>;
using ModulePattern = std::array<ModuleRow, 64>;

struct ModuleInstrument {
  std::string name;  // at most 12 characters
  std::uint16_t rate = 8000;
  std::uint8_t volume = 64;
  std::uint16_t loopEnd = 0xFFFF;
  std::uint16_t loopStart = 0;
  std::vector<std::uint8_t> data;
};

struct ModuleSong {
  std::string title;  // at most 20 characters
  std::uint8_t tempo = 100;
  std::uint8_t masterVolume = 64;
  std::vector<ModuleInstrument> instruments;  // at most 31; instrument n is entry n - 1
  std::vector<ModulePattern> patterns;        // at most 64
  std::vector<std::uint8_t> order;            // at most 127, so that the end mark follows
};

// The four bytes of a cell as the player decodes them.
std::array<std::uint8_t, 4> EncodeCell(const ModuleCell& cell);

// The whole file. Throws std::invalid_argument for a song the format cannot hold.
std::vector<std::uint8_t> WriteModule(const ModuleSong& song);

}  // namespace gubbos::forge
