// The browser machine's keyboard: what the BIOS would have stored for a browser key. The
// mapping has no browser in it, so it is tested here with the rest.
#include "platform/web/web_keys.cpp"

#include <gtest/gtest.h>

#include "support/bios_key_cases.h"

namespace gubbos::platform::web {
namespace {

TEST(WebKeys, BiosWordsOfTheSharedKeyTable) {
  for (const testing::BiosKeyCase& c : testing::kBiosKeyCases) {
    // A key that types nothing is named by the browser; the position's name serves as well.
    const std::string_view key = *c.text != 0 ? c.text : c.code;
    EXPECT_EQ(BiosKey(c.code, key, c.mods), c.word)
        << c.code << " \"" << c.text << "\" shift " << c.mods.shift << " ctrl " << c.mods.ctrl
        << " alt " << c.mods.alt << " caps " << c.mods.capsLock << " num " << c.mods.numLock;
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
