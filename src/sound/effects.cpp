#include "sound/effects.h"

namespace gubbos::sound {

const std::array<std::string_view, 11> SampleFiles{
    "knirk.smp", "ladgever.smp", "machineg.smp", "hark.smp",    "explosio.smp", "bing.smp",
    "pistol.smp", "oh-oh.smp",   "ladpisto.smp", "plystre.smp", "machg2.smp"};

Effects::Effects(platform::Machine& m, Voice& v) : machine(m), voice(v) {}
void Effects::EmptySlots() {}
void Effects::ReleaseSlots() {}
void Effects::ResetVoices() {}
void Effects::LoadSample(std::uint8_t, std::string_view) {}
void Effects::PlaySample(std::uint8_t) {}
void Effects::EffectsTick() {}
void Effects::MixChunk(const std::uint8_t*, std::uint16_t) {}
bool Effects::VoicesIdle() { return true; }

}  // namespace gubbos::sound
