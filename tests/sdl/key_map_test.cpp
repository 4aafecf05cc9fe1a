#include "platform/sdl/key_map.h"

#include <gtest/gtest.h>

namespace gubbos::platform::sdl {
namespace {

struct ScanCase {
  SDL_Scancode key;
  std::uint8_t scan;
};

TEST(KeyMap, ScanCodesFollowThePcKeyPositions) {
  const ScanCase cases[] = {
      {SDL_SCANCODE_ESCAPE, 1},      {SDL_SCANCODE_1, 2},          {SDL_SCANCODE_9, 10},
      {SDL_SCANCODE_0, 11},          {SDL_SCANCODE_BACKSPACE, 14}, {SDL_SCANCODE_TAB, 15},
      {SDL_SCANCODE_Q, 16},          {SDL_SCANCODE_P, 25},         {SDL_SCANCODE_RETURN, 28},
      {SDL_SCANCODE_KP_ENTER, 28},   {SDL_SCANCODE_A, 30},         {SDL_SCANCODE_L, 38},
      {SDL_SCANCODE_Z, 44},          {SDL_SCANCODE_M, 50},         {SDL_SCANCODE_SPACE, 57},
      {SDL_SCANCODE_F1, 59},         {SDL_SCANCODE_F2, 60},        {SDL_SCANCODE_F3, 61},
      {SDL_SCANCODE_F10, 68},        {SDL_SCANCODE_UP, 72},        {SDL_SCANCODE_LEFT, 75},
      {SDL_SCANCODE_RIGHT, 77},      {SDL_SCANCODE_DOWN, 80},      {SDL_SCANCODE_KP_8, 72},
      {SDL_SCANCODE_KP_4, 75},       {SDL_SCANCODE_KP_6, 77},      {SDL_SCANCODE_KP_2, 80},
      {SDL_SCANCODE_LSHIFT, 42},     {SDL_SCANCODE_RSHIFT, 54},    {SDL_SCANCODE_LCTRL, 29},
      {SDL_SCANCODE_LALT, 56},       {SDL_SCANCODE_CAPSLOCK, 58},  {SDL_SCANCODE_HOME, 71},
      {SDL_SCANCODE_PAGEDOWN, 81},   {SDL_SCANCODE_INSERT, 82},    {SDL_SCANCODE_DELETE, 83},
      {SDL_SCANCODE_MINUS, 12},      {SDL_SCANCODE_GRAVE, 41},     {SDL_SCANCODE_SLASH, 53},
      {SDL_SCANCODE_APPLICATION, 0}, {SDL_SCANCODE_UNKNOWN, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(PcScanCode(c.key), c.scan) << SDL_GetScancodeName(c.key);
  // Every letter key has a code, none shared.
  std::array<bool, 256> seen{};
  for (int sc = SDL_SCANCODE_A; sc <= SDL_SCANCODE_Z; ++sc) {
    const std::uint8_t code = PcScanCode(static_cast<SDL_Scancode>(sc));
    ASSERT_NE(code, 0);
    EXPECT_FALSE(seen[code]);
    seen[code] = true;
  }
}

struct CharCase {
  SDL_Scancode key;
  SDL_Keycode sym;
  KeyModifiers mods;
  std::uint8_t character;
  const char* what;
};

TEST(KeyMap, CharactersFollowShiftCapsAndControl) {
  const KeyModifiers none{};
  const KeyModifiers shift{.shift = true};
  const KeyModifiers caps{.capsLock = true};
  const KeyModifiers shiftCaps{.shift = true, .capsLock = true};
  const KeyModifiers ctrl{.ctrl = true};
  const KeyModifiers alt{.alt = true};
  const KeyModifiers num{.numLock = true};
  const CharCase cases[] = {
      {SDL_SCANCODE_A, SDLK_a, none, 'a', "plain letter"},
      {SDL_SCANCODE_A, SDLK_a, shift, 'A', "shifted letter"},
      {SDL_SCANCODE_A, SDLK_a, caps, 'A', "Caps Lock"},
      {SDL_SCANCODE_A, SDLK_a, shiftCaps, 'a', "Shift undoes Caps Lock"},
      {SDL_SCANCODE_Q, SDLK_a, none, 'a', "layout's letter at the q position"},
      {SDL_SCANCODE_C, SDLK_c, ctrl, 3, "Ctrl+C"},
      {SDL_SCANCODE_X, SDLK_x, alt, 0, "Alt+X"},
      {SDL_SCANCODE_1, SDLK_1, none, '1', "digit"},
      {SDL_SCANCODE_1, SDLK_1, shift, '!', "shifted digit"},
      {SDL_SCANCODE_1, SDLK_1, caps, '1', "Caps Lock leaves digits"},
      {SDL_SCANCODE_SLASH, SDLK_SLASH, shift, '?', "shifted punctuation"},
      {SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, none, 27, "Esc"},
      {SDL_SCANCODE_RETURN, SDLK_RETURN, none, 13, "Enter"},
      {SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, none, 13, "keypad Enter"},
      {SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, none, 8, "Backspace"},
      {SDL_SCANCODE_SPACE, SDLK_SPACE, shift, 32, "Space"},
      {SDL_SCANCODE_F1, SDLK_F1, none, 0, "F1"},
      {SDL_SCANCODE_LEFT, SDLK_LEFT, none, 0, "cursor left"},
      {SDL_SCANCODE_KP_7, SDLK_KP_7, num, '7', "keypad digit with Num Lock"},
      {SDL_SCANCODE_KP_7, SDLK_KP_7, none, 0, "keypad Home"},
      {SDL_SCANCODE_KP_MINUS, SDLK_KP_MINUS, none, '-', "keypad minus"},
      {SDL_SCANCODE_SEMICOLON, 0xF6, none, 0x94, "o umlaut of a German layout"},
      {SDL_SCANCODE_SEMICOLON, 0xF6, shift, 0x99, "capital O umlaut"},
  };
  for (const auto& c : cases) EXPECT_EQ(KeyCharacter(c.key, c.sym, c.mods), c.character) << c.what;
}

TEST(KeyMap, TypedTextGivesPcCharacters) {
  EXPECT_EQ(TextCharacter("@"), '@');
  EXPECT_EQ(TextCharacter("\xC3\xA4"), 0x84);   // a umlaut
  EXPECT_EQ(TextCharacter("\xE2\x82\xAC"), 0);  // the euro sign has no PC character
  EXPECT_EQ(TextCharacter(""), 0);
}

TEST(TypeAheadQueue, HoldsFifteenKeysAndLosesTheSixteenth) {
  TypeAheadQueue queue;
  EXPECT_TRUE(queue.empty());
  EXPECT_EQ(queue.last(), nullptr);
  for (std::uint16_t k = 1; k <= 15; ++k) EXPECT_TRUE(queue.push(k));
  EXPECT_FALSE(queue.push(16));
  ASSERT_NE(queue.last(), nullptr);
  EXPECT_EQ(*queue.last(), 15);
  for (std::uint16_t k = 1; k <= 15; ++k) EXPECT_EQ(queue.pop(), k);
  EXPECT_TRUE(queue.empty());
  // Wrapping round the ring keeps the order.
  for (std::uint16_t k = 100; k < 110; ++k) queue.push(k);
  EXPECT_EQ(queue.pop(), 100);
  queue.clear();
  EXPECT_TRUE(queue.empty());
}

}  // namespace
}  // namespace gubbos::platform::sdl
