// One attempt at one level: set-up, the frame loop, scrolling and the end conditions.
#pragma once

#include <array>
#include <cstdint>

#include "gameplay/debug_window.h"
#include "gameplay/gubbos.h"
#include "gameplay/panel.h"
#include "gameplay/play_state.h"
#include "gameplay/random.h"
#include "gameplay/resources.h"
#include "gameplay/weapons.h"
#include "graphics/display.h"
#include "graphics/draw.h"
#include "graphics/image.h"
#include "graphics/world.h"
#include "input/keyboard.h"
#include "input/mouse.h"
#include "input/timer.h"
#include "platform/machine.h"
#include "sound/effects.h"

namespace gubbos::gameplay {

// Per-level constants of the play loop; positions are world (column, row).
struct LevelSetupEntry {
  std::int16_t HatchX, HatchY;
  std::int16_t SpawnX, SpawnY;
  std::int16_t ComputerX, ComputerY;
  std::int16_t ScrollX;
  std::array<std::uint8_t, 4> Ammo;  // machine gun, bomb, mine, gun
};

// Index 0 unused so that entry n is level n.
inline constexpr std::array<LevelSetupEntry, 11> LevelSetup{{
    {0, 0, 0, 0, 0, 0, 0, {0, 0, 0, 0}},
    {34, 53, 42, 55, 572, 58, 0, {50, 5, 5, 20}},
    {34, 53, 42, 55, 597, 97, 0, {40, 5, 3, 15}},
    {30, 20, 38, 22, 519, 95, 0, {30, 4, 3, 10}},
    {10, 20, 18, 22, 558, 30, 0, {15, 4, 3, 8}},
    {20, 20, 28, 22, 599, 97, 0, {20, 6, 2, 8}},
    {30, 10, 38, 12, 150, 96, 0, {20, 6, 2, 8}},
    {100, 0, 108, 2, 530, 94, 0, {15, 3, 7, 8}},
    {10, 10, 18, 12, 595, 74, 0, {10, 6, 10, 5}},
    {20, 70, 28, 72, 450, 80, 0, {25, 8, 5, 9}},
    {194, 10, 202, 15, 0, 0, 160, {100, 20, 20, 20}},
}};

struct Play : PlayState {
  Play(platform::Machine& machine, input::Keyboard& keyboard, graphics::Display& display,
       graphics::Image& image, graphics::Draw& draw, graphics::World& world, input::Mouse& mouse,
       input::Timer& timer, sound::Effects& effects, Random& random, Resources& resources);

  platform::Machine& machine;
  input::Keyboard& keyboard;
  graphics::Display& display;
  graphics::Image& image;
  graphics::Draw& draw;
  graphics::World& world;
  input::Mouse& mouse;
  input::Timer& timer;
  sound::Effects& effects;
  Resources& resources;

  Gubbos gubbos;
  Panel panel;
  Weapons weapons;
  Inspector inspector;

  PlayResult PlayLevel(std::uint8_t level);

  // The pieces of PlayLevel, public so that tests and benchmarks can drive single frames.
  void SetUpLevel(std::uint8_t level);
  void BuildWorld(std::uint8_t level);
  void RunFrame();
  // The frame up to the crosshair, and from the view copy to the end test; RunFrame waits
  // for the retrace between them.
  void FrameBeforeRetrace();
  void FrameAfterRetrace();
  void EndAttempt();

  // Single frame steps.
  void DrawHatch(int frame);
  void EdgeScroll();
  void HandlePress();
  void ReadKey();
  void FinaleStep();
  void TestEndConditions();
};

}  // namespace gubbos::gameplay
