// Drawing into the world and taking it out again, the view, the panel's pictures.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "gameplay/play_fixture.h"

namespace gubbos::gameplay {
namespace {

// Gives each test a painted world and sprites with known pixels, so that drawing can be checked
// without any picture files.
struct FrameTest : testing::PlayFixture {
  FrameTest() { Paint(); }

  void Paint() {
    // Passable scenery with the foreground band, and ground from row 100 so that nobody builds.
    for (int y = 0; y < 150; ++y) {
      for (int x = 0; x < 640; ++x) {
        // Above row 100, v below 16 gives 0 and the rest gives 224 to 255, of which 224 to 239
        // hide gubbos. From row 100 down the colours are 1 to 64.
        const int v = (x * 7 + y * 3) % 64;
        program.world.At(x, y) = static_cast<std::uint8_t>(y >= 100 ? 1 + v
                                                           : v < 16 ? 0
                                                                    : 224 + v % 32);
      }
    }
    auto pattern = [](auto& sprite, int seed) {
      for (std::size_t i = 0; i < sprite.size(); ++i) {
        // One pixel in seven is a transparent 0 and the others are 100 to 149, colours the painted
        // world never has. The seed differs per sprite, so mixed-up frames show.
        sprite[i] = static_cast<std::uint8_t>((i * 13 + seed) % 7 == 0 ? 0 : 100 + (i + seed) % 50);
      }
    };
    auto& res = program.resources;
    int seed = 1;
    for (auto& s : res.GubboFrames) pattern(s, seed++);
    for (auto& s : res.BombFrames) pattern(s, seed++);
    for (auto& s : res.ExplosionFrames) pattern(s, seed++);
    pattern(res.MineSprite, seed++);
    pattern(res.CrosshairSprite, seed++);
  }

  // Copies the world into one flat block, where pixel (x, y) is at y * 640 + x.
  std::vector<std::uint8_t> World() {
    std::vector<std::uint8_t> out;
    for (const auto& row : program.world.WorldRows) out.insert(out.end(), row->begin(), row->end());
    return out;
  }
  std::uint8_t Screen(int x, int y) { return program.display.Screen()[y * 320 + x]; }
  WeaponObject& Object(int n, ObjectKind kind, int x, int y, std::uint8_t step) {
    WeaponObject& o = weapons.Slot(n);
    o = {static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), step, kind};
    return o;
  }
};

// Records 1 to 3 overlap, so the world comes back whole only if no saved patch brings back another
// gubbo's pixels. Records 4 and 5 hang over the right, bottom and left edges to exercise the
// clipping.
TEST_F(FrameTest, GubbosAreDrawnBehindTheForegroundAndRestoredExactly) {
  Put(1, 100, 50, WalkRight);
  Put(2, 105, 55, Fall);
  Put(3, 110, 52, Dying, 1);
  Put(4, 630, 140, WalkLeft, 1);
  Put(5, -10, 2, Land, 5);
  Put(6, 200, 60, 99);  // draws nothing
  Gubbo& waiting = Put(7, 300, 60, WalkRight);
  waiting.Init = 3;
  const std::vector<std::uint8_t> before = World();
  gubbos.DrawGubbos();
  const auto& sprite = program.resources.GubboFrames[0];
  int drawn = 0;
  for (int i = 0; i < 19 * 2; ++i) {  // rows 50..51 of record 1, above the others
    const int x = 100 + i % 19;
    const int y = 50 + i / 19;
    const std::uint8_t was = before[static_cast<std::size_t>(y * 640 + x)];
    // A world pixel stays visible where the sprite is transparent or where the world holds a
    // foreground colour.
    const bool kept = sprite[static_cast<std::size_t>(i)] == 0 || (was >= 224 && was <= 239);
    ASSERT_EQ(Pixel(x, y), kept ? was : sprite[static_cast<std::size_t>(i)]) << x << "," << y;
    drawn += !kept;
  }
  EXPECT_GT(drawn, 10);
  // Neither the unknown job 99 nor a gubbo whose Init is still above 0 may leave a mark.
  EXPECT_EQ(Pixel(205, 65), before[65 * 640 + 205]);
  EXPECT_EQ(Pixel(305, 65), before[65 * 640 + 305]);
  gubbos.RestoreGubbos();
  EXPECT_EQ(World(), before);
}

// Drawing changes the world itself, so a frame must take out everything it put in. The check
// covers gubbos, weapon objects and the crosshair together.
TEST_F(FrameTest, AFullFrameLeavesTheWorldAsItFoundIt) {
  program.timer.SetTickProc(&program.effects, 1);
  play.SetUpLevel(1);
  Paint();  // the level's own world is empty without its pictures
  // An opening hatch changes the world for longer than one frame, so it has to finish before the
  // snapshots are compared.
  for (int i = 0; i < 8; ++i) play.RunFrame();  // the hatch is open and stays so
  for (int n = 1; n <= 40; ++n) {
    const std::uint8_t jobs[] = {Fall, WalkRight, WalkLeft, Fire, Land, Dying};
    Gubbo& g =
        Put(n, 30 + 15 * n, 60 + (n * 7) % 30, jobs[n % 6], static_cast<std::uint8_t>(n % 3));
    // Dying falls on n % 6 == 5, where n % 3 is 2, so without this line every dying gubbo would
    // have step 2.
    if (g.Job == Dying) g.Step = 1;
  }
  Put(40, 630, 135, WalkLeft);
  for (int n = 1; n <= 11; ++n) {
    Object(n,
           n % 3 == 0   ? ObjectKind::Mine
           : n % 3 == 1 ? ObjectKind::Bomb
                        : ObjectKind::Explosion,
           40 * n - 30, 20 + 5 * n, static_cast<std::uint8_t>(n % 2));
  }
  machine.moveMouse(5, 3);  // the crosshair crosses the world's top and left edges
  std::vector<std::uint8_t> during;
  // At the retrace the sprites are still in the world, which makes it the moment to copy what the
  // view should show. Each frame replaces the copy.
  machine.onRetrace = [&](std::int64_t) { during = World(); };
  for (int frame = 0; frame < 6; ++frame) {
    const std::vector<std::uint8_t> before = World();
    play.RunFrame();
    ASSERT_EQ(World(), before) << frame;
    // Without this check a frame that draws nothing would pass too.
    ASSERT_NE(during, before) << frame;
    machine.moveMouse(100 + 40 * frame, 70);
  }
  // The view shows the world as it was drawn at the retrace, crosshair included.
  for (int y = 0; y < 150; y += 7) {
    // Screen and world columns are the same here because the view is at the world's left end.
    for (int x = 0; x < 320; x += 3) ASSERT_EQ(Screen(x, y), during[y * 640 + x]) << x << "," << y;
  }
}

// An explosion is 49 x 39 pixels, so each saved block takes 1911 bytes and eleven take 21021. The
// slots lie 50 columns apart and do not overlap; only slot 1, at x = -10, is clipped.
TEST_F(FrameTest, ElevenExplosionsFillTheSaveBufferAndComeBackOut) {
  for (int n = 1; n <= 11; ++n) Object(n, ObjectKind::Explosion, 50 * n - 60, 10 * n - 5, 1);
  auto& save = program.resources.ObjectSaveBuffer;
  std::fill(save.begin(), save.end(), 0xEE);
  const std::vector<std::uint8_t> before = World();
  weapons.DrawObjects();
  EXPECT_EQ(weapons.SaveOffset, 11u * 1911u);
  // The first saved block is the untouched world under slot 1, clipped at the edge: the
  // bytes outside the world keep what the buffer held.
  EXPECT_EQ(save[0], 0xEE);
  // Row 5, column 10 of the block lies at world x = -10 + 10 = 0 and y = 5 + 5 = 10, the first
  // column inside the world.
  EXPECT_EQ(save[5 * 49 + 10], before[10 * 640 + 0]);
  EXPECT_EQ(save[10 * 49 + 20], before[15 * 640 + 10]);
  weapons.RestoreObjects();
  EXPECT_EQ(weapons.SaveOffset, 0u);
  EXPECT_EQ(World(), before);
}

// Colour 230 would hide a gubbo, but weapon objects cover it and leave it visible only through
// their transparent pixels. Both pixels checked lie outside the overlap of the two sprites.
TEST_F(FrameTest, ObjectsAreDrawnOverTheForegroundBand) {
  Fill(200, 50, 260, 90, 230);
  Object(1, ObjectKind::Bomb, 200, 50, 5);
  Object(2, ObjectKind::Explosion, 210, 50, 2);
  weapons.DrawObjects();
  // The frame is not the step for a bomb: step 5 shows frame 3.
  const auto& bomb = program.resources.BombFrames[3];
  const auto& blast = program.resources.ExplosionFrames[2];
  EXPECT_EQ(Pixel(201, 60), bomb[10 * 19 + 1] != 0 ? bomb[10 * 19 + 1] : 230);
  EXPECT_EQ(Pixel(250, 80), blast[30 * 49 + 40] != 0 ? blast[30 * 49 + 40] : 230);
}

// One map pixel stands for 10 x 5 world pixels, so the 640 x 150 world becomes 64 x 30. The frame
// is 32 wide for a 320-pixel view and starts at 250 + scroll / 10: scroll 160 gives 266, and 320
// gives 282, ending on the map's last column, 313.
TEST_F(FrameTest, TheMiniMapShrinksTheWorldAndFramesTheView) {
  struct Case {
    std::int16_t scroll;
    int left;
  };
  for (const Case c : {Case{0, 250}, Case{160, 266}, Case{320, 282}, Case{10, 251}}) {
    play.ScrollX = c.scroll;
    play.panel.DrawMiniMap();
    for (int j = 0; j < 30; ++j) {
      for (int i = 0; i < 64; ++i) {
        const int x = 250 + i;
        const bool frame = ((x == c.left || x == c.left + 31) ||
                            ((j == 0 || j == 29) && x >= c.left && x <= c.left + 31));
        ASSERT_EQ(Screen(x, 160 + j), frame ? 12 : Pixel(10 * i, 5 * j))
            << c.scroll << " " << i << "," << j;
      }
    }
  }
}

TEST_F(FrameTest, PressAndReleaseGiveTheButtonItsLooks) {
  std::uint8_t* screen = program.display.Screen();
  // These colours run from 20 to 219, so they cannot be mistaken for the bevel colours 7 and 8.
  for (int i = 0; i < 64000; ++i) screen[i] = static_cast<std::uint8_t>(i * 31 % 200 + 20);
  play.PanelLight = 7;
  play.PanelDark = 8;
  const int x1 = 33, y1 = 156, x2 = 53, y2 = 178;
  // Raised artwork: light top and left, dark bottom and right.
  program.draw.SetColour(7);
  program.draw.HLine(x1, y1, x2);
  program.draw.DrawLine(x1, y1, x1, y2);
  program.draw.SetColour(8);
  // The dark lines start one pixel further on, which leaves the top right and bottom left corners
  // light.
  program.draw.HLine(x1 + 1, y2, x2);
  program.draw.DrawLine(x2, y1 + 1, x2, y2);
  const std::vector<std::uint8_t> raised(screen, screen + 64000);
  auto at = [&](const std::vector<std::uint8_t>& s, int x, int y) { return s[y * 320 + x]; };

  // Pressing moves the inside by one pixel and loses only the one-pixel outline. Releasing can
  // therefore restore the button exactly by moving the inside back and redrawing the outline in
  // PanelLight and PanelDark.
  play.panel.PressButton(x1, y1, x2, y2);
  for (int y = y1; y <= y2 + 1; ++y) {
    // The loop goes one pixel past the right and bottom edges to catch a shift that spills out of
    // the button.
    for (int x = x1; x <= x2 + 1; ++x) {
      std::uint8_t want = at(raised, x, y);
      if (x > x2 || y > y2) {
        want = at(raised, x, y);  // outside: untouched
      } else if (y == y1 || x == x1 || (y == y1 + 1 && x > x1) || (x == x1 + 1 && y > y1)) {
        want = 8;  // the dark band, two pixels wide
      } else {
        want = at(raised, x - 1, y - 1);  // the inside, one pixel right and down
      }
      ASSERT_EQ(Screen(x, y), want) << x << "," << y;
    }
  }
  play.panel.ReleaseButton(x1, y1, x2, y2);
  EXPECT_TRUE(std::equal(raised.begin(), raised.end(), screen));
}

TEST_F(FrameTest, PanelNumbersAreRedrawnInTheirAreas) {
  std::uint8_t* screen = program.display.Screen();
  // Colour 44 stands for old panel contents: it must vanish inside the number areas and survive
  // right beside them.
  std::fill(screen + 150 * 320, screen + 64000, 44);
  play.OutCount = 40;
  play.InCount = 123;
  play.panel.DrawCounts();
  play.SelectedWeapon = kMachineGun;
  play.Ammo[kMachineGun] = 50;
  play.panel.DrawWeaponStatus();
  auto area = [&](int x1, int y1, int x2, int y2) {
    for (int y = y1; y <= y2; ++y) {
      for (int x = x1; x <= x2; ++x) {
        // Inside an area only the background 0 and the text colour 13 may remain.
        if (Screen(x, y) != 0 && Screen(x, y) != 13) return false;
      }
    }
    return true;
  };
  EXPECT_TRUE(area(175, 185, 186, 192));
  EXPECT_TRUE(area(210, 185, 238, 192));
  EXPECT_TRUE(area(9, 185, 136, 192));
  EXPECT_EQ(Screen(174, 185), 44);
  EXPECT_EQ(Screen(187, 192), 44);
  EXPECT_EQ(Screen(239, 185), 44);
  EXPECT_EQ(Screen(137, 190), 44);
  EXPECT_EQ(Screen(9, 184), 44);
}

}  // namespace
}  // namespace gubbos::gameplay
