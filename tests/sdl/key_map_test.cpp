/*
 * Checks how SDL's keys turn into what a PC program reads. One table test covers a key's place on
 * the keyboard, a scan code plus a flag; two more cover the character, taken either from the
 * layout with Shift and Caps Lock or from typed UTF-8 text. The last test fills, drains and clears
 * the queue that holds keys until they are read. No state is shared between the tests, so their
 * order does not matter.
 */
#include "platform/sdl/key_map.h"

#include <gtest/gtest.h>

namespace gubbos::platform::sdl {
namespace {

// One SDL key and the PC position expected for it; an empty position means the key has no PC code.
struct PositionCase {
  SDL_Scancode key;
  KeyPosition position;
};

TEST(KeyMap, PositionsFollowThePcKeys) {
  // Keys that share a scan code are told apart by the flag: the Up arrow is 0x48 with it and
  // keypad 8 is 0x48 without it, and the two Enter keys share 0x1C in the same way.
  const PositionCase cases[] = {
      {SDL_SCANCODE_ESCAPE, {0x01}},
      {SDL_SCANCODE_1, {0x02}},
      {SDL_SCANCODE_0, {0x0B}},
      {SDL_SCANCODE_BACKSPACE, {0x0E}},
      {SDL_SCANCODE_Q, {0x10}},
      {SDL_SCANCODE_RETURN, {0x1C}},
      {SDL_SCANCODE_KP_ENTER, {0x1C, true}},
      {SDL_SCANCODE_A, {0x1E}},
      {SDL_SCANCODE_Z, {0x2C}},
      {SDL_SCANCODE_SPACE, {0x39}},
      {SDL_SCANCODE_F1, {0x3B}},
      {SDL_SCANCODE_F10, {0x44}},
      {SDL_SCANCODE_F11, {0x57}},
      {SDL_SCANCODE_F12, {0x58}},
      {SDL_SCANCODE_UP, {0x48, true}},
      {SDL_SCANCODE_KP_8, {0x48}},
      {SDL_SCANCODE_LEFT, {0x4B, true}},
      {SDL_SCANCODE_KP_4, {0x4B}},
      {SDL_SCANCODE_LSHIFT, {0x2A}},
      {SDL_SCANCODE_RSHIFT, {0x36}},
      {SDL_SCANCODE_LCTRL, {0x1D}},
      {SDL_SCANCODE_RCTRL, {0x1D, true}},
      {SDL_SCANCODE_RALT, {0x38, true}},
      {SDL_SCANCODE_KP_DIVIDE, {0x35, true}},
      {SDL_SCANCODE_NONUSHASH, {0x2B}},
      {SDL_SCANCODE_NONUSBACKSLASH, {0x56}},
      {SDL_SCANCODE_APPLICATION, {}},
      {SDL_SCANCODE_UNKNOWN, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(PcKey(c.key), c.position) << SDL_GetScancodeName(c.key);
  // Every letter key has a code, none shared.
  std::array<bool, 256> seen{};
  // SDL numbers the letter keys A to Z consecutively, so this loop reaches all 26 of them.
  for (int sc = SDL_SCANCODE_A; sc <= SDL_SCANCODE_Z; ++sc) {
    const std::uint8_t code = PcKey(static_cast<SDL_Scancode>(sc)).scan;
    ASSERT_NE(code, 0);
    EXPECT_FALSE(seen[code]);
    seen[code] = true;
  }
}

// A keycode with its Shift and Caps Lock state, and the PC character expected; 0 means that the
// key gives none.
struct CharCase {
  SDL_Keycode sym;
  bool shift, capsLock;
  std::uint8_t character;
  const char* what;
};

TEST(KeyMap, LayoutCharactersFollowShiftAndCapsLock) {
  // SDL keycodes of character keys are Unicode code points, while the results are in the PC's code
  // page 437: o umlaut is 0xF6 going in and 0x94 coming out.
  const CharCase cases[] = {
      {SDLK_a, false, false, 'a', "plain letter"},
      {SDLK_a, true, false, 'A', "shifted letter"},
      {SDLK_a, false, true, 'A', "Caps Lock"},
      {SDLK_a, true, true, 'a', "Shift undoes Caps Lock"},
      {SDLK_1, true, false, '!', "shifted digit"},
      {SDLK_1, false, true, '1', "Caps Lock leaves digits"},
      {SDLK_SLASH, true, false, '?', "shifted punctuation"},
      {0xF6, false, false, 0x94, "o umlaut of a German layout"},
      {0xF6, true, false, 0x99, "capital O umlaut"},
      {0x20AC, false, false, 0, "the euro sign has no PC character"},
      {SDLK_F1, false, false, 0, "F1 types nothing"},
      {SDLK_KP_7, false, false, 0, "the keypad's characters are the BIOS's"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(LayoutCharacter(c.sym, c.shift, c.capsLock), c.character) << c.what;
}

// The text arrives as UTF-8, so one character may take several bytes: C3 A4 decodes to U+00E4,
// which is 0x84 in the PC's set. Text that is empty, too long or without a PC equivalent gives 0.
TEST(KeyMap, TypedTextGivesPcCharacters) {
  EXPECT_EQ(PcCharacter("@"), '@');
  EXPECT_EQ(PcCharacter("\xC3\xA4"), 0x84);   // a umlaut
  EXPECT_EQ(PcCharacter("\xC2\xA3"), 0x9C);   // pound sign
  EXPECT_EQ(PcCharacter("\xE2\x82\xAC"), 0);  // the euro sign has no PC character
  EXPECT_EQ(PcCharacter("ab"), 0);            // two characters are not one key's
  EXPECT_EQ(PcCharacter(""), 0);
}

TEST(TypeAheadQueue, HoldsFifteenKeysAndLosesTheSixteenth) {
  TypeAheadQueue queue;
  EXPECT_TRUE(queue.empty());
  EXPECT_EQ(queue.last(), nullptr);
  for (std::uint16_t k = 1; k <= 15; ++k) EXPECT_TRUE(queue.push(k));
  EXPECT_FALSE(queue.push(16));
  ASSERT_NE(queue.last(), nullptr);
  // The refused sixteenth key must leave the queue as it was, so the newest key is still 15.
  EXPECT_EQ(*queue.last(), 15);
  for (std::uint16_t k = 1; k <= 15; ++k) EXPECT_EQ(queue.pop(), k);
  EXPECT_TRUE(queue.empty());
  // Wrapping round the ring keeps the order.
  for (std::uint16_t k = 100; k < 110; ++k) queue.push(k);
  EXPECT_EQ(queue.pop(), 100);
  // Nine of the ten keys are still queued here, so clear has something to drop.
  queue.clear();
  EXPECT_TRUE(queue.empty());
}

}  // namespace
}  // namespace gubbos::platform::sdl
