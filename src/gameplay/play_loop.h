// One attempt at one level: set-up, the frame loop, scrolling and the end conditions.
#pragma once

#include <array>
#include <cstdint>

#include "gameplay/debug_window.h"
#include "gameplay/gubbos.h"
#include "gameplay/panel.h"
#include "gameplay/weapons.h"
#include "graphics/display.h"

namespace gubbos::shell {
struct Program;
}

namespace gubbos::gameplay {

enum class PlayResult : std::uint8_t { Lost = 0, Won = 1, Aborted = 2, Killed = 3, Running = 255 };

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

inline constexpr int kViewRows = 150;
inline constexpr int kCrosshairSize = 19;

struct Play {
  explicit Play(shell::Program& program);

  shell::Program& program;

  Gubbos gubbos;
  Weapons weapons;
  Panel panel;
  Inspector inspector;

  // ---- play state, valid from the start of PlayLevel to its return
  std::uint8_t Level = 1;
  std::int16_t ScrollX = 0;
  std::uint16_t HatchCountdown = 0;
  std::int16_t HatchX = 0, HatchY = 0;
  std::int16_t SpawnX = 0, SpawnY = 0;
  std::int16_t ComputerX = 0, ComputerY = 0;
  std::uint8_t OutCount = 0;
  std::uint8_t InCount = 0;
  std::uint8_t GubbosNeeded = 0;
  bool AllEntered = false;
  bool FiringEnabled = false;
  std::uint8_t FinaleCountdown = 254;
  std::uint8_t SelectedWeapon = kNoWeapon;
  std::array<std::uint8_t, 4> Ammo{};
  std::uint16_t PrevMouseY = 160;
  std::uint8_t PanelLight = 0;
  std::uint8_t PanelDark = 0;
  graphics::Palette PlayPalette{};
  std::array<std::uint8_t, kCrosshairSize * kCrosshairSize> CrosshairSaveUnder{};
  PlayResult Result = PlayResult::Running;
  // Frames completed in this attempt.
  std::uint32_t FrameCount = 0;

  PlayResult PlayLevel(std::uint8_t level);

  // The pieces of PlayLevel, public so that tests and benchmarks can drive single frames.
  void SetUpLevel(std::uint8_t level);
  void BuildWorld(std::uint8_t level);
  void RunFrame();
  // Frame steps up to the crosshair (1-4), and from the view copy to the end test (5-17);
  // RunFrame waits for the retrace between them.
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
