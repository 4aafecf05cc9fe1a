// Any bytes as "have_fun.fmf": the reader must load or refuse them, and the player must then
// play whatever was loaded through the voice driver to the device, without a crash or a read
// outside its buffers.
#include <cstddef>
#include <cstdint>

#include "fuzz_sound_machine.h"
#include "sound/music.h"
#include "sound/voice.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace gubbos;
  fuzz::FuzzSoundMachine machine;
  machine.files["have_fun.fmf"].assign(data, data + size);
  sound::Voice voice(machine);
  voice.InitVoiceOutput();
  sound::Music music(machine, voice);
  music.InitMusic();
  music.LoadMusic("have_fun.fmf");
  music.StartMusic();
  // Long enough for several rows on every channel at the slowest tempo, and for jumps.
  for (int call = 0; call < 4 * 24; ++call) {
    music.MusicStep();
    if (call % 4 == 3) machine.passTick();
  }
  music.StopMusic();
  music.CloseSound();
  return 0;
}
