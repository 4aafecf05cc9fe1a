/*
 * Tests the 640 x 150 pixel world: copying blocks in and out across its edges, leaving out colour
 * 0, drawing behind the foreground colours, and showing a scrolled part on the screen. Pixels and
 * block bytes get values computed from their position, so a wrong offset or stride shows up as a
 * wrong colour. The fixture allocates the rows before a test touches a pixel. A separate test
 * covers the sampling of one world row for the mini-map.
 */
#include "graphics/world.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "platform/headless/headless_machine.h"

namespace gubbos::graphics {
namespace {

class WorldTest : public ::testing::Test {
 protected:
  WorldTest() { world.AllocateRows(); }

  // Every world pixel gets a colour from its position, never 0 and never in 224..239.
  void FillPattern() {
    for (int y = 0; y < kWorldHeight; ++y)
      for (int x = 0; x < kWorldWidth; ++x) world.At(x, y) = Pattern(x, y);
  }
  // Gives 1 to 200; (10, 2) gives 1 + 16 = 17. The factor 3 makes neighbouring rows differ, so a
  // copy that is one row off is noticed.
  static std::uint8_t Pattern(int x, int y) {
    return static_cast<std::uint8_t>(1 + (x + 3 * y) % 200);
  }

  // A w x h block whose byte j*w+i is 1 + (j*w+i) % 250: never 0.
  static std::vector<std::uint8_t> Block(int w, int h) {
    std::vector<std::uint8_t> block(static_cast<std::size_t>(w * h));
    for (std::size_t k = 0; k < block.size(); ++k)
      block[k] = static_cast<std::uint8_t>(1 + k % 250);
    return block;
  }

  platform::HeadlessMachine machine;
  Display display{machine};
  World world{display};
};

TEST_F(WorldTest, RowsAreSeparateBlocksAllocatedAndFreed) {
  for (const auto& row : world.WorldRows) ASSERT_NE(row, nullptr);
  world.FreeRows();
  for (const auto& row : world.WorldRows) EXPECT_EQ(row, nullptr);
}

// Left edge: columns 5-18 of the block land in world columns 0-13, read at stride 19.
TEST_F(WorldTest, PutAcrossLeftEdgeUsesStrideOfFullWidth) {
  const auto block = Block(19, 19);
  world.PutWorldBlock(block, -5, 20, 19, 19, false);
  for (int j = 0; j < 19; ++j) {
    // World column x takes byte x + 5 of the block's row, and the next row starts 19 bytes later,
    // not 14. A stride of the visible width would skew the picture.
    for (int x = 0; x < 14; ++x)
      EXPECT_EQ(world.At(x, 20 + j), block[static_cast<std::size_t>(j * 19 + x + 5)]);
    // Column 14 would need block column 19, one past its end. Fresh rows hold 0, so any write
    // there is seen.
    EXPECT_EQ(world.At(14, 20 + j), 0);
  }
  // The block covers rows 20 to 38, so the rows just above and below must stay empty.
  EXPECT_EQ(world.At(0, 19), 0);
  EXPECT_EQ(world.At(0, 39), 0);
}

TEST_F(WorldTest, PutAcrossBottomHandlesOnlyRowsInside) {
  const auto block = Block(19, 19);
  world.PutWorldBlock(block, 100, 140, 19, 19, false);
  // Only rows 140 to 149 exist, so ten of the block's 19 rows arrive.
  for (int j = 0; j < 10; ++j)
    for (int i = 0; i < 19; ++i)
      EXPECT_EQ(world.At(100 + i, 140 + j), block[static_cast<std::size_t>(j * 19 + i)]);
}

// x = 621, w = 19 ends exactly at column 639 and is wholly inside.
TEST_F(WorldTest, BlockEndingAtLastColumnIsCopiedWhole) {
  const auto block = Block(19, 19);
  world.PutWorldBlock(block, 621, 0, 19, 19, false);
  std::vector<std::uint8_t> back(block.size(), 0);
  world.GetWorldBlock(back, 621, 0, 19, 19);
  EXPECT_EQ(back, block);
}

TEST_F(WorldTest, GetOutsideBytesKeepTheirContents) {
  FillPattern();
  struct Case {
    std::int16_t x, y;
  };
  // Crosses the left, right, top and bottom edges and a corner, then lies wholly outside.
  for (const Case c : {Case{-5, 10}, Case{630, 10}, Case{100, -7}, Case{100, 140}, Case{-10, -10},
                       Case{700, 10}}) {
    // Starts at 0, a value Pattern never gives, so a 0 afterwards proves that the byte was not
    // written. At x = 630, columns 0 to 9 are filled and 10 to 18 stay 0.
    std::vector<std::uint8_t> buffer(19 * 19, 0);
    world.GetWorldBlock(buffer, c.x, c.y, 19, 19);
    for (int j = 0; j < 19; ++j) {
      for (int i = 0; i < 19; ++i) {
        const int wx = c.x + i, wy = c.y + j;
        const bool inside = wx >= 0 && wx < kWorldWidth && wy >= 0 && wy < kWorldHeight;
        EXPECT_EQ(buffer[static_cast<std::size_t>(j * 19 + i)], inside ? Pattern(wx, wy) : 0)
            << "block at " << c.x << "," << c.y << " pixel " << i << "," << j;
      }
    }
  }
}

TEST_F(WorldTest, SkipZeroDecidesWhetherColourZeroIsWritten) {
  FillPattern();
  std::vector<std::uint8_t> block(4 * 2, 0);
  // The only byte that is not 0. With x = -1 it lands in world column 0, the first one inside.
  block[1] = 77;
  for (const std::int16_t x : {10, -1}) {  // inside and across the edge
    // The previous round wrote zeros, so the pattern has to be restored.
    FillPattern();
    world.PutWorldBlock(block, x, 5, 4, 2, true);
    EXPECT_EQ(world.At(x + 1, 5), 77);
    EXPECT_EQ(world.At(x + 2, 5), Pattern(x + 2, 5));
    EXPECT_EQ(world.At(x + 2, 6), Pattern(x + 2, 6));
    world.PutWorldBlock(block, x, 5, 4, 2, false);
    EXPECT_EQ(world.At(x + 2, 5), 0);
    EXPECT_EQ(world.At(x + 2, 6), 0);
  }
}

// A source pixel of colour 5 over each world colour, inside the world and across its edge.
TEST_F(WorldTest, BehindNeverCoversForegroundBand) {
  struct Case {
    std::uint8_t world;
    std::uint8_t expected;
  };
  // Tests both ends of the band 224 to 239 that wins over the source: 223 and 240 just outside are
  // covered, 224 and 239 are kept.
  const Case cases[] = {{0, 5}, {223, 5}, {224, 224}, {230, 230}, {239, 239}, {240, 5}, {255, 5}};
  const std::uint8_t source[] = {5, 0};
  // At -1 the left pixel of the two is cut off and at 639 the right one, so both clipped paths
  // meet the same colour rule.
  for (const std::int16_t x : {std::int16_t{300}, std::int16_t{-1}, std::int16_t{639}}) {
    for (const Case c : cases) {
      const int wx = x < 0 ? 0 : x;  // the block's pixel 0 or 1 that is inside
      const int sourceIndex = x < 0 ? 1 : 0;
      world.At(wx, 149) = c.world;
      std::uint8_t block[2] = {0, 0};
      block[sourceIndex] = source[0];
      world.PutWorldBlockBehind(block, x, 149, 2, 1);
      EXPECT_EQ(world.At(wx, 149), c.expected) << "x " << x << " world colour " << int{c.world};
    }
  }
}

TEST_F(WorldTest, BehindSkipsSourceZero) {
  FillPattern();
  // The zeros sit in column 0 of both rows, so column 50 keeps the world and column 51 is drawn.
  const std::uint8_t block[] = {0, 9, 0, 9};
  world.PutWorldBlockBehind(block, 50, 50, 2, 2);
  EXPECT_EQ(world.At(50, 50), Pattern(50, 50));
  EXPECT_EQ(world.At(51, 50), 9);
  EXPECT_EQ(world.At(50, 51), Pattern(50, 51));
  EXPECT_EQ(world.At(51, 51), 9);
}

// A width or height of zero or less means no pixels, in the world and in the buffer alike, with no
// special care needed by the caller.
TEST_F(WorldTest, EmptyBlocksTouchNothing) {
  FillPattern();
  std::vector<std::uint8_t> buffer(16, 42);
  for (const auto& [w, h] :
       {std::pair{0, 4}, std::pair{4, 0}, std::pair{-3, 4}, std::pair{4, -1}}) {
    world.PutWorldBlock(buffer, 10, 10, static_cast<std::int16_t>(w), static_cast<std::int16_t>(h),
                        false);
    world.PutWorldBlockBehind(buffer, 10, 10, static_cast<std::int16_t>(w),
                              static_cast<std::int16_t>(h));
    world.GetWorldBlock(buffer, 10, 10, static_cast<std::int16_t>(w), static_cast<std::int16_t>(h));
  }
  EXPECT_EQ(world.At(10, 10), Pattern(10, 10));
  EXPECT_EQ(buffer, std::vector<std::uint8_t>(16, 42));
}

// Removing a drawn sprite by putting back what was saved restores the world exactly, also
// across the edges.
TEST_F(WorldTest, SaveDrawRestoreLeavesWorldUnchanged) {
  FillPattern();
  const auto sprite = Block(49, 39);
  for (const auto& [x, y] : {std::pair{100, 50}, std::pair{-20, -10}, std::pair{610, 130}}) {
    std::vector<std::uint8_t> saved(49 * 39, 0);
    // Saving must come before drawing. Bytes outside the world stay 0 in the buffer, and putting
    // it back at the same position clips those same bytes again.
    world.GetWorldBlock(saved, static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), 49, 39);
    world.PutWorldBlock(sprite, static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), 49, 39,
                        true);
    // Restores with colour 0 written, since a saved 0 is a real world pixel that the sprite may
    // have covered.
    world.PutWorldBlock(saved, static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), 49, 39,
                        false);
  }
  for (int y = 0; y < kWorldHeight; ++y)
    for (int x = 0; x < kWorldWidth; ++x) ASSERT_EQ(world.At(x, y), Pattern(x, y)) << x << "," << y;
}

TEST_F(WorldTest, CopyViewShowsScrolledColumns) {
  FillPattern();
  // 320 is the furthest scroll that fits: screen column 319 then shows world column 639.
  for (const std::int16_t scrollX : {0, 1, 320}) {
    world.CopyViewToScreen(scrollX);
    const auto screen = machine.screen();
    for (int y = 0; y < kWorldHeight; ++y)
      for (int x = 0; x < 320; ++x)
        ASSERT_EQ(screen[static_cast<std::size_t>(y * 320 + x)], Pattern(scrollX + x, y))
            << scrollX;
  }
  EXPECT_EQ(machine.screen()[150 * 320], 0);  // the panel rows are not touched
}

TEST(MiniMap, SamplesEveryTenthPixel) {
  std::array<std::uint8_t, 640> row;
  // The bytes wrap at 256, so row[300] holds 44. The expected value 10 * i is cut to a byte in the
  // same way.
  std::iota(row.begin(), row.end(), std::uint8_t{0});
  std::array<std::uint8_t, 66> out{};
  // A guard just after the 64 samples, 640 / 10, which shows a write too far.
  out[64] = 99;
  SampleMiniMapRow(row.data(), out.data());
  for (int i = 0; i < 64; ++i)
    EXPECT_EQ(out[static_cast<std::size_t>(i)], static_cast<std::uint8_t>(10 * i));
  EXPECT_EQ(out[64], 99);
}

}  // namespace
}  // namespace gubbos::graphics
