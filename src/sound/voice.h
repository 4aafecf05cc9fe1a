// Voice output: the sound driver the program carries, and the blocks it plays.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "platform/machine.h"

namespace gubbos::sound {

// One sound-data block of the Creative Voice File format with 1000 samples.
using SoundBlock = std::array<std::uint8_t, 1007>;
inline constexpr std::size_t kBlockSamplesOffset = 6;
inline constexpr std::size_t kBlockSampleCount = 1000;

// 26-byte file header followed by one SoundBlock.
extern const std::array<std::uint8_t, 1033> VoiceFileTemplate;
// The SoundBlock inside VoiceFileTemplate.
SoundBlock TemplateBlock();

struct Voice {
  explicit Voice(platform::Machine& machine);

  platform::Machine& machine;

  // 0 when the card answered at start-up; otherwise no driver call is made.
  std::uint8_t VoiceInitResult = 0xFF;
  std::uint16_t VoiceStatus = 0;

  void InitVoiceOutput();
  std::uint16_t VoiceInit();
  void VoiceSetStatusAddress(std::uint16_t* status);
  void VoiceOutput(const SoundBlock& block);
  void VoiceStop();
  void VoiceTerminate();
  void CloseVoiceDriver();
  [[noreturn]] void VoiceFatal(std::string_view message);
};

}  // namespace gubbos::sound
