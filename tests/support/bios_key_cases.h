// What the BIOS stores for a key pressed with modifiers: one table that every player machine
// is held to. Keys are named by their position as a browser names it; the text is what the
// layout types on the key (Shift and Caps Lock applied), empty for none; the base is the
// layout's unshifted symbol where it is not the US one.
#pragma once

#include <cstdint>

#include "platform/common/bios_keyboard.h"

namespace gubbos::testing {

struct BiosKeyCase {
  const char* code;
  const char* text;
  platform::KeyModifiers mods;
  std::uint16_t word;  // 0: nothing stored
  char32_t base = 0;
};

namespace keymods {
constexpr platform::KeyModifiers kNone{};
constexpr platform::KeyModifiers kShift{.shift = true};
constexpr platform::KeyModifiers kCtrl{.ctrl = true};
constexpr platform::KeyModifiers kAlt{.alt = true};
constexpr platform::KeyModifiers kCaps{.capsLock = true};
constexpr platform::KeyModifiers kShiftCaps{.shift = true, .capsLock = true};
constexpr platform::KeyModifiers kCtrlShift{.shift = true, .ctrl = true};
constexpr platform::KeyModifiers kNum{.numLock = true};
constexpr platform::KeyModifiers kNumShift{.shift = true, .numLock = true};
constexpr platform::KeyModifiers kNumAlt{.alt = true, .numLock = true};
}  // namespace keymods

inline constexpr BiosKeyCase kBiosKeyCases[] = {
    // The keys the game reads.
    {"Escape", "", keymods::kNone, 0x011B},
    {"Enter", "", keymods::kNone, 0x1C0D},
    {"NumpadEnter", "", keymods::kNone, 0x1C0D},
    {"Backspace", "", keymods::kNone, 0x0E08},
    {"F1", "", keymods::kNone, 0x3B00},
    {"F2", "", keymods::kNone, 0x3C00},
    {"ArrowLeft", "", keymods::kNone, 0x4B00},
    {"ArrowRight", "", keymods::kNone, 0x4D00},
    {"Space", " ", keymods::kNone, 0x3920},
    // Letters by the layout, with Shift and Caps Lock; the position stays the position.
    {"KeyA", "a", keymods::kNone, 0x1E61},
    {"KeyA", "A", keymods::kShift, 0x1E41},
    {"KeyA", "A", keymods::kCaps, 0x1E41},
    {"KeyA", "a", keymods::kShiftCaps, 0x1E61},
    {"KeyQ", "a", keymods::kNone, 0x1061, U'a'},              // AZERTY
    {"Semicolon", "\xC3\xB6", keymods::kNone, 0x2794, 0xF6},  // a German o umlaut
    {"Semicolon", "\xC3\x96", keymods::kShift, 0x2799, 0xF6},
    {"Digit1", "1", keymods::kNone, 0x0231},
    {"Digit1", "!", keymods::kShift, 0x0221},
    {"Digit1", "1", keymods::kCaps, 0x0231},
    {"Slash", "?", keymods::kShift, 0x353F},
    {"Space", " ", keymods::kShift, 0x3920},
    // Ctrl: control codes of letters and of the few symbols that have them.
    {"KeyC", "c", keymods::kCtrl, 0x2E03},
    {"KeyA", "A", keymods::kCtrlShift, 0x1E01},
    {"BracketLeft", "[", keymods::kCtrl, 0x1A1B},
    {"BracketRight", "]", keymods::kCtrl, 0x1B1D},
    {"Backslash", "\\", keymods::kCtrl, 0x2B1C},
    {"Digit2", "2", keymods::kCtrl, 0x0300},
    {"Digit6", "6", keymods::kCtrl, 0x071E},
    {"Minus", "-", keymods::kCtrl, 0x0C1F},
    {"Digit1", "1", keymods::kCtrl, 0},
    {"Enter", "", keymods::kCtrl, 0x1C0A},
    {"Backspace", "", keymods::kCtrl, 0x0E7F},
    {"Space", " ", keymods::kCtrl, 0x3920},
    // Alt: scan codes alone; the digit row has codes of its own.
    {"KeyX", "x", keymods::kAlt, 0x2D00},
    {"Digit1", "1", keymods::kAlt, 0x7800},
    {"Digit0", "0", keymods::kAlt, 0x8100},
    {"Equal", "=", keymods::kAlt, 0x8300},
    {"Escape", "", keymods::kAlt, 0x0100},
    {"Backspace", "", keymods::kAlt, 0x0E00},
    // Tab and back-tab.
    {"Tab", "", keymods::kNone, 0x0F09},
    {"Tab", "", keymods::kShift, 0x0F00},
    {"Tab", "", keymods::kCtrl, 0x9400},
    // The function keys move under Shift, Ctrl and Alt.
    {"F1", "", keymods::kShift, 0x5400},
    {"F1", "", keymods::kCtrl, 0x5E00},
    {"F1", "", keymods::kAlt, 0x6800},
    {"F2", "", keymods::kShift, 0x5500},
    {"F2", "", keymods::kAlt, 0x6900},
    {"F10", "", keymods::kNone, 0x4400},
    {"F10", "", keymods::kShift, 0x5D00},
    {"F10", "", keymods::kCtrl, 0x6700},
    {"F10", "", keymods::kAlt, 0x7100},
    {"F11", "", keymods::kNone, 0x8500},
    {"F12", "", keymods::kNone, 0x8600},
    {"F11", "", keymods::kShift, 0x8700},
    {"F12", "", keymods::kCtrl, 0x8A00},
    {"F12", "", keymods::kAlt, 0x8C00},
    // The grey cursor keys: Num Lock leaves them alone; Ctrl and Alt move them.
    {"ArrowLeft", "", keymods::kNum, 0x4B00},
    {"ArrowLeft", "", keymods::kCtrl, 0x7300},
    {"ArrowRight", "", keymods::kCtrl, 0x7400},
    {"ArrowUp", "", keymods::kCtrl, 0x8D00},
    {"ArrowRight", "", keymods::kAlt, 0x9D00},
    {"Home", "", keymods::kNone, 0x4700},
    {"PageDown", "", keymods::kCtrl, 0x7600},
    {"Insert", "", keymods::kNone, 0x5200},
    {"Delete", "", keymods::kNone, 0x5300},
    // The keypad: digits when Num Lock and Shift disagree, cursor keys otherwise.
    {"Numpad7", "7", keymods::kNum, 0x4737},
    {"Numpad7", "", keymods::kNone, 0x4700},
    {"Numpad4", "4", keymods::kShift, 0x4B34},
    {"Numpad4", "", keymods::kNumShift, 0x4B00},
    {"Numpad5", "", keymods::kNone, 0x4C00},
    {"NumpadDecimal", ".", keymods::kNum, 0x532E},
    {"Numpad6", "", keymods::kCtrl, 0x7400},
    {"Numpad4", "4", keymods::kNumAlt, 0},
    {"NumpadSubtract", "-", keymods::kNone, 0x4A2D},
    {"NumpadAdd", "+", keymods::kNone, 0x4E2B},
    {"NumpadMultiply", "*", keymods::kNone, 0x372A},
    {"NumpadDivide", "/", keymods::kNone, 0x352F},
    {"NumpadEnter", "", keymods::kCtrl, 0x1C0A},
    // Keys that store nothing: shift keys, locks and keys the PC does not have.
    {"ShiftLeft", "", keymods::kShift, 0},
    {"ControlRight", "", keymods::kCtrl, 0},
    {"AltLeft", "", keymods::kAlt, 0},
    {"CapsLock", "", keymods::kNone, 0},
    {"NumLock", "", keymods::kNone, 0},
    {"ScrollLock", "", keymods::kNone, 0},
    {"MetaLeft", "", keymods::kNone, 0},
    {"ContextMenu", "", keymods::kNone, 0},
};

}  // namespace gubbos::testing
