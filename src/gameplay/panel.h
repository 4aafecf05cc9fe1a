// The status panel under the view: weapon line, counts, mini-map and the buttons.
#pragma once

#include <array>
#include <cstdint>

#include "gameplay/play_state.h"
#include "graphics/display.h"
#include "graphics/draw.h"
#include "graphics/world.h"
#include "input/mouse.h"
#include "platform/machine.h"
#include "sound/effects.h"

namespace gubbos::gameplay {

// Both corners belong to the rectangle, so a button from 144 to 193 is 50 pixels wide.
struct PanelRect {
  std::int16_t x1, y1, x2, y2;
};

// A press plays sample and selects weapon, except that kNoWeapon sends it to Pause, which uses
// neither.
struct PanelButton {
  PanelRect rect;
  sound::Sample sample;
  std::uint8_t weapon;  // kNoWeapon: the pause button
};

// The 64 by 30 pixels match the scale of DrawMiniMap, and HandlePress uses the same rectangle to
// scroll by mouse.
inline constexpr PanelRect kMiniMapRect{250, 160, 313, 189};
// Named apart from the table because Pause tests the mouse against it again to end the pause.
inline constexpr PanelRect kPauseRect{144, 156, 193, 178};

// In the order a press is tested against them.
inline constexpr std::array<PanelButton, 5> PanelButtons{{
    {{8, 156, 28, 178}, sound::LoadMachineGun, kMachineGun},
    {{33, 156, 53, 178}, sound::OhOh, kBomb},
    {{58, 156, 78, 178}, sound::OhOh, kMine},
    {{83, 156, 103, 178}, sound::LoadGun, kGun},
    {kPauseRect, sound::NoSample, kNoWeapon},
}};

// Holds references only, so everything passed in must outlive the panel.
struct Panel {
  Panel(PlayState& play, graphics::Display& display, graphics::Draw& draw, graphics::World& world,
        input::Mouse& mouse, sound::Effects& effects, platform::Machine& machine);

  PlayState& play;
  graphics::Display& display;
  graphics::Draw& draw;
  graphics::World& world;
  input::Mouse& mouse;
  sound::Effects& effects;
  platform::Machine& machine;

  void DrawCounts();
  void DrawWeaponStatus();
  void DrawMiniMap();
  void HandlePanelPress();
  // Calls to these two must alternate for a given rectangle, as each shifts the pixels already on
  // the screen.
  void PressButton(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2);
  void ReleaseButton(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2);

 private:
  void WaitLeftUp();
  void PressWeaponButton(const PanelButton& button);
  void Pause();
};

}  // namespace gubbos::gameplay
