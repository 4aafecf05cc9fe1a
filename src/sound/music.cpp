#include "sound/music.h"

namespace gubbos::sound {

const std::array<std::uint16_t, 50> PitchTable{};
std::uint16_t RowLength(std::uint8_t tempo) { return static_cast<std::uint16_t>(tempo * 9 + 100); }
Music::Music(platform::Machine& m, Voice& v) : machine(m), voice(v) {}
void Music::InitMusic() {}
bool Music::LoadMusic(std::string_view) { return true; }
void Music::StartMusic() {}
void Music::MusicStep() {}
void Music::StopMusic() {}
void Music::CloseSound() {}
void Music::FreeMusic() {}
void Music::ProcessRow(std::uint8_t) {}
void Music::MixChannel(std::uint16_t, std::uint8_t, std::uint16_t) {}

}  // namespace gubbos::sound
