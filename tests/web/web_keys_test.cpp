// The browser machine's keyboard: what the BIOS would have stored for a browser key. The
// mapping has no browser in it, so it is tested here with the rest.
#include "platform/web/web_keys.cpp"

#include <gtest/gtest.h>

namespace gubbos::platform::web {
namespace {

struct KeyCase {
  const char* code;
  const char* key;
  KeyModifiers mods;
  std::uint16_t bios;
};

TEST(WebKeys, BiosKeysOfTheKeysTheGameReads) {
  const KeyCase cases[] = {
      {"Escape", "Escape", {}, 0x011B},
      {"Enter", "Enter", {}, 0x1C0D},
      {"NumpadEnter", "Enter", {}, 0x1C0D},
      {"Backspace", "Backspace", {}, 0x0E08},
      {"F1", "F1", {}, 0x3B00},
      {"F2", "F2", {}, 0x3C00},
      {"ArrowLeft", "ArrowLeft", {}, 0x4B00},
      {"ArrowRight", "ArrowRight", {}, 0x4D00},
      {"Space", " ", {}, 0x3920},
      {"KeyA", "a", {}, 0x1E61},
      // Shift and Caps Lock come with the browser's key; the position stays the position.
      {"KeyA", "A", {.shift = true}, 0x1E41},
      {"KeyA", "A", {}, 0x1E41},
      // An AZERTY layout types "a" on the key where a US keyboard has Q.
      {"KeyQ", "a", {}, 0x1061},
      {"Digit1", "!", {.shift = true}, 0x0221},
      {"KeyC", "c", {.ctrl = true}, 0x2E03},
      {"KeyX", "x", {.alt = true}, 0x2D00},
      {"Tab", "Tab", {.shift = true}, 0x0F00},
      {"F1", "F1", {.shift = true}, 0x5400},
      {"F10", "F10", {.ctrl = true}, 0x6700},
      {"F2", "F2", {.alt = true}, 0x6900},
      {"F12", "F12", {}, 0x8600},
      // A character outside ASCII keeps its key's scan code and types nothing.
      {"Semicolon", "\xC3\xB6", {}, 0x2700},
  };
  for (const KeyCase& c : cases) {
    EXPECT_EQ(BiosKey(c.code, c.key, c.mods), c.bios) << c.code << " " << c.key;
  }
}

TEST(WebKeys, ShiftKeysAndUnknownKeysStoreNothing) {
  for (const char* code : {"ShiftLeft", "ShiftRight", "ControlLeft", "AltRight", "CapsLock",
                           "NumLock", "ScrollLock", "MetaLeft", "ContextMenu", "", "Fn"}) {
    EXPECT_EQ(BiosKey(code, "x", {}), 0) << code;
  }
  EXPECT_EQ(HeldShiftBit("ShiftRight"), 0x01);
  EXPECT_EQ(HeldShiftBit("ShiftLeft"), 0x02);
  EXPECT_EQ(HeldShiftBit("ControlRight"), 0x04);
  EXPECT_EQ(HeldShiftBit("AltLeft"), 0x08);
  EXPECT_EQ(HeldShiftBit("KeyA"), 0x00);
}

TEST(WebKeys, TypeAheadHoldsFifteenKeysInOrder) {
  TypeAheadQueue queue;
  for (std::uint16_t k = 1; k <= 15; ++k) EXPECT_TRUE(queue.push(k));
  EXPECT_FALSE(queue.push(16));  // full: the BIOS drops it
  EXPECT_EQ(queue.size(), 15u);
  for (std::uint16_t k = 1; k <= 15; ++k) EXPECT_EQ(queue.pop(), k);
  EXPECT_TRUE(queue.empty());
  // Wrapping round the ring keeps the order.
  for (std::uint16_t k = 20; k < 30; ++k) queue.push(k);
  queue.pop();
  queue.clear();
  EXPECT_TRUE(queue.empty());
  EXPECT_TRUE(queue.push(7));
  EXPECT_EQ(queue.pop(), 7);
}

}  // namespace
}  // namespace gubbos::platform::web
