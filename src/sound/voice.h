// Voice output: the sound driver the program carries, and the blocks it plays.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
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

// Our software voice device, laid out like a driver image: byte 0 the entry marker, bytes
// 3-10 the signature "CT-VOICE", then the device's name and defaults.
inline constexpr std::size_t kDriverImageBytes = 2500;
using DriverBlock = std::array<std::uint8_t, kDriverImageBytes>;
extern const DriverBlock DriverImage;
inline constexpr std::uint8_t kDriverEntryMarker = 0xE9;
inline constexpr std::size_t kDriverSignatureOffset = 3;
inline constexpr std::string_view kDriverSignature = "CT-VOICE";

// Driver answers.
inline constexpr std::uint16_t kDriverOk = 0;
inline constexpr std::uint16_t kDriverBusy = 1;          // function 6 while a block plays
inline constexpr std::uint16_t kDriverNoCard = 1;        // function 3: the device did not open
inline constexpr std::uint16_t kDriverBadBlock = 2;      // function 6: not a block we can play
inline constexpr std::uint16_t kDriverRefused = 0xFFFF;  // unknown, or not initialised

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

  // Start-up with a given image; the one without arguments uses DriverImage.
  void InitVoiceOutput(std::span<const std::uint8_t, kDriverImageBytes> image);

  // The running copy of the driver image, owned from start-up to CloseVoiceDriver.
  std::unique_ptr<DriverBlock> DriverEntry;

  // The driver's dispatcher: function number, pointer argument, answer. For function 6 the
  // argument is the type byte of a whole SoundBlock; nothing past its 1007 bytes is read.
  std::uint16_t CallDriver(std::uint16_t function, void* arg);

  // Driver state, changed only inside a driver call, under the tick lock: function 3
  // answered 0 and function 9 has not run since.
  bool DriverReady = false;
  bool DeviceStopped = true;  // nothing started since the last stop
  std::uint16_t* DriverStatusWord = nullptr;
};

}  // namespace gubbos::sound
