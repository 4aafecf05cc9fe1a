// The title music: the module in memory, its reader and the four-channel player.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/machine.h"
#include "sound/voice.h"

namespace gubbos::sound {

// Keeps a tune in memory together with the state needed to play it. The module holds instruments,
// an order list and 1024-byte patterns, while the player keeps a sample position and a cursor per
// channel, plus two blocks of the type Voice::VoiceOutput takes. Music stores references to the
// machine and the voice, so both must outlive it.
struct Instrument {
  std::string name;
  std::uint16_t rate = 0;
  std::uint8_t volume = 0;
  std::uint16_t loopEnd = 0xFFFF;
  std::uint16_t loopStart = 0;
  std::uint16_t length = 0;
  std::vector<std::uint8_t> data;
};

using Pattern = std::array<std::uint8_t, 1024>;

struct MusicModule {
  std::string MusicTitle;
  std::uint8_t Tempo = 0;
  std::uint8_t PatternCount = 0;
  std::uint8_t MasterVolume = 64;
  std::array<Instrument, 31> Instruments{};  // instrument n of the cells is index n - 1
  std::array<std::uint8_t, 128> OrderList{};
  std::vector<Pattern> Patterns;
};

struct MusicChannel {
  // Instruments are numbered 1 to 31, so 255 matches none of them.
  std::uint8_t instrument = 255;
  std::uint8_t volume = 64;
  std::uint16_t rate = 0;
  std::uint16_t position = 0;
  // Borrowed: the channel never frees these bytes, so their owner must keep them in place while
  // the pointer is used.
  const std::uint8_t* data = nullptr;
  std::uint16_t loopEnd = 0xFFFF;
  std::uint16_t loopStart = 0;
  std::uint16_t length = 0;
  std::uint8_t slidePeriod = 0;
  std::uint8_t slideDirection = 2;
};

struct ChannelCursor {
  std::uint8_t row = 0;
  // The type reaches 255 but OrderList has 128 entries, so only 0 to 127 may index it.
  std::uint8_t orderPosition = 0;
  std::uint16_t countdown = 0;
};

// A block of 457 samples needs a length field of 459 and a zero at byte 463, or the driver refuses
// it.
inline constexpr std::uint16_t BlockSamples = 457;
extern const std::array<std::uint16_t, 50> PitchTable;

struct Music {
  Music(platform::Machine& machine, Voice& voice);

  platform::Machine& machine;
  Voice& voice;

  MusicModule Module;
  // Numbered from 1; index 0 unused.
  std::array<MusicChannel, 5> Channels{};
  std::array<ChannelCursor, 5> Cursors{};
  std::array<std::uint8_t, 5> EffectiveVolume{};
  std::uint16_t CurrentRowLength = 0;
  std::uint8_t StepCounter = 5;
  bool JumpPending = false;
  bool BreakPending = false;
  std::uint8_t JumpTarget = 0;
  std::unique_ptr<SoundBlock> MixingBlock;
  std::unique_ptr<SoundBlock> PlayingBlock;

  void InitMusic();
  bool LoadMusic(std::string_view fileName);
  void StartMusic();
  void MusicStep();
  void StopMusic();
  void CloseSound();
  void FreeMusic();
  void ProcessRow(std::uint8_t channel);
  void MixChannel(std::uint16_t target, std::uint8_t channel, std::uint16_t count);
};

std::uint16_t RowLength(std::uint8_t tempo);

}  // namespace gubbos::sound
