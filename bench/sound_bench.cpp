// The two pieces of sound code that run against a clock: one music step per display frame
// (14.3 ms) and one effects tick per timer tick (54.9 ms).
#include <benchmark/benchmark.h>

#include <vector>

#include "../tests/sound/sound_test_machine.h"
#include "sound/effects.h"
#include "sound/music.h"
#include "sound/voice.h"

namespace {

using namespace gubbos;

void BM_MusicStep(benchmark::State& state) {
  soundtest::SoundTestMachine machine;
  machine.diskDir = GUBBOS_DATA_DIR;
  sound::Voice voice(machine);
  sound::Music music(machine, voice);
  music.InitMusic();
  if (!music.LoadMusic("have_fun.fmf")) {
    state.SkipWithError("have_fun.fmf not found; build the data first");
    return;
  }
  music.StartMusic();
  for (int call = 0; call < 4 * 70; ++call) music.MusicStep();  // into the song
  for (auto _ : state) {
    music.MusicStep();
    benchmark::DoNotOptimize(music.MixingBlock->data());
  }
}
BENCHMARK(BM_MusicStep);

void BM_EffectsTick(benchmark::State& state) {
  soundtest::SoundTestMachine machine;
  sound::Voice voice(machine);
  sound::Effects effects(machine, voice);
  effects.EmptySlots();
  effects.ResetVoices();
  // Two voices busy all the time: the most a tick ever does.
  machine.files["long.smp"] = std::vector<std::uint8_t>(60000, 0x5A);
  effects.LoadSample(1, "long.smp");
  effects.PlaySample(1);
  effects.PlaySample(1);
  int ticks = 0;
  for (auto _ : state) {
    effects.EffectsTick();
    benchmark::DoNotOptimize(effects.EffectsBlock.data());
    if (++ticks == 100) {
      state.PauseTiming();
      effects.PlaySample(1);
      effects.PlaySample(1);
      ticks = 0;
      state.ResumeTiming();
    }
  }
}
BENCHMARK(BM_EffectsTick);

}  // namespace
