/*
 * Turns host keys into the words the BIOS would put in its type-ahead buffer. One table serves
 * both ways in, by USB usage and by browser code, and yields a PC key position. BiosKeyWord takes
 * that position with the modifiers and a layout character, and hands the E0 keys and the typing
 * keys to helpers of their own. PcCharacterOf and PcCharacter produce characters fit to be that
 * layout character, while UsKeyWord skips positions and goes from a character straight to a word.
 * The code keeps no state, so calls may come in any order, and 0 stands for "nothing" throughout.
 */
#include "platform/common/bios_keyboard.h"

#include <utility>

namespace gubbos::platform {
namespace {

// Rows leave extended out unless the key sends E0, so it falls back to false. Two usages may share
// one position, as 49 and 50 do with 0x2B.
struct KeyEntry {
  int usage;
  std::string_view code;
  KeyPosition key;
};

// Every key of the PC's 102-key keyboard, by USB usage and by browser code. The USB usage of
// the ISO key beside Enter has no browser code of its own: browsers call it Backslash.
constexpr KeyEntry kKeys[] = {
    {41, "Escape", {0x01}},
    {30, "Digit1", {0x02}},
    {31, "Digit2", {0x03}},
    {32, "Digit3", {0x04}},
    {33, "Digit4", {0x05}},
    {34, "Digit5", {0x06}},
    {35, "Digit6", {0x07}},
    {36, "Digit7", {0x08}},
    {37, "Digit8", {0x09}},
    {38, "Digit9", {0x0A}},
    {39, "Digit0", {0x0B}},
    {45, "Minus", {0x0C}},
    {46, "Equal", {0x0D}},
    {42, "Backspace", {0x0E}},
    {43, "Tab", {0x0F}},
    {20, "KeyQ", {0x10}},
    {26, "KeyW", {0x11}},
    {8, "KeyE", {0x12}},
    {21, "KeyR", {0x13}},
    {23, "KeyT", {0x14}},
    {28, "KeyY", {0x15}},
    {24, "KeyU", {0x16}},
    {12, "KeyI", {0x17}},
    {18, "KeyO", {0x18}},
    {19, "KeyP", {0x19}},
    {47, "BracketLeft", {0x1A}},
    {48, "BracketRight", {0x1B}},
    {40, "Enter", {0x1C}},
    {224, "ControlLeft", {0x1D}},
    {4, "KeyA", {0x1E}},
    {22, "KeyS", {0x1F}},
    {7, "KeyD", {0x20}},
    {9, "KeyF", {0x21}},
    {10, "KeyG", {0x22}},
    {11, "KeyH", {0x23}},
    {13, "KeyJ", {0x24}},
    {14, "KeyK", {0x25}},
    {15, "KeyL", {0x26}},
    {51, "Semicolon", {0x27}},
    {52, "Quote", {0x28}},
    {53, "Backquote", {0x29}},
    {225, "ShiftLeft", {0x2A}},
    {49, "Backslash", {0x2B}},
    {50, "", {0x2B}},
    {29, "KeyZ", {0x2C}},
    {27, "KeyX", {0x2D}},
    {6, "KeyC", {0x2E}},
    {25, "KeyV", {0x2F}},
    {5, "KeyB", {0x30}},
    {17, "KeyN", {0x31}},
    {16, "KeyM", {0x32}},
    {54, "Comma", {0x33}},
    {55, "Period", {0x34}},
    {56, "Slash", {0x35}},
    {229, "ShiftRight", {0x36}},
    {85, "NumpadMultiply", {0x37}},
    {226, "AltLeft", {0x38}},
    {44, "Space", {0x39}},
    {57, "CapsLock", {0x3A}},
    {58, "F1", {0x3B}},
    {59, "F2", {0x3C}},
    {60, "F3", {0x3D}},
    {61, "F4", {0x3E}},
    {62, "F5", {0x3F}},
    {63, "F6", {0x40}},
    {64, "F7", {0x41}},
    {65, "F8", {0x42}},
    {66, "F9", {0x43}},
    {67, "F10", {0x44}},
    {83, "NumLock", {0x45}},
    {71, "ScrollLock", {0x46}},
    {95, "Numpad7", {0x47}},
    {96, "Numpad8", {0x48}},
    {97, "Numpad9", {0x49}},
    {86, "NumpadSubtract", {0x4A}},
    {92, "Numpad4", {0x4B}},
    {93, "Numpad5", {0x4C}},
    {94, "Numpad6", {0x4D}},
    {87, "NumpadAdd", {0x4E}},
    {89, "Numpad1", {0x4F}},
    {90, "Numpad2", {0x50}},
    {91, "Numpad3", {0x51}},
    {98, "Numpad0", {0x52}},
    {99, "NumpadDecimal", {0x53}},
    {100, "IntlBackslash", {0x56}},
    {68, "F11", {0x57}},
    {69, "F12", {0x58}},
    {88, "NumpadEnter", {0x1C, true}},
    {228, "ControlRight", {0x1D, true}},
    {84, "NumpadDivide", {0x35, true}},
    {230, "AltRight", {0x38, true}},
    {74, "Home", {0x47, true}},
    {82, "ArrowUp", {0x48, true}},
    {75, "PageUp", {0x49, true}},
    {80, "ArrowLeft", {0x4B, true}},
    {79, "ArrowRight", {0x4D, true}},
    {77, "End", {0x4F, true}},
    {81, "ArrowDown", {0x50, true}},
    {78, "PageDown", {0x51, true}},
    {73, "Insert", {0x52, true}},
    {76, "Delete", {0x53, true}},
};

// Neither part is masked, so a character above 0xFF would spill into the scan code. Word(0x1C,
// 0x0D) is 0x1C0D; with the character left out, Word(0x77) is 0x7700.
constexpr std::uint16_t Word(unsigned scan, unsigned character = 0) {
  return static_cast<std::uint16_t>((scan << 8) | character);
}

// The run from 0x47 to 0x53 also contains keypad minus (0x4A) and plus (0x4E), which must stay out
// because they have fixed characters. The keypad's centre key, 0x4C, counts as a cursor key here.
bool IsCursorKey(std::uint8_t scan) {
  return scan >= 0x47 && scan <= 0x53 && scan != 0x4A && scan != 0x4E;
}

// Ctrl with a cursor key, on the keypad or the grey block.
std::uint16_t CtrlCursor(std::uint8_t scan) {
  // These codes follow no arithmetic, hence a case for each. The default stands for 0x53, the one
  // cursor key left over, so callers must have checked IsCursorKey first.
  switch (scan) {
    case 0x47:
      return Word(0x77);
    case 0x48:
      return Word(0x8D);
    case 0x49:
      return Word(0x84);
    case 0x4B:
      return Word(0x73);
    case 0x4C:
      return Word(0x8F);
    case 0x4D:
      return Word(0x74);
    case 0x4F:
      return Word(0x75);
    case 0x50:
      return Word(0x91);
    case 0x51:
      return Word(0x76);
    case 0x52:
      return Word(0x92);
    default:
      return Word(0x93);
  }
}

// The keypad's digits, in the order of its scan codes from 47h.
constexpr std::string_view kKeypadDigits = "789-456+1230.";

// The gaps between the runs keep out Backspace, Tab, Enter, Ctrl and the left Shift, whose words
// do not depend on the layout.
bool IsTypingKey(std::uint8_t scan) {
  return (scan >= 0x02 && scan <= 0x0D) || (scan >= 0x10 && scan <= 0x1B) ||
         (scan >= 0x1E && scan <= 0x29) || (scan >= 0x2B && scan <= 0x35) || scan == 0x56;
}

bool IsAsciiLetter(std::uint8_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Num Lock and Shift are not consulted: the grey cursor keys never type digits.
std::uint16_t ExtendedKeyWord(std::uint8_t scan, const KeyModifiers& mods) {
  if (scan == 0x1C) return mods.alt ? Word(0xA6) : mods.ctrl ? Word(0x1C, 0x0A) : Word(0x1C, 0x0D);
  if (scan == 0x35) return mods.alt ? Word(0xA4) : mods.ctrl ? Word(0x95) : Word(0x35, '/');
  // The centre key exists only on the keypad, so an extended 0x4C gets no word.
  if (!IsCursorKey(scan) || scan == 0x4C) return 0;
  // Home, 0x47, becomes 0x97, and Delete, 0x53, becomes 0xA3.
  if (mods.alt) return Word(scan + 0x50u);
  if (mods.ctrl) return CtrlCursor(scan);
  return Word(scan);
}

std::uint16_t TypingKeyWord(std::uint8_t scan, std::uint8_t c, const KeyModifiers& mods) {
  // Alt discards the layout's character. The number row moves to codes of its own, from 0x02 +
  // 0x76 = 0x78 up to 0x0D + 0x76 = 0x83; the other typing keys keep their scan code.
  if (mods.alt) return scan <= 0x0D ? Word(scan + 0x76u) : Word(scan);
  if (mods.ctrl) {
    // The letter comes from the layout, not the position: 'c' (0x63) and 'C' (0x43) both give
    // 0x03. A layout with A at scan code 0x10 stores 0x1001 for Ctrl+A.
    if (IsAsciiLetter(c)) return Word(scan, c & 0x1Fu);
    // Without a letter the position decides, and only these six keys store anything. The first
    // gives 0x0300, which has character 0 but is not the 0 that means no word.
    switch (scan) {
      case 0x03:
        return Word(0x03, 0x00);
      case 0x07:
        return Word(0x07, 0x1E);
      case 0x0C:
        return Word(0x0C, 0x1F);
      case 0x1A:
        return Word(0x1A, 0x1B);
      case 0x1B:
        return Word(0x1B, 0x1D);
      case 0x2B:
        return Word(0x2B, 0x1C);
      default:
        return 0;
    }
  }
  return Word(scan, c);
}

// Code points of Latin-1 that code page 437 also has.
constexpr std::pair<char32_t, std::uint8_t> kLatin1ToPc[] = {
    {0xA1, 0xAD}, {0xA2, 0x9B}, {0xA3, 0x9C}, {0xA5, 0x9D}, {0xA7, 0x15}, {0xAA, 0xA6},
    {0xAB, 0xAE}, {0xAC, 0xAA}, {0xB0, 0xF8}, {0xB1, 0xF1}, {0xB2, 0xFD}, {0xB5, 0xE6},
    {0xB7, 0xFA}, {0xBA, 0xA7}, {0xBB, 0xAF}, {0xBC, 0xAC}, {0xBD, 0xAB}, {0xBF, 0xA8},
    {0xC4, 0x8E}, {0xC5, 0x8F}, {0xC6, 0x92}, {0xC7, 0x80}, {0xC9, 0x90}, {0xD1, 0xA5},
    {0xD6, 0x99}, {0xDC, 0x9A}, {0xDF, 0xE1}, {0xE0, 0x85}, {0xE1, 0xA0}, {0xE2, 0x83},
    {0xE4, 0x84}, {0xE5, 0x86}, {0xE6, 0x91}, {0xE7, 0x87}, {0xE8, 0x8A}, {0xE9, 0x82},
    {0xEA, 0x88}, {0xEB, 0x89}, {0xEC, 0x8D}, {0xED, 0xA1}, {0xEE, 0x8C}, {0xEF, 0x8B},
    {0xF1, 0xA4}, {0xF2, 0x95}, {0xF3, 0xA2}, {0xF4, 0x93}, {0xF6, 0x94}, {0xF7, 0xF6},
    {0xF9, 0x97}, {0xFA, 0xA3}, {0xFB, 0x96}, {0xFC, 0x81}, {0xFF, 0x98},
};

// Rows of a US keyboard: each key with its scan code, plain and with Shift.
struct UsRow {
  std::uint8_t firstScan;
  std::string_view plain;
  std::string_view shifted;
};

// UsKeyWord adds a character's index to firstScan, so each string must follow the scan codes
// without gaps and both strings of a row must stay in step. In the second row 'e' and 'E' have
// index 2, giving 0x12.
constexpr UsRow kUsRows[] = {
    {0x02, "1234567890-=", "!@#$%^&*()_+"},
    {0x10, "qwertyuiop[]", "QWERTYUIOP{}"},
    {0x1E, "asdfghjkl;'`", "ASDFGHJKL:\"~"},
    {0x2B, "\\zxcvbnm,./", "|ZXCVBNM<>?"},
};

}  // namespace

KeyPosition KeyAtUsage(int usage) {
  for (const KeyEntry& entry : kKeys)
    if (entry.usage == usage) return entry.key;
  // Scan code 0 makes BiosKeyWord return 0, so callers can pass an unknown key on unchecked.
  return {};
}

// The comparison is exact, including case: "KeyA" is found, "keya" is not.
KeyPosition KeyAtCode(std::string_view code) {
  if (code.empty()) return {};
  for (const KeyEntry& entry : kKeys)
    if (entry.code == code) return entry.key;
  return {};
}

// Only the scan code is tested, so the right Ctrl and Alt are caught along with the left ones.
bool IsShiftOrLockKey(KeyPosition key) {
  switch (key.scan) {
    case 0x1D:
    case 0x2A:
    case 0x36:
    case 0x38:
    case 0x3A:
    case 0x45:
    case 0x46:
      return true;
    default:
      return false;
  }
}

// In each group of keys Alt is tested before Ctrl, and Ctrl before Shift, so the first one held
// decides. capsLock is not read here; its effect has to arrive in layoutCharacter.
std::uint16_t BiosKeyWord(KeyPosition key, std::uint8_t layoutCharacter, const KeyModifiers& mods) {
  const std::uint8_t scan = key.scan;
  if (scan == 0 || IsShiftOrLockKey(key)) return 0;
  // This must come before the tests by scan code, because extended keys share codes with others:
  // 0x35 is both the typing key slash and the keypad's slash.
  if (key.extended) return ExtendedKeyWord(scan, mods);
  if (IsTypingKey(scan)) return TypingKeyWord(scan, layoutCharacter, mods);
  // F3 is 0x3D, two after F1: it gives 0x6A with Alt, 0x60 with Ctrl, 0x56 with Shift and 0x3D
  // alone.
  if (scan >= 0x3B && scan <= 0x44) {
    // The BIOS moves the function keys to codes of their own under Alt, Ctrl and Shift.
    if (mods.alt) return Word(scan - 0x3Bu + 0x68u);
    if (mods.ctrl) return Word(scan - 0x3Bu + 0x5Eu);
    if (mods.shift) return Word(scan - 0x3Bu + 0x54u);
    return Word(scan);
  }
  if (scan == 0x57 || scan == 0x58) {
    // F11 and F12 start at 0x85 and 0x86, and each modifier shifts the pair by two more: Ctrl+F12
    // is 0x86 + 4 = 0x8A.
    const unsigned base = scan - 0x57u + 0x85u;
    return Word(base + (mods.alt ? 6u : mods.ctrl ? 4u : mods.shift ? 2u : 0u));
  }
  if (IsCursorKey(scan)) {
    // Alt with the keypad digits builds a character code: nothing is stored on the way.
    if (mods.alt) return 0;
    if (mods.ctrl) return CtrlCursor(scan);
    // Shift reverses Num Lock, so the digit appears when exactly one of them is on. Scan code 0x52
    // has index 11, which is '0'; the minus and plus in the string only keep the indexes aligned.
    if (mods.numLock != mods.shift) return Word(scan, kKeypadDigits[scan - 0x47u]);
    return Word(scan);
  }
  // What remains has fixed characters, so layoutCharacter plays no part from here on.
  switch (scan) {
    case 0x01:
      return mods.alt ? Word(0x01) : Word(0x01, 0x1B);
    case 0x0E:
      return mods.alt ? Word(0x0E) : mods.ctrl ? Word(0x0E, 0x7F) : Word(0x0E, 0x08);
    case 0x0F:
      if (mods.alt) return Word(0xA5);
      if (mods.ctrl) return Word(0x94);
      // Shift+Tab keeps the scan code but has character 0, which is how a reader tells it from
      // Tab.
      return mods.shift ? Word(0x0F) : Word(0x0F, 0x09);
    case 0x1C:
      return mods.alt ? Word(0x1C) : mods.ctrl ? Word(0x1C, 0x0A) : Word(0x1C, 0x0D);
    case 0x39:
      return Word(0x39, ' ');
    case 0x37:
      return mods.alt ? Word(0x37) : mods.ctrl ? Word(0x96) : Word(0x37, '*');
    case 0x4A:
      return mods.alt ? Word(0x4A) : mods.ctrl ? Word(0x8E) : Word(0x4A, '-');
    case 0x4E:
      return mods.alt ? Word(0x4E) : mods.ctrl ? Word(0x90) : Word(0x4E, '+');
    default:
      return 0;
  }
}

// Control characters and 0x7F fail the range test and are not in the table, so they give 0, as
// does anything beyond Latin-1.
std::uint8_t PcCharacterOf(char32_t c) {
  if (c >= 0x20 && c < 0x7F) return static_cast<std::uint8_t>(c);
  for (const auto& [from, to] : kLatin1ToPc)
    if (from == c) return to;
  return 0;
}

// An e with an acute accent arrives as C3 A9: (0x03 << 6) | 0x29 is 0xE9, which the table turns
// into 0x82.
std::uint8_t PcCharacter(std::string_view utf8) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(utf8[i]); };
  if (utf8.size() == 1) return PcCharacterOf(byte(0));
  // Two-byte sequences cover Latin-1; anything longer has no PC character.
  if (utf8.size() == 2 && (byte(0) & 0xE0) == 0xC0 && (byte(1) & 0xC0) == 0x80)
    return PcCharacterOf(((byte(0) & 0x1Fu) << 6) | (byte(1) & 0x3Fu));
  return 0;
}

std::uint16_t UsKeyWord(char c) {
  // Space lies outside the four rows and needs its own case.
  if (c == ' ') return Word(0x39, ' ');
  for (const UsRow& row : kUsRows) {
    // Shift changes the character but not the scan code: '1' gives 0x0231 and '!' gives 0x0221.
    for (std::string_view chars : {row.plain, row.shifted}) {
      const std::size_t at = chars.find(c);
      if (at != std::string_view::npos)
        return Word(row.firstScan + static_cast<unsigned>(at), static_cast<unsigned char>(c));
    }
  }
  return 0;
}

}  // namespace gubbos::platform
