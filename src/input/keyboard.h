// Keys through the BIOS: last key read and the shift flags.
#pragma once

#include <cstdint>

#include "platform/machine.h"

namespace gubbos::input {

// PC scan codes the game tests.
inline constexpr std::uint8_t kScanEsc = 1;
inline constexpr std::uint8_t kScanBackspace = 14;
inline constexpr std::uint8_t kScanEnter = 28;
inline constexpr std::uint8_t kScanF1 = 59;
inline constexpr std::uint8_t kScanF2 = 60;
inline constexpr std::uint8_t kScanUp = 72;
inline constexpr std::uint8_t kScanLeft = 75;
inline constexpr std::uint8_t kScanRight = 77;
inline constexpr std::uint8_t kScanDown = 80;

struct Keyboard {
  explicit Keyboard(platform::Machine& machine);

  platform::Machine& machine;

  // WaitKey splits the BIOS key word into these two: Enter, 0x1C0D, gives KeyAscii 13 and KeyScan
  // 28.
  std::uint8_t KeyAscii = ' ';
  std::uint8_t KeyScan = 0;
  // The flags are a snapshot of one byte, taken by WaitKey or ReadShiftFlags; they do not follow
  // the keys between calls.
  bool LeftShift = false;
  bool RightShift = false;
  bool CtrlDown = false;
  bool AltDown = false;
  bool ScrollLockOn = false;
  bool NumLockOn = false;
  bool CapsLockOn = false;
  bool InsertOn = false;

  // Resets only the last key, to scan 0 and a space; the shift flags keep their values.
  void InitKeyboard();
  bool KeyWaiting();
  void WaitKey();
  void ReadShiftFlags();
  void FlushKeyboard();
};

}  // namespace gubbos::input
