// Any bytes as a sample file, read whole, short or with an I/O error part way, then played
// through the voice driver to the device: loading ends the program cleanly or gives a sample
// that mixes within its bytes, and every block the driver takes reaches the device.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz_sound_machine.h"
#include "platform/machine.h"
#include "sound/effects.h"
#include "sound/voice.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace gubbos;
  if (size == 0) return 0;
  // The first byte says how the file misbehaves and how it is made; the rest is its content.
  const std::uint8_t how = data[0];
  std::vector<std::uint8_t> content(data + 1, data + size);
  if ((how & 4) && content.size() >= 2) {
    // The rest repeated to 2 bytes .. 128 KiB: files past the 64 KiB a sample can hold.
    const std::size_t length = ((content[0] | content[1] << 8) + 1) * 2;
    std::vector<std::uint8_t> pattern(content.begin() + 2, content.end());
    if (pattern.empty()) pattern.push_back(0);
    content.resize(length);
    for (std::size_t i = 0; i < length; ++i) content[i] = pattern[i % pattern.size()];
  }
  fuzz::FuzzSoundMachine machine;
  soundtest::FileFault fault;
  if (how & 1) fault.claimsExtra = 1 + (how >> 3) * 4099;
  if (how & 2) fault.errorAt = content.size() * (how >> 3) / 32;
  machine.files["knirk.smp"] = std::move(content);
  machine.faults["knirk.smp"] = fault;

  sound::Voice voice(machine);
  voice.InitVoiceOutput();
  sound::Effects effects(machine, voice);
  effects.EmptySlots();
  effects.ResetVoices();
  try {
    effects.LoadSample(1, "knirk.smp");
  } catch (const platform::ProgramExit&) {
    return 0;
  }
  effects.PlaySample(1);
  effects.PlaySample(how % 21);
  // To the end of the longest sample there is, a chunk a tick.
  const int ticks = 2 + effects.SampleSlots[1].length / sound::Effects::kChunkBytes;
  for (int tick = 0; tick < ticks; ++tick) {
    effects.EffectsTick();
    machine.passTick();
  }
  effects.ReleaseSlots();
  voice.CloseVoiceDriver();
  return 0;
}
