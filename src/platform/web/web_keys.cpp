/*
 * Looks browser keys up by position and hands them, with the typed character and shift state, to
 * the shared BIOS keyboard code.
 */
#include "platform/web/web_keys.h"

namespace gubbos::platform::web {

bool IsPcKey(std::string_view code) { return KeyAtCode(code).scan != 0; }

std::uint8_t HeldShiftBit(std::string_view code) {
  if (code == "ShiftRight") return 0x01;
  if (code == "ShiftLeft") return 0x02;
  if (code == "ControlLeft" || code == "ControlRight") return 0x04;
  if (code == "AltLeft" || code == "AltRight") return 0x08;
  return 0;
}

bool IsShiftKey(std::string_view code) { return IsShiftOrLockKey(KeyAtCode(code)); }

std::uint16_t BiosKey(std::string_view code, std::string_view key, const KeyModifiers& mods) {
  KeyModifiers state = mods;
  if (code.starts_with("Numpad")) {
    const bool digit = key.size() == 1 && ((key[0] >= '0' && key[0] <= '9') || key[0] == '.');
    // Shift inverts Num Lock on the keypad: "7" typed without Shift means it is on, "7" with Shift
    // held means off.
    state.numLock = digit != state.shift;
  }
  return BiosKeyWord(KeyAtCode(code), PcCharacter(key), state);
}

}  // namespace gubbos::platform::web
