/*
 * Turns SDL's scan code and keycode into the position and character from which handleKey builds a
 * BIOS key word. Letters get their case here; other shifted symbols are a US guess that handleText
 * may overwrite. Nothing here keeps state.
 */
#include "platform/sdl/key_map.h"

#include <string_view>

namespace gubbos::platform::sdl {
namespace {

static_assert(SDL_SCANCODE_A == 4 && SDL_SCANCODE_RETURN == 40 && SDL_SCANCODE_F1 == 58 &&
                  SDL_SCANCODE_KP_ENTER == 88 && SDL_SCANCODE_RALT == 230,
              "SDL's scan codes are the USB keyboard usages");

// The US layout's shifted symbols, the fallback when the system types no text.
constexpr std::string_view kUsUnshifted = "1234567890-=[]\\;',./`";
// Paired by index with the string above, so length and order must match: '2' and '@' are both at
// index 1.
constexpr std::string_view kUsShifted = "!@#$%^&*()_+{}|:\"<>?~";

char UsShifted(char c) {
  auto pos = kUsUnshifted.find(c);
  return pos == std::string_view::npos ? c : kUsShifted[pos];
}

char32_t Lower(char32_t c) {
  if ((c >= 0xC0 && c <= 0xDE && c != 0xD7) || (c >= 'A' && c <= 'Z')) return c + 0x20;
  return c;
}

char32_t Upper(char32_t c) {
  // 0xFF stays as it is: its capital, U+0178, lies outside Latin-1.
  if ((c >= 0xE0 && c <= 0xFE && c != 0xF7) || (c >= 'a' && c <= 'z')) return c - 0x20;
  return c;
}

bool IsLetter(char32_t c) {
  c = Lower(c);
  return (c >= 'a' && c <= 'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7);
}

}  // namespace

KeyPosition PcKey(SDL_Scancode scancode) { return KeyAtUsage(static_cast<int>(scancode)); }

std::uint8_t LayoutCharacter(SDL_Keycode keycode, bool shift, bool capsLock) {
  // Keycodes of printable keys are the layout's unshifted symbol (its Unicode value).
  if (keycode < 32 || keycode > 0xFF || (keycode >= 0x7F && keycode < 0xA0)) return 0;
  char32_t c = static_cast<char32_t>(keycode);
  // Shift and Caps Lock cancel out: with both on, 'a' stays 'a'.
  if (IsLetter(c)) return PcCharacterOf(shift != capsLock ? Upper(c) : Lower(c));
  if (shift && c < 0x80) c = static_cast<char32_t>(UsShifted(static_cast<char>(c)));
  return PcCharacterOf(c);
}

}  // namespace gubbos::platform::sdl
