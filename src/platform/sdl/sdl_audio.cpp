// The SDL machine's timer and voice device: the tick thread and the audio callback.
#include <SDL.h>

#include "platform/sdl/sdl_machine.h"

namespace gubbos::platform::sdl {
namespace {

// Audio: the callback's buffer. The schedule keeps one buffer in hand and adds what the
// callers' and the callbacks' lateness ask for as it sees them.
constexpr int kAudioBufferSamples = 128;

}  // namespace

void SdlMachine::timerInstall(TickSink* sink) { timer_.install(sink); }

void SdlMachine::timerRemove() { timer_.remove(); }

void SdlMachine::tickLock() { timer_.lock(); }

void SdlMachine::tickUnlock() { timer_.unlock(); }

// ---------------------------------------------------------------- voice device

void SdlMachine::AudioCallback(void* self, std::uint8_t* stream, int length) {
  auto* machine = static_cast<SdlMachine*>(self);
  machine->voice_.fill(std::span<std::uint8_t>(stream, static_cast<std::size_t>(length)),
                       machine->nowUs());
}

bool SdlMachine::voiceOpen() {
  if (audioDevice_.load() != 0) return true;
  // Audio on its own, so that a missing sound device leaves the window working.
  if (!audioInit_) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    audioInit_ = true;
  }
  SDL_AudioSpec want{};
  want.freq = VoiceScheduler::kRateHz;
  want.format = AUDIO_U8;
  want.channels = 1;
  want.samples = kAudioBufferSamples;
  want.callback = &SdlMachine::AudioCallback;
  want.userdata = this;
  SDL_AudioSpec have{};
  // No changes allowed: SDL converts to whatever the device really plays.
  const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (device == 0) return false;
  voice_.start(have.samples);
  audioDevice_.store(device);
  SDL_PauseAudioDevice(device, 0);
  return true;
}

std::int64_t SdlMachine::voiceStampUs() {
  if (timer_.inTick()) {
    return std::chrono::duration_cast<std::chrono::microseconds>(TickTimer::currentTickTime() -
                                                                 epoch_)
               .count() -
           heldUs_.load();
  }
  // Started by the main flow: at the retrace it is working after, while its frame is on time.
  const std::int64_t now = nowUs();
  const std::int64_t retrace = retraceStampUs_.load();
  return RetraceClock::StillOnTime(retrace, now) ? retrace : now;
}

void SdlMachine::voicePlay(std::span<const std::uint8_t> samples) {
  if (audioDevice_.load() == 0) return;
  voice_.play(samples, voiceStampUs(), nowUs());
}

void SdlMachine::voiceStop() {
  if (audioDevice_.load() == 0) return;
  voice_.stop(voiceStampUs());
}

bool SdlMachine::voiceBusy() { return audioDevice_.load() != 0 && voice_.busy(nowUs()); }

void SdlMachine::voiceClose() {
  const SDL_AudioDeviceID device = audioDevice_.exchange(0);
  if (device != 0) SDL_CloseAudioDevice(device);
  voice_.start(0);
  if (audioInit_) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    audioInit_ = false;
  }
}

}  // namespace gubbos::platform::sdl
