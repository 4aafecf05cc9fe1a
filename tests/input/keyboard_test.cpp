/*
 * Checks how Keyboard turns the machine's key words and shift bits into its public fields. Each
 * test scripts a FakeMachine, calls one or two Keyboard methods, then compares the fields and the
 * fake's call counts. Because the fake throws when an empty queue is read, a wait that would hang
 * a real machine becomes a test failure.
 */
#include "input/keyboard.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "input/fake_machine.h"

namespace gubbos::input {
namespace {

using testing::FakeMachine;

// machine must be declared before keyboard: members are built in declaration order, and keyboard
// is constructed from machine.
struct KeyboardTest : ::testing::Test {
  FakeMachine machine;
  Keyboard keyboard{machine};
  // Packs a key the way readKey returns it, scan code in the high byte: Key(1, 27) is 0x011B. The
  // shift promotes to int, hence the cast back.
  static std::uint16_t Key(std::uint8_t scan, std::uint8_t ascii) {
    return static_cast<std::uint16_t>(scan << 8 | ascii);
  }
};

TEST_F(KeyboardTest, InitGivesScanZeroAndBlank) {
  // Both fields get values other than the expected ones, so the test fails if InitKeyboard leaves
  // either untouched.
  keyboard.KeyScan = 59;
  keyboard.KeyAscii = 0;
  keyboard.InitKeyboard();
  EXPECT_EQ(keyboard.KeyScan, 0);
  EXPECT_EQ(keyboard.KeyAscii, ' ');
}

TEST_F(KeyboardTest, WaitKeySplitsCharacterAndScanCode) {
  struct Case {
    std::uint8_t scan, ascii;
  };
  const Case cases[] = {{59, 0}, {1, 27}, {28, 13}, {30, 'A'}, {14, 8}, {0xFF, 0xFF}};
  // The whole list is queued before the first read, so the loop below also proves that keys come
  // out in the order typed, one per WaitKey.
  for (const Case& c : cases) machine.keys.push_back(Key(c.scan, c.ascii));
  for (const Case& c : cases) {
    keyboard.WaitKey();
    EXPECT_EQ(keyboard.KeyScan, c.scan);
    EXPECT_EQ(keyboard.KeyAscii, c.ascii);
  }
  EXPECT_TRUE(machine.keys.empty());
}

TEST_F(KeyboardTest, WaitKeyReadsTheShiftStateOfThatMoment) {
  machine.keys.push_back(Key(30, 'A'));
  // No ReadShiftFlags call follows, so CapsLockOn can only become true if WaitKey refreshes the
  // flags itself.
  machine.shiftBits = 0x40;
  keyboard.WaitKey();
  EXPECT_EQ(keyboard.KeyAscii, 0x41);
  EXPECT_TRUE(keyboard.CapsLockOn);
}

TEST_F(KeyboardTest, ShiftFlagsFollowTheirBits) {
  struct Case {
    std::uint8_t bits;
    // RightShift, LeftShift, Ctrl, Alt, ScrollLock, NumLock, CapsLock, Insert
    std::array<bool, 8> flags;
  };
  const Case cases[] = {
      {0x00, {0, 0, 0, 0, 0, 0, 0, 0}}, {0x01, {1, 0, 0, 0, 0, 0, 0, 0}},
      {0x02, {0, 1, 0, 0, 0, 0, 0, 0}}, {0x03, {1, 1, 0, 0, 0, 0, 0, 0}},
      {0x04, {0, 0, 1, 0, 0, 0, 0, 0}}, {0x08, {0, 0, 0, 1, 0, 0, 0, 0}},
      {0x10, {0, 0, 0, 0, 1, 0, 0, 0}}, {0x20, {0, 0, 0, 0, 0, 1, 0, 0}},
      {0x40, {0, 0, 0, 0, 0, 0, 1, 0}}, {0x80, {0, 0, 0, 0, 0, 0, 0, 1}},
      {0x07, {1, 1, 1, 0, 0, 0, 0, 0}}, {0xFF, {1, 1, 1, 1, 1, 1, 1, 1}},
      {0x00, {0, 0, 0, 0, 0, 0, 0, 0}},  // everything set before is cleared
  };
  for (const Case& c : cases) {
    machine.shiftBits = c.bits;
    keyboard.ReadShiftFlags();
    // The order here must match the flags column, bit 0 first. For example, 0x07 sets the first
    // three entries: right shift, left shift and Ctrl.
    const std::array<bool, 8> got{keyboard.RightShift, keyboard.LeftShift,    keyboard.CtrlDown,
                                  keyboard.AltDown,    keyboard.ScrollLockOn, keyboard.NumLockOn,
                                  keyboard.CapsLockOn, keyboard.InsertOn};
    EXPECT_EQ(got, c.flags) << "bits " << int(c.bits);
  }
}

TEST_F(KeyboardTest, KeyWaitingRemovesNothing) {
  EXPECT_FALSE(keyboard.KeyWaiting());
  machine.keys.push_back(Key(1, 27));
  EXPECT_TRUE(keyboard.KeyWaiting());
  EXPECT_TRUE(keyboard.KeyWaiting());
  EXPECT_EQ(machine.keys.size(), 1u);
}

TEST_F(KeyboardTest, FlushNeverWaitsAndDropsEverything) {
  struct Case {
    int queued;
    bool keyDuringFlush;
  };
  const Case cases[] = {{0, false}, {3, false}, {0, true}, {2, true}};
  for (const Case& c : cases) {
    // A new pair per case starts the counters at zero, so flushes must be exactly 1 each time.
    FakeMachine m;
    Keyboard k{m};
    for (int i = 0; i < c.queued; ++i) m.keys.push_back(Key(30, 'a'));
    if (c.keyDuringFlush) m.duringFlush = [&m] { m.keys.push_back(Key(1, 27)); };
    k.KeyScan = 77;
    // The fake throws where a real machine would block.
    EXPECT_NO_THROW(k.FlushKeyboard()) << c.queued << " " << c.keyDuringFlush;
    EXPECT_TRUE(m.keys.empty());
    EXPECT_EQ(m.flushes, 1);
    // Keys queued beforehand go through flushKeys without a read. Only the one that arrives during
    // the flush needs readKey: {2, true} clears two keys, then reads one.
    EXPECT_EQ(m.readKeyCalls, c.keyDuringFlush ? 1 : 0);
    EXPECT_EQ(k.KeyScan, 77);  // the dropped key is not taken as the last key
  }
}

}  // namespace
}  // namespace gubbos::input
