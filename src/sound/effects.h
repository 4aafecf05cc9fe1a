// The eleven sound effects and the two-voice mixer that the timer tick runs.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "input/timer.h"
#include "platform/machine.h"
#include "sound/voice.h"

namespace gubbos::sound {

// The effects by slot number; SampleFiles holds their files in the same order.
enum Sample : std::uint8_t {
  NoSample = 0,
  HatchCreak = 1,      // "knirk.smp"
  LoadMachineGun = 2,  // "ladgever.smp"
  MachineGunShot = 3,  // "machineg.smp"
  GubboCry = 4,        // "hark.smp": shot, or fallen out of the world
  Explosion = 5,       // "explosio.smp"
  ComputerBing = 6,    // "bing.smp": a gubbo reached the computer
  GunShot = 7,         // "pistol.smp"
  OhOh = 8,            // "oh-oh.smp": bomb or mine chosen
  LoadGun = 9,         // "ladpisto.smp"
  Whistle = 10,        // "plystre.smp": a finale gubbo has landed
  FinaleFire = 11,     // "machg2.smp": the finale's gubbos fire
};

struct SampleSlot {
  std::vector<std::uint8_t> bytes;
  bool loaded = false;
  std::uint16_t length = 0;
};

struct EffectVoice {
  const std::uint8_t* data = nullptr;  // null: idle
  std::uint16_t position = 0;
  std::uint16_t length = 0;
};

struct Effects : input::TickProc {
  Effects(platform::Machine& machine, Voice& voice);

  platform::Machine& machine;
  Voice& voice;

  // Numbered from 1; index 0 unused.
  std::array<SampleSlot, 21> SampleSlots{};
  std::array<EffectVoice, 3> EffectVoices{};
  std::uint8_t NextVoice = 1;
  std::array<std::uint8_t, 1000> EffectsMixBuffer{};
  SoundBlock EffectsBlock{};

  void EmptySlots();
  void ReleaseSlots();
  // Start-up step: the template block, both voices idle, NextVoice 1.
  void ResetVoices();
  void LoadSample(std::uint8_t number, std::string_view fileName);
  void PlaySample(std::uint8_t number);
  void EffectsTick();
  void MixChunk(const std::uint8_t* source, std::uint16_t count);
  // Both voices idle, read under the tick lock.
  bool VoicesIdle();

  void OnTick() override { EffectsTick(); }

  // Bytes a voice mixes per tick.
  static constexpr std::uint16_t kChunkBytes = 500;
  // Longest sample a slot holds; the length is 16 bits wide.
  static constexpr std::uint16_t kMaxSampleLength = 65535;

  // The bytes a voice plays for slot number; null for an empty slot or a number out of 1..20.
  const std::uint8_t* SlotData(std::uint8_t number) const;

 private:
  // A voice playing a slot that is emptied or reloaded must not keep pointing into it.
  void SilenceVoicesOf(std::uint8_t number);
};

// The sample file names by slot, slot 1 first.
extern const std::array<std::string_view, 11> SampleFiles;

}  // namespace gubbos::sound
