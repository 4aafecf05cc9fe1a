/*
 * These tests place gubbo records straight into an empty world, paint ground of a chosen height
 * under them, and run UpdateGubbos one step at a time, reading back position, job, step and the in
 * and out counters. The fixture's world, records and random state are shared by all cases of a
 * test, so loops that change the terrain clear it first. A gubbo stands with its feet 19 rows
 * below Y, so ground at row 100 means Y = 81. Its centre column is X + 9. The finale tests go
 * through SetUpTable instead of placing the records by hand.
 */
#include "gameplay/gubbos.h"

#include <gtest/gtest.h>

#include "gameplay/play_fixture.h"

namespace gubbos::gameplay {
namespace {

using GubboTest = testing::PlayFixture;

// Colours 1 to 223 are solid, while 0 and 224 to 255 can be passed. Beyond the left and right
// edges the world is solid, and below row 149 it is open.
TEST_F(GubboTest, TerrainIsReadFromColoursAndEdges) {
  struct Case {
    std::uint8_t colour;
    bool passable;
  };
  for (const Case c : {Case{0, true}, Case{1, false}, Case{6, false}, Case{223, false},
                       Case{224, true}, Case{239, true}, Case{240, true}, Case{255, true}}) {
    // At takes the column first and IsPassable takes the row first, so both calls address column
    // 300 in row 70.
    program.world.At(300, 70) = c.colour;
    EXPECT_EQ(gubbos.IsPassable(70, 300), c.passable) << int(c.colour);
  }
  // With every pixel solid, an open answer can only come from the row being past 149. Row 168 is
  // open even at column -5, so the row rule goes before the column rule.
  Fill(0, 0, 639, 149, 1);
  EXPECT_TRUE(gubbos.IsPassable(150, 300));
  EXPECT_TRUE(gubbos.IsPassable(168, -5));
  // With every pixel empty, a blocked answer can only come from the column lying outside 0 to 639.
  Fill(0, 0, 639, 149, 0);
  EXPECT_FALSE(gubbos.IsPassable(70, -1));
  EXPECT_FALSE(gubbos.IsPassable(70, 640));
  EXPECT_TRUE(gubbos.IsPassable(70, 0));
  EXPECT_TRUE(gubbos.IsPassable(70, 639));
}

TEST_F(GubboTest, FramesFollowJobAndStep) {
  struct Case {
    std::uint8_t job, step;
    int frame;
  };
  // A frame of -1 marks a job and step pair that has no picture: a step past the end of its cycle,
  // step 0 of Dying and Land, or an unknown job. Fall gives 3 whatever the step, and Land shows 16
  // from step 5 to step 8 and 15 around that.
  const Case cases[] = {
      {Fall, 0, 3},       {Fall, 200, 3},      {DropIn, 7, 3},      {WalkRight, 0, 0},
      {WalkRight, 1, 1},  {WalkRight, 2, 0},   {WalkRight, 3, 2},   {WalkRight, 4, -1},
      {WalkLeft, 0, 6},   {WalkLeft, 1, 4},    {WalkLeft, 2, 6},    {WalkLeft, 3, 5},
      {BuildRight, 0, 9}, {BuildRight, 1, 10}, {BuildRight, 2, -1}, {BuildLeft, 0, 11},
      {BuildLeft, 1, 11}, {BuildLeft, 2, -1},  {Dying, 0, -1},      {Dying, 1, 7},
      {Dying, 2, 8},      {Land, 0, -1},       {Land, 1, 15},       {Land, 4, 15},
      {Land, 5, 16},      {Land, 8, 16},       {Land, 9, 15},       {Land, 250, 15},
      {Fire, 0, 13},      {Fire, 1, 14},       {Fire, 2, -1},       {7, 0, -1},
      {9, 1, -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GubboFrame(c.job, c.step), c.frame) << int(c.job) << "/" << int(c.step);
  }
}

TEST_F(GubboTest, WalkersKeepTheirRowOnFlatGround) {
  Fill(0, 100, 639, 149, 1);
  Gubbo& right = Put(1, 100, 81, WalkRight);
  Gubbo& left = Put(2, 400, 81, WalkLeft);
  // Nine updates take the four-step walking cycle round twice and into a third turn, so the wrap
  // from step 3 to 0 is covered. After update 9 the right walker is at 118 with step 1.
  for (int i = 1; i <= 9; ++i) {
    gubbos.UpdateGubbos();
    EXPECT_EQ(right.X, 100 + 2 * i);
    EXPECT_EQ(left.X, 400 - 2 * i);
    for (const Gubbo* g : {&right, &left}) {
      EXPECT_EQ(g->Y, 81);
      EXPECT_EQ(g->Step, i % 4);
    }
    EXPECT_EQ(right.Job, WalkRight);
    EXPECT_EQ(left.Job, WalkLeft);
  }
  EXPECT_EQ(play.OutCount, 2);
}

// The ground under a walker changes height at column 300, where its centre arrives in this
// step. rise > 0 is a step up, < 0 a step down.
struct TerrainCase {
  // A rise of 15 is climbed at once and gives Y = 81 - 15 = 66, while 16 is a wall. Downwards 5
  // rows are followed, and from 6 the walker hops off and starts to fall.
  int rise;
  std::uint8_t job;  // after the step
  int dx;            // X after the step minus X before
  int y;             // Y after the step
};

TEST_F(GubboTest, StepsUpToFifteenAndDownToFiveAreFollowed) {
  const TerrainCase cases[] = {
      {15, WalkRight, 2, 66}, {16, WalkLeft, 0, 81}, {1, WalkRight, 2, 80},
      {-5, WalkRight, 2, 86}, {-6, Fall, 11, 81},    {-40, Fall, 6, 81},  // hop before the edge
  };
  for (const TerrainCase& c : cases) {
    for (const bool toRight : {true, false}) {
      Fill(0, 0, 639, 149, 0);
      const int c0 = 300;
      // Ground at row 100 on the side the walker comes from, at 100 - rise beyond.
      if (toRight) {
        Fill(0, 100, c0 - 1, 149, 1);
        Fill(c0, 100 - c.rise, 639, 149, 1);
      } else {
        Fill(c0 + 1, 100, 639, 149, 1);
        Fill(0, 100 - c.rise, c0, 149, 1);
      }
      // Both starts bring the centre to column 300 after a walk of two pixels: 289 + 2 + 9 going
      // right and 293 - 2 + 9 going left.
      const int x = toRight ? c0 - 11 : c0 - 7;
      Gubbo& g = Put(1, x, 81, toRight ? WalkRight : WalkLeft);
      gubbos.UpdateGubbos();
      // The table is written for a walker going right. For the mirrored run the two walking
      // directions change places, so WalkLeft in the table means turned back in both runs. Fall
      // has no direction and stays as it is.
      std::uint8_t job = c.job;
      if (!toRight && c.job == WalkRight) job = WalkLeft;
      if (!toRight && c.job == WalkLeft) job = WalkRight;
      SCOPED_TRACE(::testing::Message() << "rise " << c.rise << (toRight ? " right" : " left"));
      EXPECT_EQ(g.Job, job);
      EXPECT_EQ(g.X, toRight ? x + c.dx : x - c.dx);
      EXPECT_EQ(g.Y, c.y);
      if (c.job == WalkLeft) {
        EXPECT_EQ(g.Step, 0);
      }
    }
  }
}

TEST_F(GubboTest, AHopFallsThreeRowsPerFrameAndLands) {
  Fill(0, 100, 299, 149, 1);
  // Six rows is the smallest drop that is not simply followed, so this walker must hop.
  Fill(300, 106, 639, 149, 1);
  Gubbo& g = Put(1, 289, 81, WalkRight);
  gubbos.UpdateGubbos();
  ASSERT_EQ(g.Job, Fall);
  ASSERT_EQ(g.X, 300);
  // The hop itself left Y at 81, so the fall starts here: 84, then 87, where the feet reach the
  // ground at 87 + 19 = 106.
  gubbos.UpdateGubbos();
  EXPECT_EQ(g.Y, 84);
  EXPECT_EQ(g.Job, Fall);
  // The landing draws Random(3) to choose a direction, and 0 means right. The state is set just
  // before the landing update so that this draw is the next one.
  NextRandom(3, 0);
  gubbos.UpdateGubbos();
  EXPECT_EQ(g.Y, 87);
  EXPECT_EQ(g.Job, WalkRight);
  EXPECT_EQ(g.X, 300);  // the ground under its right edge is there: no landing move
}

TEST_F(GubboTest, AGapWithAFloorMoreThanTwentyTwoRowsDownIsHopped) {
  // The walker's front column lies over the gap, its centre still on the ground.
  struct Case {
    int depth;
    std::uint8_t job;
    int x;
  };
  // From 286 the walker steps to 288, centre 297. With the floor 21 rows down it just walks on. At
  // 22 rows it hops four pixels further, to 292, and falls.
  for (const Case c : {Case{21, WalkRight, 288}, Case{22, Fall, 292}, Case{40, Fall, 292}}) {
    Fill(0, 0, 639, 149, 0);
    Fill(0, 100, 299, 149, 1);
    Fill(300, 100 + c.depth, 329, 149, 1);
    Fill(330, 100, 639, 149, 1);
    Gubbo& g = Put(1, 286, 81, WalkRight);
    gubbos.UpdateGubbos();
    EXPECT_EQ(g.Job, c.job) << c.depth;
    EXPECT_EQ(g.X, c.x) << c.depth;
    EXPECT_EQ(g.Y, 81) << c.depth;
  }
}

TEST_F(GubboTest, TheSecondGubboAtAPitTurnsBackWhileTheFirstBuilds) {
  // Thin ledges over bottomless pits that start at columns 200 and 500.
  Fill(0, 100, 199, 103, 1);
  Fill(400, 100, 499, 103, 1);
  Gubbo& builder = Put(1, 187, 81, WalkRight);
  Gubbo& second = Put(2, 487, 81, WalkRight);
  // One update settles both: the first walker becomes the builder, and the second sees that
  // already and turns. They stand at different pits, so one builder anywhere is enough to turn the
  // others back.
  gubbos.UpdateGubbos();
  EXPECT_EQ(builder.Job, BuildRight);
  EXPECT_EQ(builder.Step, 0);
  EXPECT_EQ(builder.X, 183);
  EXPECT_EQ(second.Job, WalkLeft);
  EXPECT_EQ(second.Step, 0);
  EXPECT_EQ(second.X, 487);
  // Both halves of the builder's two-frame cycle keep the pits taken.
  for (int frame = 0; frame < 4; ++frame) {
    // The second gubbo was turned away in the update before, so it is put back at its pit to meet
    // the edge again while the builder is in its other step.
    second.Job = WalkRight;
    second.Step = 0;
    second.X = 487;
    second.Y = 81;
    const std::uint8_t builderStep = builder.Step;
    gubbos.UpdateGubbos();
    EXPECT_EQ(builder.Job, BuildRight);
    EXPECT_NE(builder.Step, builderStep);
    EXPECT_EQ(second.Job, WalkLeft) << frame;
  }
}

TEST_F(GubboTest, AWaitingBuilderRecordAlsoKeepsThePitTaken) {
  Fill(0, 100, 199, 103, 1);
  Gubbo& waiting = Put(1, 0, 0, BuildLeft);
  // A nonzero Init means that the record has not entered the level yet. Its job alone still counts
  // as a builder at work.
  waiting.Init = 5;
  Gubbo& walker = Put(2, 187, 81, WalkRight);
  gubbos.UpdateGubbos();
  EXPECT_EQ(walker.Job, WalkLeft);
}

// A builder needs two updates per stair: one in which it waits and one in which it moves 3 columns
// on and 2 rows up. The stair it paints is 2 rows high and 9 columns wide, from X + 10 to X + 18,
// just below its feet.
TEST_F(GubboTest, ARightBuilderPaintsStairsAndClimbsToTheTop) {
  Fill(0, 100, 199, 103, 1);
  Gubbo& g = Put(1, 187, 81, WalkRight);
  gubbos.UpdateGubbos();
  ASSERT_EQ(g.Job, BuildRight);
  int x = g.X;
  int y = g.Y;
  int steps = 0;
  while (g.Job == BuildRight) {
    gubbos.UpdateGubbos();  // the waiting half
    ASSERT_EQ(g.X, x);
    // Building may end in the waiting half, and then there is no new stair to check.
    if (g.Job != BuildRight) break;
    gubbos.UpdateGubbos();
    x += 3;
    y -= 2;
    ++steps;
    ASSERT_EQ(g.X, x);
    ASSERT_EQ(g.Y, y);
    for (int row = y + 19; row <= y + 20; ++row) {
      // The column left of the stair must stay empty. The stair before it reaches further left but
      // lies two rows lower, so it does not touch these rows.
      EXPECT_EQ(Pixel(x + 9, row), 0);
      for (int column = x + 10; column <= x + 18; ++column) {
        ASSERT_EQ(Pixel(column, row), kStairColour) << column << "," << row;
      }
    }
    ASSERT_LT(steps, 60);
  }
  // The climb from 81 to 9 is 72 rows, which at 2 rows per stair makes the 36 stairs checked next.
  EXPECT_EQ(g.Y, 9);
  EXPECT_EQ(steps, 36);
  EXPECT_EQ(g.Job, WalkLeft);
  EXPECT_EQ(g.Step, 0);
}

TEST_F(GubboTest, ALeftBuilderStopsAtTheTopAndEndsItsFirstStepWalkingLeft) {
  Fill(301, 100, 639, 103, 1);
  Gubbo& g = Put(1, 296, 81, WalkLeft);
  gubbos.UpdateGubbos();
  ASSERT_EQ(g.Job, BuildLeft);
  EXPECT_EQ(g.X, 300);
  int guard = 0;
  while (g.Job == BuildLeft && ++guard < 200) gubbos.UpdateGubbos();
  EXPECT_EQ(g.Y, 9);
  // The left builder is the mirror image: 36 stairs of 3 columns bring it from 300 to 192, and its
  // stairs start at X instead of X + 10.
  EXPECT_EQ(g.X, 300 - 36 * 3);
  EXPECT_EQ(g.Job, WalkRight);
  for (int column = g.X; column <= g.X + 8; ++column) EXPECT_EQ(Pixel(column, 28), kStairColour);
  // At Y = 9 it is above the row from which walkers always go left, so the walk to the right it
  // was given at the top lasts a single update.
  gubbos.UpdateGubbos();
  EXPECT_EQ(g.Job, WalkLeft);
}

TEST_F(GubboTest, ABuilderLeavesItsStairsWhenGroundAppearsBelowItsFrontColumn) {
  Fill(0, 100, 199, 103, 1);
  Fill(230, 145, 639, 149, 1);
  Gubbo& g = Put(1, 187, 81, WalkRight);
  int guard = 0;
  do {
    gubbos.UpdateGubbos();
  } while (g.Job != Fall && ++guard < 100);
  ASSERT_EQ(g.Job, Fall);
  // The step that found the ground: front column X - 6 + 14 was the first over it.
  EXPECT_GE(g.X - 6 + 14, 230);
  // A hop off the stairs adds 6 to X, which is taken off again here. The builder's front column
  // starts at 183 + 14 = 197 and gains 3 per stair, so after 11 stairs it reaches 230, and one
  // stair earlier it was at 227.
  EXPECT_LT(g.X - 6 + 14 - 3, 230);
  EXPECT_EQ(Pixel(g.X - 6 + 10, g.Y + 19), kStairColour);
}

TEST_F(GubboTest, StairsOutsideTheWorldAreNotPainted) {
  // Step 1 is the moving half of the building cycle, so a single update paints. The stair would
  // cover columns 632 to 640, and column 640 lies outside the world and must be left out.
  Gubbo& g = Put(1, 619, 81, BuildRight, 1);
  gubbos.UpdateGubbos();
  EXPECT_EQ(g.X, 622);
  for (int column = 632; column <= 639; ++column) EXPECT_EQ(Pixel(column, 98), kStairColour);
  EXPECT_EQ(g.Job, WalkLeft);  // X >= 620
}

TEST_F(GubboTest, NearTheTopAWalkerCannotStepUpAndAboveRowElevenItAlwaysGoesLeft) {
  struct Case {
    int groundRow;  // the gubbo stands with Y = groundRow - 19
    std::uint8_t job;
    std::uint8_t after;
  };
  // Ground rows 20 and 29 give Y = 1 and 10, where both directions end up going left. Rows 30 and
  // 37 give Y = 11 and 18, where the walker turns round. Row 38 gives Y = 19, where it walks on as
  // usual.
  const Case cases[] = {{20, WalkRight, WalkLeft}, {20, WalkLeft, WalkLeft},
                        {29, WalkRight, WalkLeft}, {29, WalkLeft, WalkLeft},
                        {30, WalkRight, WalkLeft}, {30, WalkLeft, WalkRight},
                        {37, WalkLeft, WalkRight}, {38, WalkLeft, WalkLeft}};
  for (const Case& c : cases) {
    Fill(0, 0, 639, 149, 0);
    Fill(0, c.groundRow, 639, 149, 1);
    Gubbo& g = Put(1, 300, c.groundRow - 19, c.job, 2);
    gubbos.UpdateGubbos();
    EXPECT_EQ(g.Job, c.after) << c.groundRow << " " << int(c.job);
    EXPECT_EQ(g.Y, c.groundRow - 19);
  }
  // With Y from 11 to 18 it turns on every step and stays on the spot.
  Fill(0, 0, 639, 149, 0);
  Fill(0, 33, 639, 149, 1);
  Gubbo& g = Put(1, 300, 14, WalkRight);
  for (int i = 0; i < 6; ++i) {
    gubbos.UpdateGubbos();
    // Each update walks two pixels and then turns, so X swings between 302 and 300. A turn at a
    // wall differs, since there X does not change at all.
    EXPECT_EQ(g.X, i % 2 == 0 ? 302 : 300);
  }
}

TEST_F(GubboTest, LandingPicksADirectionAndMovesFivePixelsOffAnEdge) {
  struct Case {
    std::uint16_t draw;       // Random(3)
    int edgeLeft, edgeRight;  // ground columns
    int computerX;
    std::uint8_t job;
    int x;
  };
  // A draw of 0 goes right and 1 goes left. With 2 the computer's column decides: at 400 the gubbo
  // goes left, at 300 or 100 it goes right. The push of five pixels happens only when the edge on
  // the side it heads for has no ground below it.
  const Case cases[] = {
      {0, 0, 639, 5000, WalkRight, 300},  // right edge over ground: no move
      {0, 0, 315, 5000, WalkRight, 305},  // X + 18 = 318 over empty: moves right 5
      {1, 305, 639, 5000, WalkLeft, 295}, {1, 300, 639, 5000, WalkLeft, 300},
      {2, 0, 639, 400, WalkLeft, 300},  // away from the computer's column
      {2, 0, 639, 300, WalkRight, 300},   {2, 0, 639, 100, WalkRight, 300},
  };
  for (const Case& c : cases) {
    Fill(0, 0, 639, 149, 0);
    Fill(c.edgeLeft, 100, c.edgeRight, 149, 1);
    play.ComputerX = static_cast<std::int16_t>(c.computerX);
    Gubbo& g = Put(1, 300, 81, Fall);
    // The draw has to be set up again for each case, because the landing before has moved the
    // random state on.
    NextRandom(3, c.draw);
    gubbos.UpdateGubbos();
    EXPECT_EQ(g.Job, c.job) << c.draw << " " << c.edgeRight;
    EXPECT_EQ(g.X, c.x) << c.draw << " " << c.edgeRight;
    EXPECT_EQ(g.Step, 0);
  }
}

TEST_F(GubboTest, FallingOutOfTheWorldRemovesTheGubboWithACry) {
  // The feet are at row 148, so one fall of three rows takes them to 151, past the last row of the
  // world.
  Gubbo& g = Put(1, 300, 129, Fall);
  ForgetSamples();
  gubbos.UpdateGubbos();
  EXPECT_FALSE(g.Used);
  EXPECT_EQ(Started(), std::vector<int>{4});
  // The gubbo is still counted in the update that removes it, and OutCount drops to 0 only in the
  // next one.
  EXPECT_EQ(play.OutCount, 1);
  gubbos.UpdateGubbos();
  EXPECT_EQ(play.OutCount, 0);
}

TEST_F(GubboTest, ADyingGubboShowsTwoFramesAndCountsUntilItIsGone) {
  Fill(0, 100, 639, 149, 1);
  Gubbo& g = Put(1, 300, 81, Dying);
  // The third update removes the gubbo without advancing its step, so 2 appears twice. It still
  // counts as out in all three.
  const int steps[] = {1, 2, 2};
  for (int i = 0; i < 3; ++i) {
    gubbos.UpdateGubbos();
    EXPECT_EQ(g.Step, steps[i]);
    EXPECT_EQ(play.OutCount, 1);
    EXPECT_EQ(g.X, 300);
  }
  EXPECT_FALSE(g.Used);
  gubbos.UpdateGubbos();
  EXPECT_EQ(play.OutCount, 0);
  EXPECT_TRUE(play.AllEntered);
}

TEST_F(GubboTest, GubbosEnterOneEveryTenUpdatesAtTheSpawnPoint) {
  Fill(0, 100, 639, 149, 1);
  // The three records wait 10, 20 and 30 updates, and record 4 and up stay unused.
  gubbos.SetUpTable(1, 3);
  for (int n = 1; n <= 40; ++n) EXPECT_EQ(gubbos.Record(n).Used, n <= 3);
  for (int update = 1; update <= 31; ++update) {
    gubbos.UpdateGubbos();
    for (int n = 1; n <= 3; ++n) {
      const Gubbo& g = gubbos.Record(n);
      EXPECT_EQ(g.Init == 0, update >= 10 * n) << update << " " << n;
      // The update that lets a gubbo in only places it at the spawn point. It does not fall yet,
      // so the position can be compared exactly.
      if (update == 10 * n) {
        EXPECT_EQ(g.X, play.SpawnX);
        EXPECT_EQ(g.Y, play.SpawnY);
        EXPECT_EQ(g.Job, Fall);
      }
    }
    // The count lags one update behind the entry: record 1 enters in update 10 and is counted from
    // update 11. AllEntered follows the same way in update 31, after the last entry in update 30.
    EXPECT_EQ(play.OutCount, update <= 10 ? 0 : update <= 20 ? 1 : update <= 30 ? 2 : 3);
    EXPECT_EQ(play.AllEntered, update == 31) << update;
  }
}

TEST_F(GubboTest, ReachingTheComputerCountsIn) {
  Fill(0, 100, 639, 149, 1);
  play.ComputerX = 200;
  play.ComputerY = 60;
  // The walker's centre goes from 196 to 198 and then to 200, the computer's column, so only the
  // second update counts it in.
  Gubbo& g = Put(1, 187, 81, WalkRight);
  ForgetSamples();
  gubbos.UpdateGubbos();
  EXPECT_TRUE(g.Used);  // centre 198
  gubbos.UpdateGubbos();
  EXPECT_FALSE(g.Used);  // centre 200
  EXPECT_EQ(play.InCount, 1);
  EXPECT_EQ(Started(), std::vector<int>{6});
}

TEST_F(GubboTest, AnUnknownJobStandsStillButCountsAndReachesTheComputer) {
  Gubbo& g = Put(1, 300, 40, 7);
  gubbos.UpdateGubbos();
  EXPECT_EQ(g.X, 300);
  EXPECT_EQ(g.Y, 40);
  EXPECT_EQ(play.OutCount, 1);
  // The gubbo will never walk there, so the computer is moved to it instead.
  play.ComputerX = 280;
  play.ComputerY = 30;
  gubbos.UpdateGubbos();
  EXPECT_FALSE(g.Used);
  EXPECT_EQ(play.InCount, 1);
}

TEST_F(GubboTest, FinaleGubbosStandOnTheGroundAndTheFirstDropsIn) {
  Fill(0, 120, 639, 149, 1);
  Fill(400, 120, 420, 129, 0);  // a dip under record 12 (centre 413)
  gubbos.SetUpTable(10, 15);
  for (int n = 2; n <= 15; ++n) {
    // Records 2 to 15 stand 22 columns apart, from 184 to 470, lowered until their feet rest on
    // the ground: 120 - 19 = 101, and 111 over the dip.
    const Gubbo& g = gubbos.Record(n);
    EXPECT_EQ(g.X, 22 * n + 140);
    EXPECT_EQ(g.Y, n == 12 ? 111 : 101) << n;
    EXPECT_EQ(g.Init, 200);
    EXPECT_EQ(g.Job, Fire);
    EXPECT_LE(g.Step, 1);
  }
  EXPECT_FALSE(gubbos.Record(16).Used);
  const Gubbo& first = gubbos.Record(1);
  EXPECT_EQ(first.Init, 10);
  EXPECT_EQ(first.Job, DropIn);
  EXPECT_EQ(first.Step, 0);
}

TEST_F(GubboTest, FinaleLoweringStopsAtTheBottomOfAnEmptyWorld) {
  gubbos.SetUpTable(10, 15);
  // With no ground anywhere the lowering ends when the feet reach row 149, so Y is 130.
  for (int n = 2; n <= 15; ++n) EXPECT_EQ(gubbos.Record(n).Y + 19, 149) << n;
}

TEST_F(GubboTest, FinaleTimelineLandWhistleWakeAndFire) {
  Fill(0, 120, 639, 149, 1);
  play.Level = 10;
  play.SpawnX = 202;
  play.SpawnY = 15;
  // SetUpLevel is not run here, so the test itself turns firing off. Otherwise the check that the
  // waking turns it on would prove nothing.
  play.FiringEnabled = false;
  gubbos.SetUpTable(10, 15);
  Gubbo& first = gubbos.Record(1);
  int update = 0;
  // The voices are cleared before each update, so Started reports the samples of that update
  // alone.
  auto next = [&] {
    ++update;
    ForgetSamples();
    gubbos.UpdateGubbos();
  };
  for (int i = 0; i < 10; ++i) next();
  EXPECT_EQ(first.Init, 0);
  EXPECT_EQ(first.X, 202);
  EXPECT_EQ(first.Y, 15);
  // The others do not count down: after ten updates they still hold 200 and wait to be woken by
  // the first.
  EXPECT_EQ(gubbos.Record(2).Init, 200);
  while (first.Job == DropIn) {
    const int y = first.Y;
    next();
    // From 15 the fall goes down in threes to 99. The next step would give 102 and is cut off at
    // the standing row, 101.
    EXPECT_EQ(first.Y, std::min(y + 3, 101));
    ASSERT_LT(update, 100);
  }
  ASSERT_EQ(first.Job, Land);
  EXPECT_EQ(first.Y, 101);
  for (int step = 1; step <= 19; ++step) {
    next();
    EXPECT_EQ(first.Step, step);
    EXPECT_EQ(Started(), step == 5 ? std::vector<int>{10} : std::vector<int>{}) << step;
    EXPECT_FALSE(play.FiringEnabled);
  }
  // The twentieth update of Land changes the job to Fire, enables firing and clears Init in all 40
  // records, the unused ones included.
  next();
  EXPECT_EQ(first.Job, Fire);
  EXPECT_TRUE(play.FiringEnabled);
  for (int n = 1; n <= 40; ++n) EXPECT_EQ(gubbos.Record(n).Init, 0) << n;
  for (int n = 2; n <= 15; ++n) EXPECT_EQ(gubbos.Record(n).Y, 101) << n;  // keep their places
  // The others fire in this very update already; one sample 11 per update.
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(Started(), std::vector<int>{11});
    EXPECT_EQ(play.OutCount, 15);
    next();
  }
}

}  // namespace
}  // namespace gubbos::gameplay
