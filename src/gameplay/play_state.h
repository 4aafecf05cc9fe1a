// The state of one attempt that the play loop and its modules share, valid from the start of
// PlayLevel to its return.
#pragma once

#include <array>
#include <cstdint>

#include "graphics/display.h"

namespace gubbos::gameplay {

enum class PlayResult : std::uint8_t { Lost = 0, Won = 1, Aborted = 2, Killed = 3, Running = 255 };

inline constexpr std::uint8_t kMachineGun = 0;
inline constexpr std::uint8_t kBomb = 1;
inline constexpr std::uint8_t kMine = 2;
inline constexpr std::uint8_t kGun = 3;
inline constexpr std::uint8_t kNoWeapon = 255;

inline constexpr int kViewRows = 150;
inline constexpr int kCrosshairSize = 19;

struct PlayState {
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
};

}  // namespace gubbos::gameplay
