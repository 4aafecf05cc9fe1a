// Input that answers what the screen shows: each step waits, retrace by retrace, until its
// condition holds, then acts (a key, the button) and hands over to the next step. Scripts
// with fixed retraces would break whenever a screen took a frame more or less.
#pragma once

#include <array>
#include <cstdint>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "gameplay/level_table.h"
#include "platform/headless/headless_machine.h"

namespace gubbos::e2e {

using platform::HeadlessMachine;
using Condition = std::function<bool(HeadlessMachine&)>;
using Action = std::function<void(HeadlessMachine&)>;

struct Step {
  std::string name;
  Condition when;
  Action act = [](HeadlessMachine&) {};
};

class Driver {
 public:
  explicit Driver(std::vector<Step> steps) : steps_(std::move(steps)) {}

  void Attach(HeadlessMachine& machine) {
    machine.onRetrace = [this, &machine](std::int64_t retrace) {
      if (observer) observer(machine, retrace);
      if (next_ < steps_.size() && retrace > lastFired_ && steps_[next_].when(machine)) {
        lastFired_ = retrace;
        firedAt_.push_back(retrace);
        steps_[next_++].act(machine);
      }
    };
  }
  bool Done() const { return next_ == steps_.size(); }
  // The step that never came, for the failure message.
  std::string Pending() const { return Done() ? "" : steps_[next_].name; }
  std::int64_t FiredAt(std::size_t step) const { return firedAt_.at(step); }
  std::int64_t LastFired() const { return lastFired_; }

  // Sees every retrace before the steps do.
  std::function<void(HeadlessMachine&, std::int64_t)> observer;

 private:
  std::vector<Step> steps_;
  std::size_t next_ = 0;
  std::int64_t lastFired_ = -1;
  std::vector<std::int64_t> firedAt_;
};

// ---- what the screen shows

inline std::uint8_t Pixel(HeadlessMachine& m, int x, int y) {
  return m.screen()[static_cast<std::size_t>(y * 320 + x)];
}

inline bool DacIs(HeadlessMachine& m, const std::function<std::uint8_t(int)>& palette) {
  const auto dac = m.dac();
  for (int i = 0; i < 768; ++i) {
    if (dac[static_cast<std::size_t>(i)] != (palette(i) & 63)) return false;
  }
  return true;
}

// The palette a GRF picture carries (all black when it has none or cannot be read).
inline std::array<std::uint8_t, 768> FilePalette(const std::string& path) {
  std::array<std::uint8_t, 768> palette{};
  std::ifstream in(path, std::ios::binary);
  std::array<char, 8> head{};
  if (in.read(head.data(), 8) && head[2] == '2' && static_cast<std::uint8_t>(head[7]) == 0xFF) {
    in.read(reinterpret_cast<char*>(palette.data()), 768);
  }
  return palette;
}

// Colour c of the text colour somewhere in rows y..y+7 inside the result frame.
inline bool TextInRows(HeadlessMachine& m, int y, std::uint8_t colour) {
  for (int r = y; r < y + 8; ++r) {
    for (int x = 1; x < 319; ++x) {
      if (Pixel(m, x, r) == colour) return true;
    }
  }
  return false;
}

// The level flow's dark blue intro screen.
inline bool LevelIntroShown(HeadlessMachine& m) {
  const auto dac = m.dac();
  return Pixel(m, 0, 0) == 159 && Pixel(m, 319, 199) == 159 && dac[159 * 3 + 2] == 12;
}
// A result screen's frame in this colour.
inline bool ResultShown(HeadlessMachine& m, std::uint8_t colour) {
  return Pixel(m, 0, 0) == 0 && Pixel(m, 0, 48) == colour && Pixel(m, 319, 110) == colour &&
         Pixel(m, 160, 48) == colour;
}
// The code screen: black, its two lines of colour 10 and nothing at the result frame's place.
inline bool CodeScreenShown(HeadlessMachine& m) {
  if (Pixel(m, 0, 0) != 0 || Pixel(m, 0, 48) != 0 || Pixel(m, 319, 199) != 0) return false;
  for (int y = 40; y < 58; ++y) {
    for (int x = 10; x < 200; ++x) {
      if (Pixel(m, x, y) == 10) return true;
    }
  }
  return false;
}
inline bool Playing(HeadlessMachine& m) { return m.timerInstalled(); }

// ---- what the player does

inline Action Key(std::uint8_t scan, std::uint8_t ascii) {
  return [scan, ascii](HeadlessMachine& m) { m.typeKey(scan, ascii); };
}
inline Action Type(const std::string& text) {
  return [text](HeadlessMachine& m) {
    for (char c : text) {
      auto key = platform::KeyForChar(c);
      if (key) m.typeKey(key->first, key->second);
    }
  };
}
inline const Action kEsc = Key(1, 27);
inline const Action kEnter = Key(28, 13);
inline const Action kF1 = Key(59, 0);
inline const Action kF2 = Key(60, 0);
inline const Action kDown = [](HeadlessMachine& m) { m.setButtons(1); };
inline const Action kUp = [](HeadlessMachine& m) { m.setButtons(0); };
inline const Condition kAtOnce = [](HeadlessMachine&) { return true; };

// From the intro screen's click to the result screen: Esc as soon as play runs. Without a
// play loop of its own (the attempt returns at once) the result screen comes straight away.
inline std::vector<Step> PlayAndAbort(const std::string& name) {
  return {
      // The click that left a result screen may still be held: the intro takes a new one.
      {name + ": intro screen", LevelIntroShown, kUp},
      {name + ": press", kAtOnce, kDown},
      {name + ": release", kAtOnce, kUp},
      {name + ": play", [](HeadlessMachine& m) { return Playing(m) || ResultShown(m, 9); },
       [](HeadlessMachine& m) {
         if (Playing(m)) m.typeKey(1, 27);
       }},
      {name + ": aborted screen", [](HeadlessMachine& m) { return ResultShown(m, 9); }},
  };
}

}  // namespace gubbos::e2e
