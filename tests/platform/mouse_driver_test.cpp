#include "platform/common/mouse_driver.h"

#include <gtest/gtest.h>

namespace gubbos::platform {
namespace {

TEST(MouseDriver, ResetCentresHidesAndOpensTheFullRange) {
  MouseDriver mouse;
  mouse.setRangeX(100, 200);
  mouse.show();
  mouse.reset();
  EXPECT_EQ(mouse.x(), 320);
  EXPECT_EQ(mouse.y(), 100);
  EXPECT_FALSE(mouse.visible());
  mouse.moveTo(639, 199);
  EXPECT_EQ(mouse.x(), 639);
  EXPECT_EQ(mouse.y(), 199);
}

TEST(MouseDriver, ShowCounterLikeTheDriver) {
  MouseDriver mouse;
  mouse.show();
  EXPECT_TRUE(mouse.visible());
  mouse.show();  // never above shown
  mouse.hide();
  EXPECT_FALSE(mouse.visible());
  mouse.hide();
  mouse.show();  // two hides need two shows
  EXPECT_FALSE(mouse.visible());
  mouse.show();
  EXPECT_TRUE(mouse.visible());
}

TEST(MouseDriver, RangesClampInEitherOrder) {
  MouseDriver mouse;
  mouse.moveTo(600, 190);
  mouse.setRangeX(400, 100);
  mouse.setRangeY(10, 50);
  EXPECT_EQ(mouse.x(), 400);
  EXPECT_EQ(mouse.y(), 50);
  mouse.moveTo(-5, 0);
  EXPECT_EQ(mouse.x(), 100);
  EXPECT_EQ(mouse.y(), 10);
}

TEST(MouseDriver, CursorCombinesScreenAndCursorMasksAtTheHotSpot) {
  MouseDriver mouse;
  std::array<std::uint16_t, 32> masks{};
  masks.fill(0xFFFF);  // screen mask: keep everything
  for (int i = 16; i < 32; ++i) masks[i] = 0;
  masks[0] = 0x3FFF;       // row 0: two leftmost pixels cleared
  masks[16 + 1] = 0x8000;  // row 1: leftmost pixel flipped
  masks[2] = 0x7FFF;
  masks[16 + 2] = 0x8000;  // row 2: leftmost pixel set to FFh
  mouse.setGraphicsCursor(1, 0, masks);
  mouse.moveTo(2 * 100, 50);  // screen column 100

  std::array<std::uint8_t, kScreenBytes> frame;
  frame.fill(0x5A);
  mouse.drawCursor(frame);
  auto at = [&](int x, int y) { return frame[y * kScreenWidth + x]; };
  EXPECT_EQ(at(99, 50), 0x00);
  EXPECT_EQ(at(100, 50), 0x00);
  EXPECT_EQ(at(101, 50), 0x5A);
  EXPECT_EQ(at(99, 51), 0x5A ^ 0xFF);
  EXPECT_EQ(at(100, 51), 0x5A);
  EXPECT_EQ(at(99, 52), 0xFF);
  EXPECT_EQ(at(98, 50), 0x5A);
}

TEST(MouseDriver, CursorIsClippedAtTheScreenEdges) {
  MouseDriver mouse;
  std::array<std::uint16_t, 32> masks{};  // clears the whole 16 x 16 square
  mouse.setGraphicsCursor(8, 8, masks);
  std::array<std::uint8_t, kScreenBytes> frame;
  struct Case {
    int x, y, visiblePixels;
  };
  // Top left: the hot spot's 8 x 8 quarter shows; bottom right: columns 311-319, rows 191-199.
  for (const Case& c : {Case{0, 0, 8 * 8}, Case{639, 199, 9 * 9}}) {
    frame.fill(7);
    mouse.moveTo(c.x, c.y);
    mouse.drawCursor(frame);
    int cleared = 0;
    for (auto p : frame) cleared += p == 0;
    EXPECT_EQ(cleared, c.visiblePixels) << c.x << "," << c.y;
  }
}

}  // namespace
}  // namespace gubbos::platform
