// A fresh Program on a headless machine with an empty world, for the gameplay tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "gameplay/play_loop.h"
#include "input/keyboard.h"
#include "platform/headless/headless_machine.h"
#include "shell/program.h"

namespace gubbos::gameplay::testing {

struct PlayFixture : ::testing::Test {
  platform::HeadlessMachine machine;
  shell::Program program{machine};
  Play& play = program.play;
  Gubbos& gubbos = play.gubbos;
  Weapons& weapons = play.weapons;

  PlayFixture() {
    program.world.AllocateRows();
    program.resources.ObjectSaveBuffer.resize(gameplay::kObjectSaveBufferBytes);
    program.resources.PictureBuffer.resize(gameplay::kPictureBufferBytes);
    program.mouse.MouseCoordMode = input::HalveX;
    program.mouse.SetMouseRange();
    Fill(0, 0, 639, 149, 0);
    // Every slot a sample of its own, so that the voices tell which one was started.
    for (std::uint8_t n = 1; n <= 11; ++n) {
      auto& slot = program.effects.SampleSlots[n];
      slot.bytes.assign(600, n);
      slot.length = 600;
      slot.loaded = true;
    }
    play.Level = 1;
    play.SpawnX = 42;
    play.SpawnY = 55;
    play.ComputerX = 5000;  // out of reach unless a test puts it somewhere
    play.ComputerY = 0;
    play.GubbosNeeded = 5;
    program.random.state = 12345;
  }

  // World rectangle, corners included, clipped to the world.
  void Fill(int x1, int y1, int x2, int y2, std::uint8_t colour) {
    for (int y = std::max(0, y1); y <= std::min(149, y2); ++y) {
      for (int x = std::max(0, x1); x <= std::min(639, x2); ++x) program.world.At(x, y) = colour;
    }
  }

  std::uint8_t Pixel(int x, int y) { return program.world.At(x, y); }

  Gubbo& Put(int n, int x, int y, std::uint8_t job, std::uint8_t step = 0) {
    Gubbo& g = gubbos.Record(n);
    g.Used = true;
    g.Init = 0;
    g.X = static_cast<std::int16_t>(x);
    g.Y = static_cast<std::uint16_t>(y);
    g.Job = job;
    g.Step = step;
    return g;
  }

  // ---- keys, handed to the machine one per retrace once Feed has started
  std::deque<std::pair<std::uint8_t, std::uint8_t>> pendingKeys;

  void Key(std::uint8_t scan, std::uint8_t ascii = 0) { pendingKeys.emplace_back(scan, ascii); }
  void Type(std::string_view text) {
    for (const char c : text) {
      const auto key = platform::KeyForChar(c);
      if (key) Key(key->first, key->second);
    }
  }
  void Enter() { Key(input::kScanEnter, 13); }
  void Up() { Key(input::kScanUp); }
  void Down(int times = 1) {
    for (int i = 0; i < times; ++i) Key(input::kScanDown);
  }
  // An inspector edit: the field's key, the number, Enter.
  void Edit(char key, std::string_view line) {
    Type(std::string_view(&key, 1));
    Type(line);
    Enter();
  }
  void Esc() { Key(input::kScanEsc, 27); }
  void Feed() {
    machine.onRetrace = [this, idle = 0](std::int64_t) mutable {
      if (!pendingKeys.empty()) {
        machine.typeKey(pendingKeys.front().first, pendingKeys.front().second);
        pendingKeys.pop_front();
      } else if (++idle > 100000) {
        throw std::runtime_error("the game waits for a key the test never types");
      }
    };
  }

  // Makes the next Random(n) draw return value.
  void NextRandom(std::uint16_t n, std::uint16_t value) {
    for (std::uint32_t s = 0;; ++s) {
      if (((s * 0x08088405u + 1u) >> 16) % n == value) {
        program.random.state = s;
        return;
      }
    }
  }

  // Both voices idle and voice 1 next, so that the samples started afterwards can be read back.
  void ForgetSamples() {
    program.effects.EffectVoices[1] = {};
    program.effects.EffectVoices[2] = {};
    program.effects.NextVoice = 1;
  }

  // Sample on a voice (0 when idle).
  int SampleOn(int voice) const {
    const std::uint8_t* data = program.effects.EffectVoices[static_cast<std::size_t>(voice)].data;
    for (std::uint8_t n = 1; n <= 11; ++n) {
      if (data != nullptr && data == program.effects.SampleSlots[n].bytes.data()) return n;
    }
    return 0;
  }

  // Samples started since ForgetSamples, in order, when at most two were.
  std::vector<int> Started() const {
    std::vector<int> out;
    if (SampleOn(1) != 0) out.push_back(SampleOn(1));
    if (SampleOn(2) != 0) out.push_back(SampleOn(2));
    // A third start would have gone to voice 1 again and left voice 2 next.
    if (out.size() == 2 && program.effects.NextVoice == 2) out.push_back(-1);
    return out;
  }
};

}  // namespace gubbos::gameplay::testing
