/*
 * Loads scrambled sample files into numbered slots and plays up to two of them at once. PlaySample
 * only points a voice at a slot's bytes; each timer tick sends out what the tick before mixed and
 * then mixes the next piece of each voice, so a sound goes out one tick late. Voices point
 * straight into the slots, so they must be idled before a slot changes, and code outside the tick
 * touches them under the tick lock.
 */
#include "sound/effects.h"

#include <algorithm>
#include <string>

#include "platform/runtime_error.h"
#include "sound/scramble_keys.h"

namespace gubbos::sound {

const std::array<std::string_view, 11> SampleFiles{
    "knirk.smp",  "ladgever.smp", "machineg.smp", "hark.smp",    "explosio.smp", "bing.smp",
    "pistol.smp", "oh-oh.smp",    "ladpisto.smp", "plystre.smp", "machg2.smp"};

namespace {

// A loaded sample of 0 bytes still needs a pointer, so that playing it keeps the voice busy
// until the next tick just like any other sample.
constexpr std::uint8_t kEmptySample = 128;

[[noreturn]] void SampleFileError(platform::Machine& machine, int code, std::string_view what,
                                  std::string_view fileName) {
  std::string text(what);
  text += ": ";
  text += fileName;
  platform::RunTimeError(machine, code, text, platform::FileWhereLine(machine, fileName));
}

}  // namespace

Effects::Effects(platform::Machine& m, Voice& v) : machine(m), voice(v) {}

const std::uint8_t* Effects::SlotData(std::uint8_t number) const {
  if (number < 1 || number > 20) return nullptr;
  const SampleSlot& slot = SampleSlots[number];
  if (!slot.loaded) return nullptr;
  return slot.bytes.empty() ? &kEmptySample : slot.bytes.data();
}

// Finds voices by the address they play, so it must run while the slot still holds its old bytes.
void Effects::SilenceVoicesOf(std::uint8_t number) {
  const std::uint8_t* data = SlotData(number);
  if (data == nullptr) return;
  platform::TickLockGuard lock(machine);
  for (std::size_t v = 1; v <= 2; ++v) {
    if (EffectVoices[v].data == data) EffectVoices[v] = EffectVoice{};
  }
}

void Effects::EmptySlots() {
  for (std::uint8_t n = 1; n <= 20; ++n) {
    SilenceVoicesOf(n);
    SampleSlots[n] = SampleSlot{};
  }
}

void Effects::ReleaseSlots() { EmptySlots(); }

void Effects::ResetVoices() {
  platform::TickLockGuard lock(machine);
  EffectsBlock = TemplateBlock();
  EffectVoices[1] = EffectVoice{};
  EffectVoices[2] = EffectVoice{};
  NextVoice = 1;
}

void Effects::LoadSample(std::uint8_t number, std::string_view fileName) {
  if (number < 1 || number > 20) return;
  std::unique_ptr<platform::File> file = machine.openFile(fileName);
  if (!file) {
    const int error = machine.openFileError();
    SampleFileError(machine, error, platform::OpenErrorText(error), fileName);
  }

  // The length is 16 bits wide; a longer file keeps its first 65535 bytes rather than the
  // few that the low 16 bits of its size would leave.
  const std::uint16_t length =
      static_cast<std::uint16_t>(std::min<std::uint64_t>(file->size(), kMaxSampleLength));
  std::vector<std::uint8_t> bytes(length);
  std::size_t got = 0;
  while (got < bytes.size()) {
    const std::int64_t n = file->read(std::span(bytes).subspan(got));
    if (n < 0) SampleFileError(machine, platform::kErrorDiskRead, "read error", fileName);
    if (n == 0) {
      SampleFileError(machine, platform::kErrorReadPastEnd, "file ends early", fileName);
    }
    got += static_cast<std::size_t>(n);
  }
  file.reset();

  // SampleKey[0] is the key's length and the key itself starts at index 1. With a length of 3, the
  // sample bytes would meet key positions 1, 2, 3, 1 and so on.
  std::size_t k = 1;
  for (std::uint8_t& b : bytes) {
    b ^= SampleKey[k];
    if (++k > SampleKey[0]) k = 1;
  }

  // A failure above leaves the slot as it was. Voices must go idle before the move drops the bytes
  // they point to.
  SilenceVoicesOf(number);
  SampleSlot& slot = SampleSlots[number];
  slot.bytes = std::move(bytes);
  slot.length = length;
  slot.loaded = true;
}

// Voices take turns even when busy: three quick calls use voices 1, 2 and 1, and the third cuts
// off the first. An empty slot takes a turn too and leaves its voice idle.
void Effects::PlaySample(std::uint8_t number) {
  const std::uint8_t* data = SlotData(number);
  const std::uint16_t length = data != nullptr ? SampleSlots[number].length : 0;
  platform::TickLockGuard lock(machine);
  EffectVoice& v = EffectVoices[NextVoice == 2 ? 2 : 1];
  v.data = data;
  v.length = length;
  v.position = 0;
  NextVoice = NextVoice == 1 ? 2 : 1;
}

void Effects::EffectsTick() {
  // Without a working voice output the mixing still goes on, so samples run out and VoicesIdle can
  // turn true.
  if (voice.VoiceInitResult == 0) voice.VoiceStop();
  std::copy(EffectsMixBuffer.begin(), EffectsMixBuffer.end(),
            EffectsBlock.begin() + kBlockSamplesOffset);
  if (voice.VoiceInitResult == 0) voice.VoiceOutput(EffectsBlock);
  EffectsMixBuffer.fill(128);
  for (std::size_t n = 1; n <= 2; ++n) {
    EffectVoice& v = EffectVoices[n];
    if (v.data == nullptr) continue;
    // A sample of 1200 bytes mixes 500, 500 and 200 and goes idle; one of 1000 needs a third tick
    // that mixes nothing. The position never passes the length, so the subtraction cannot wrap.
    const std::uint16_t remaining = static_cast<std::uint16_t>(v.length - v.position);
    if (remaining >= kChunkBytes) {
      MixChunk(v.data + v.position, kChunkBytes);
      v.position = static_cast<std::uint16_t>(v.position + kChunkBytes);
    } else {
      MixChunk(v.data + v.position, remaining);
      v.data = nullptr;
    }
  }
}

// Halving a sample and taking off 64 turns 0..255 into -64..63. Two voices on a buffer filled with
// 128, which is silence, stay within 0..254; a third could wrap the byte.
void Effects::MixChunk(const std::uint8_t* source, std::uint16_t count) {
  const std::size_t n = std::min<std::size_t>(count, EffectsMixBuffer.size());
  for (std::size_t k = 0; k < n; ++k) {
    EffectsMixBuffer[k] = static_cast<std::uint8_t>(EffectsMixBuffer[k] + (source[k] >> 1) - 64);
  }
}

// Turns true while the last piece still waits in the mix buffer for the next tick to send it.
bool Effects::VoicesIdle() {
  platform::TickLockGuard lock(machine);
  return EffectVoices[1].data == nullptr && EffectVoices[2].data == nullptr;
}

}  // namespace gubbos::sound
