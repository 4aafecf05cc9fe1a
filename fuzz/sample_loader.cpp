// Any bytes as a sample file, read whole, short or with an I/O error part way, then played:
// loading ends the program cleanly or gives a sample that mixes within its bytes.
#include <cstddef>
#include <cstdint>

#include "../tests/sound/sound_test_machine.h"
#include "platform/machine.h"
#include "sound/effects.h"
#include "sound/voice.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace gubbos;
  static soundtest::SoundTestMachine machine;
  if (size == 0) return 0;
  // The first byte says how the file misbehaves; the rest is its content.
  const std::uint8_t how = data[0];
  machine.files["knirk.smp"].assign(data + 1, data + size);
  soundtest::FileFault fault;
  if (how & 1) fault.claimsExtra = how >> 1;
  if (how & 2) fault.errorAt = (size - 1) * (how >> 2) / 64;
  machine.faults["knirk.smp"] = fault;

  sound::Voice voice(machine);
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
  for (int tick = 0; tick < 4; ++tick) effects.EffectsTick();
  effects.ReleaseSlots();
  return 0;
}
