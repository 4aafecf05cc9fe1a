// Any bytes as a run of calls to the voice driver: function numbers, and for function 6 a
// whole sound block of whatever bytes follow. The driver must answer every call, check every
// block within its 1007 bytes, and hand the blocks it takes to the device.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "fuzz_sound_machine.h"
#include "sound/voice.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace gubbos;
  fuzz::FuzzSoundMachine machine;
  sound::Voice voice(machine);
  voice.InitVoiceOutput();
  std::size_t at = 0;
  while (at < size) {
    const std::uint8_t op = data[at++];
    const std::uint16_t function = op & 0x0F;
    if (function == 6 && (op >> 4) == 0x0F) {
      voice.CallDriver(6, nullptr);
    } else if (function == 6) {
      // A block as the game makes it, with the bytes that follow laid over its start.
      sound::SoundBlock block = sound::TemplateBlock();
      const std::size_t take = std::min<std::size_t>(size - at, (op >> 4) * 4);
      std::copy_n(data + at, take, block.begin());
      at += take;
      voice.CallDriver(6, block.data());
    } else if (function == 5) {
      // The status word moves, or goes.
      voice.CallDriver(5, (op & 0x10) ? &voice.VoiceStatus : nullptr);
    } else {
      voice.CallDriver(function, nullptr);
    }
    // A tick's time passes, the device drifting from the machine by what the op's middle
    // bits say (for function 6 they are the block's, as they come).
    if (op & 0x80) machine.passTick(((op >> 4) & 7) * 400 - 1400);
  }
  voice.CloseVoiceDriver();
  return 0;
}
