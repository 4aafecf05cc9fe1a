#include "sound/voice.h"

#include <algorithm>
#include <new>

namespace gubbos::sound {

namespace {

constexpr std::array<std::uint8_t, 1033> MakeVoiceFileTemplate() {
  std::array<std::uint8_t, 1033> t{};
  constexpr std::string_view kMagic = "Creative Voice File";
  for (std::size_t i = 0; i < kMagic.size(); ++i) t[i] = static_cast<std::uint8_t>(kMagic[i]);
  t[19] = 0x1A;
  t[20] = 0x1A;  // first block at offset 26
  t[21] = 0x00;
  t[22] = 0x0A;  // version 1.10
  t[23] = 0x01;
  t[24] = 0x29;  // check code: ~version + 1234h
  t[25] = 0x11;
  // The sound-data block: type 1, 1002 bytes follow, 8000 Hz, unpacked 8-bit.
  t[26] = 0x01;
  t[27] = 0xEA;
  t[28] = 0x03;
  t[29] = 0x00;
  t[30] = 0x83;
  t[31] = 0x00;
  // 1000 samples of 0, then the terminator block, are already zero.
  return t;
}

// Offsets inside our driver descriptor.
constexpr std::size_t kVersionOffset = 11;  // 16-bit, 1.00
constexpr std::size_t kPortOffset = 16;     // 16-bit default base port
constexpr std::size_t kIrqOffset = 18;
constexpr std::size_t kDmaOffset = 19;
constexpr std::size_t kRateOffset = 20;      // 16-bit samples per second
constexpr std::size_t kNameOffset = 32;      // zero-terminated card name
constexpr std::size_t kDispatchOffset = 64;  // where the entry marker points

constexpr DriverBlock MakeDriverImage() {
  DriverBlock d{};
  d[0] = kDriverEntryMarker;
  d[1] = static_cast<std::uint8_t>(kDispatchOffset - 3);
  d[2] = 0;
  for (std::size_t i = 0; i < kDriverSignature.size(); ++i)
    d[kDriverSignatureOffset + i] = static_cast<std::uint8_t>(kDriverSignature[i]);
  d[kVersionOffset] = 0x00;
  d[kVersionOffset + 1] = 0x01;
  d[kPortOffset] = 0x20;
  d[kPortOffset + 1] = 0x02;
  d[kIrqOffset] = 7;
  d[kDmaOffset] = 1;
  d[kRateOffset] = 8000 & 0xFF;
  d[kRateOffset + 1] = 8000 >> 8;
  constexpr std::string_view kName = "Gubbos software voice device";
  for (std::size_t i = 0; i < kName.size(); ++i)
    d[kNameOffset + i] = static_cast<std::uint8_t>(kName[i]);
  // The dispatcher table: the functions this device answers, 0 to 13.
  for (std::uint8_t f = 0; f < 14; ++f) d[kDispatchOffset + f] = f;
  return d;
}

constexpr std::size_t kTemplateHeaderBytes = 26;
constexpr std::uint8_t kBlockTypeSound = 0x01;
constexpr std::uint8_t kTimeConstant8000Hz = 0x83;  // 256 - 1 000 000 / 8000
constexpr std::uint8_t kPackUnsigned8 = 0x00;
constexpr std::uint16_t kStatusPlaying = 0xFFFF;

}  // namespace

const std::array<std::uint8_t, 1033> VoiceFileTemplate = MakeVoiceFileTemplate();
const DriverBlock DriverImage = MakeDriverImage();

SoundBlock TemplateBlock() {
  SoundBlock block{};
  std::copy_n(VoiceFileTemplate.begin() + kTemplateHeaderBytes, block.size(), block.begin());
  return block;
}

Voice::Voice(platform::Machine& m) : machine(m) {}

void Voice::InitVoiceOutput() { InitVoiceOutput(DriverImage); }

void Voice::InitVoiceOutput(std::span<const std::uint8_t, kDriverImageBytes> image) {
  try {
    DriverEntry = std::make_unique<DriverBlock>();
  } catch (const std::bad_alloc&) {
    VoiceFatal("Not Enough Memory");
  }
  // CheckVoiceDriver: the copy, not the original, is what runs.
  std::copy(image.begin(), image.end(), DriverEntry->begin());
  const std::string_view signature(
      reinterpret_cast<const char*>(DriverEntry->data() + kDriverSignatureOffset),
      kDriverSignature.size());
  if (signature != kDriverSignature) VoiceFatal("Invalid CT-VOICE Driver!");
  VoiceInitResult = static_cast<std::uint8_t>(VoiceInit() & 0xFF);
  // Registered whatever the card answered; a card that is silent is not reported.
  VoiceSetStatusAddress(&VoiceStatus);
}

std::uint16_t Voice::CallDriver(std::uint16_t function, void* arg) {
  // The tick (the effects) and the main flow (the music) both call the driver, and a call
  // reads and changes its state and the status word: one call at a time, whoever makes it.
  // The tick already holds the lock, and may take it again.
  platform::TickLockGuard lock(machine);
  // Without a loaded copy there is nothing to call.
  if (!DriverEntry || (*DriverEntry)[0] != kDriverEntryMarker) return kDriverRefused;
  if (function >= 14) return kDriverRefused;
  if (function >= 4 && !DriverReady) return kDriverRefused;
  const DriverBlock& d = *DriverEntry;
  switch (function) {
    case 0:  // version
      return static_cast<std::uint16_t>(d[kVersionOffset + 1] << 8 | d[kVersionOffset]);
    case 1:  // base port, interrupt: a software device has neither
    case 2:
      return kDriverOk;
    case 3:
      if (!DriverReady) {
        DriverReady = machine.voiceOpen();
        DeviceStopped = true;
      }
      return DriverReady ? kDriverOk : kDriverNoCard;
    case 4:  // speaker: always on while the device is open
      return kDriverOk;
    case 5:
      DriverStatusWord = static_cast<std::uint16_t*>(arg);
      return kDriverOk;
    case 6: {
      // Right after a stop the device is known to be quiet; only ask it otherwise.
      if (!DeviceStopped && machine.voiceBusy()) return kDriverBusy;
      if (arg == nullptr) return kDriverBadBlock;
      const std::span<const std::uint8_t, sizeof(SoundBlock)> block(
          static_cast<const std::uint8_t*>(arg), sizeof(SoundBlock));
      const std::uint32_t length = block[1] | block[2] << 8 | block[3] << 16;
      if (block[0] != kBlockTypeSound || block[4] != kTimeConstant8000Hz ||
          block[5] != kPackUnsigned8 || length < 2)
        return kDriverBadBlock;
      const std::size_t samples = length - 2;
      // The samples and the terminator after them must lie inside the block.
      if (kBlockSamplesOffset + samples >= block.size()) return kDriverBadBlock;
      if (block[kBlockSamplesOffset + samples] != 0) return kDriverBadBlock;
      machine.voicePlay(block.subspan(kBlockSamplesOffset, samples));
      DeviceStopped = false;
      if (DriverStatusWord != nullptr) *DriverStatusWord = kStatusPlaying;
      return kDriverOk;
    }
    case 8:
      machine.voiceStop();
      DeviceStopped = true;
      if (DriverStatusWord != nullptr) *DriverStatusWord = 0;
      return kDriverOk;
    case 9:
      machine.voiceStop();
      machine.voiceClose();
      if (DriverStatusWord != nullptr) *DriverStatusWord = 0;
      DriverReady = false;
      DeviceStopped = true;
      return kDriverOk;
    default:  // recording, pause, continue, loop break, user routine: not on this device
      return kDriverRefused;
  }
}

std::uint16_t Voice::VoiceInit() { return CallDriver(3, nullptr); }

void Voice::VoiceSetStatusAddress(std::uint16_t* status) { CallDriver(5, status); }

void Voice::VoiceOutput(const SoundBlock& block) {
  // The driver only reads the block.
  CallDriver(6, const_cast<std::uint8_t*>(block.data()));
}

void Voice::VoiceStop() { CallDriver(8, nullptr); }

void Voice::VoiceTerminate() { CallDriver(9, nullptr); }

void Voice::CloseVoiceDriver() {
  VoiceTerminate();
  platform::TickLockGuard lock(machine);
  DriverEntry.reset();
  DriverStatusWord = nullptr;
}

void Voice::VoiceFatal(std::string_view message) {
  machine.consoleWrite("The Following Error Has Occurred: ");
  machine.consoleWrite(message);
  machine.consoleWrite("\n");
  machine.consoleWrite("Remedy and try again.  We apologize for any inconvenience.\n");
  throw platform::ProgramExit{1};
}

}  // namespace gubbos::sound
