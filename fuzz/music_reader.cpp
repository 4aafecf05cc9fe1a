// Any bytes as "have_fun.fmf": the reader must load or refuse them, and the player must then
// play whatever was loaded, without a crash or a read outside its buffers.
#include <cstddef>
#include <cstdint>

#include "../tests/sound/sound_test_machine.h"
#include "sound/music.h"
#include "sound/voice.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace gubbos;
  static soundtest::SoundTestMachine machine;
  machine.files["have_fun.fmf"].assign(data, data + size);
  sound::Voice voice(machine);
  sound::Music music(machine, voice);
  music.InitMusic();
  music.LoadMusic("have_fun.fmf");
  music.StartMusic();
  // Long enough for several rows on every channel at the slowest tempo, and for jumps.
  for (int call = 0; call < 4 * 24; ++call) music.MusicStep();
  music.StopMusic();
  music.FreeMusic();
  return 0;
}
