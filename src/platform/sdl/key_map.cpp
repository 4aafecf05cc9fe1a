#include "platform/sdl/key_map.h"

#include <string_view>
#include <utility>

namespace gubbos::platform::sdl {
namespace {

struct ScanEntry {
  SDL_Scancode scancode;
  std::uint8_t pc;
};

// Set-1 make codes as the BIOS stores them; the grey cursor block shares the keypad's codes,
// F11 and F12 carry the codes the enhanced BIOS gives them.
constexpr ScanEntry kScanTable[] = {
    {SDL_SCANCODE_ESCAPE, 0x01},
    {SDL_SCANCODE_1, 0x02},
    {SDL_SCANCODE_2, 0x03},
    {SDL_SCANCODE_3, 0x04},
    {SDL_SCANCODE_4, 0x05},
    {SDL_SCANCODE_5, 0x06},
    {SDL_SCANCODE_6, 0x07},
    {SDL_SCANCODE_7, 0x08},
    {SDL_SCANCODE_8, 0x09},
    {SDL_SCANCODE_9, 0x0A},
    {SDL_SCANCODE_0, 0x0B},
    {SDL_SCANCODE_MINUS, 0x0C},
    {SDL_SCANCODE_EQUALS, 0x0D},
    {SDL_SCANCODE_BACKSPACE, 0x0E},
    {SDL_SCANCODE_TAB, 0x0F},
    {SDL_SCANCODE_Q, 0x10},
    {SDL_SCANCODE_W, 0x11},
    {SDL_SCANCODE_E, 0x12},
    {SDL_SCANCODE_R, 0x13},
    {SDL_SCANCODE_T, 0x14},
    {SDL_SCANCODE_Y, 0x15},
    {SDL_SCANCODE_U, 0x16},
    {SDL_SCANCODE_I, 0x17},
    {SDL_SCANCODE_O, 0x18},
    {SDL_SCANCODE_P, 0x19},
    {SDL_SCANCODE_LEFTBRACKET, 0x1A},
    {SDL_SCANCODE_RIGHTBRACKET, 0x1B},
    {SDL_SCANCODE_RETURN, 0x1C},
    {SDL_SCANCODE_LCTRL, 0x1D},
    {SDL_SCANCODE_A, 0x1E},
    {SDL_SCANCODE_S, 0x1F},
    {SDL_SCANCODE_D, 0x20},
    {SDL_SCANCODE_F, 0x21},
    {SDL_SCANCODE_G, 0x22},
    {SDL_SCANCODE_H, 0x23},
    {SDL_SCANCODE_J, 0x24},
    {SDL_SCANCODE_K, 0x25},
    {SDL_SCANCODE_L, 0x26},
    {SDL_SCANCODE_SEMICOLON, 0x27},
    {SDL_SCANCODE_APOSTROPHE, 0x28},
    {SDL_SCANCODE_GRAVE, 0x29},
    {SDL_SCANCODE_LSHIFT, 0x2A},
    {SDL_SCANCODE_BACKSLASH, 0x2B},
    {SDL_SCANCODE_NONUSHASH, 0x2B},
    {SDL_SCANCODE_Z, 0x2C},
    {SDL_SCANCODE_X, 0x2D},
    {SDL_SCANCODE_C, 0x2E},
    {SDL_SCANCODE_V, 0x2F},
    {SDL_SCANCODE_B, 0x30},
    {SDL_SCANCODE_N, 0x31},
    {SDL_SCANCODE_M, 0x32},
    {SDL_SCANCODE_COMMA, 0x33},
    {SDL_SCANCODE_PERIOD, 0x34},
    {SDL_SCANCODE_SLASH, 0x35},
    {SDL_SCANCODE_RSHIFT, 0x36},
    {SDL_SCANCODE_KP_MULTIPLY, 0x37},
    {SDL_SCANCODE_LALT, 0x38},
    {SDL_SCANCODE_SPACE, 0x39},
    {SDL_SCANCODE_CAPSLOCK, 0x3A},
    {SDL_SCANCODE_F1, 0x3B},
    {SDL_SCANCODE_F2, 0x3C},
    {SDL_SCANCODE_F3, 0x3D},
    {SDL_SCANCODE_F4, 0x3E},
    {SDL_SCANCODE_F5, 0x3F},
    {SDL_SCANCODE_F6, 0x40},
    {SDL_SCANCODE_F7, 0x41},
    {SDL_SCANCODE_F8, 0x42},
    {SDL_SCANCODE_F9, 0x43},
    {SDL_SCANCODE_F10, 0x44},
    {SDL_SCANCODE_NUMLOCKCLEAR, 0x45},
    {SDL_SCANCODE_SCROLLLOCK, 0x46},
    {SDL_SCANCODE_KP_7, 0x47},
    {SDL_SCANCODE_HOME, 0x47},
    {SDL_SCANCODE_KP_8, 0x48},
    {SDL_SCANCODE_UP, 0x48},
    {SDL_SCANCODE_KP_9, 0x49},
    {SDL_SCANCODE_PAGEUP, 0x49},
    {SDL_SCANCODE_KP_MINUS, 0x4A},
    {SDL_SCANCODE_KP_4, 0x4B},
    {SDL_SCANCODE_LEFT, 0x4B},
    {SDL_SCANCODE_KP_5, 0x4C},
    {SDL_SCANCODE_KP_6, 0x4D},
    {SDL_SCANCODE_RIGHT, 0x4D},
    {SDL_SCANCODE_KP_PLUS, 0x4E},
    {SDL_SCANCODE_KP_1, 0x4F},
    {SDL_SCANCODE_END, 0x4F},
    {SDL_SCANCODE_KP_2, 0x50},
    {SDL_SCANCODE_DOWN, 0x50},
    {SDL_SCANCODE_KP_3, 0x51},
    {SDL_SCANCODE_PAGEDOWN, 0x51},
    {SDL_SCANCODE_KP_0, 0x52},
    {SDL_SCANCODE_INSERT, 0x52},
    {SDL_SCANCODE_KP_PERIOD, 0x53},
    {SDL_SCANCODE_DELETE, 0x53},
    {SDL_SCANCODE_NONUSBACKSLASH, 0x56},
    {SDL_SCANCODE_F11, 0x85},
    {SDL_SCANCODE_F12, 0x86},
    // The second copies of Enter, Ctrl, Alt and slash report like the main ones.
    {SDL_SCANCODE_KP_ENTER, 0x1C},
    {SDL_SCANCODE_RCTRL, 0x1D},
    {SDL_SCANCODE_RALT, 0x38},
    {SDL_SCANCODE_KP_DIVIDE, 0x35},
};

constexpr std::array<std::uint8_t, SDL_NUM_SCANCODES> MakeScanLookup() {
  std::array<std::uint8_t, SDL_NUM_SCANCODES> lookup{};
  for (const auto& entry : kScanTable) lookup[entry.scancode] = entry.pc;
  return lookup;
}

constexpr auto kScanLookup = MakeScanLookup();

// The US layout's shifted symbols, the fallback when the system types no text.
constexpr std::string_view kUsUnshifted = "1234567890-=[]\\;',./`";
constexpr std::string_view kUsShifted = "!@#$%^&*()_+{}|:\"<>?~";

char UsShifted(char c) {
  auto pos = kUsUnshifted.find(c);
  return pos == std::string_view::npos ? c : kUsShifted[pos];
}

// Letters of the Latin-1 range that the PC's character set also has.
constexpr std::pair<char32_t, std::uint8_t> kLatin1ToPc[] = {
    {0xC4, 0x8E}, {0xC5, 0x8F}, {0xC6, 0x92}, {0xC7, 0x80}, {0xC9, 0x90}, {0xD1, 0xA5},
    {0xD6, 0x99}, {0xDC, 0x9A}, {0xDF, 0xE1}, {0xE0, 0x85}, {0xE1, 0xA0}, {0xE2, 0x83},
    {0xE4, 0x84}, {0xE5, 0x86}, {0xE6, 0x91}, {0xE7, 0x87}, {0xE8, 0x8A}, {0xE9, 0x82},
    {0xEA, 0x88}, {0xEB, 0x89}, {0xEC, 0x8D}, {0xED, 0xA1}, {0xEE, 0x8C}, {0xEF, 0x8B},
    {0xF1, 0xA4}, {0xF2, 0x95}, {0xF3, 0xA2}, {0xF4, 0x93}, {0xF6, 0x94}, {0xF9, 0x97},
    {0xFA, 0xA3}, {0xFB, 0x96}, {0xFC, 0x81},
};

std::uint8_t PcCharacter(char32_t c) {
  if (c < 0x80) return static_cast<std::uint8_t>(c);
  for (const auto& [from, to] : kLatin1ToPc)
    if (from == c) return to;
  return 0;
}

char32_t Lower(char32_t c) {
  if ((c >= 0xC0 && c <= 0xDE && c != 0xD7) || (c >= 'A' && c <= 'Z')) return c + 0x20;
  return c;
}

char32_t Upper(char32_t c) {
  if ((c >= 0xE0 && c <= 0xFE && c != 0xF7) || (c >= 'a' && c <= 'z')) return c - 0x20;
  return c;
}

bool IsLetter(char32_t c) {
  c = Lower(c);
  return (c >= 'a' && c <= 'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7);
}

}  // namespace

std::uint8_t PcScanCode(SDL_Scancode scancode) {
  if (scancode < 0 || scancode >= SDL_NUM_SCANCODES) return 0;
  return kScanLookup[scancode];
}

std::uint8_t KeyCharacter(SDL_Scancode scancode, SDL_Keycode keycode, const KeyModifiers& mods) {
  switch (scancode) {
    case SDL_SCANCODE_ESCAPE:
      return 27;
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER:
      return mods.ctrl ? 10 : 13;
    case SDL_SCANCODE_BACKSPACE:
      return mods.ctrl ? 127 : 8;
    case SDL_SCANCODE_TAB:
      return mods.shift || mods.alt ? 0 : 9;
    case SDL_SCANCODE_SPACE:
      return 32;
    case SDL_SCANCODE_KP_DIVIDE:
      return '/';
    case SDL_SCANCODE_KP_MULTIPLY:
      return '*';
    case SDL_SCANCODE_KP_MINUS:
      return '-';
    case SDL_SCANCODE_KP_PLUS:
      return '+';
    default:
      break;
  }
  if (scancode >= SDL_SCANCODE_KP_1 && scancode <= SDL_SCANCODE_KP_PERIOD) {
    // Num Lock makes digits of the keypad, Shift turns it round for the moment.
    if (mods.numLock == mods.shift || mods.alt || mods.ctrl) return 0;
    if (scancode == SDL_SCANCODE_KP_PERIOD) return '.';
    if (scancode == SDL_SCANCODE_KP_0) return '0';
    return static_cast<std::uint8_t>('1' + (scancode - SDL_SCANCODE_KP_1));
  }
  if (mods.alt) return 0;
  // Keycodes of printable keys are the layout's unshifted symbol (its Unicode value).
  if (keycode < 32 || keycode > 0xFF || (keycode >= 0x7F && keycode < 0xA0)) return 0;
  if (PcScanCode(scancode) == 0) return 0;
  char32_t c = static_cast<char32_t>(keycode);
  if (IsLetter(c)) {
    if (mods.ctrl) return Lower(c) <= 'z' ? static_cast<std::uint8_t>(Lower(c) - 'a' + 1) : 0;
    return PcCharacter(mods.shift != mods.capsLock ? Upper(c) : Lower(c));
  }
  if (mods.ctrl) return 0;
  if (mods.shift && c < 0x80) c = static_cast<char32_t>(UsShifted(static_cast<char>(c)));
  return PcCharacter(c);
}

std::uint8_t TextCharacter(const char* utf8) {
  const auto* s = reinterpret_cast<const unsigned char*>(utf8);
  if (s[0] == 0) return 0;
  if (s[0] < 0x80) return s[0];
  // Two-byte sequences cover the Latin-1 letters; anything longer has no PC character.
  if ((s[0] & 0xE0) == 0xC0 && (s[1] & 0xC0) == 0x80) {
    char32_t c = ((s[0] & 0x1Fu) << 6) | (s[1] & 0x3Fu);
    return PcCharacter(c);
  }
  return 0;
}

}  // namespace gubbos::platform::sdl
