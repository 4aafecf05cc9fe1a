/*
 * Checks what shots, bombs, mines and explosions do to gubbos, object slots and ammunition. A test
 * places gubbos with Put and objects with Object or by firing, then calls FireWeapon, ShotHit or
 * UpdateObjects and reads the records back. Each UpdateObjects call is one step of time, so the
 * number of calls decides which state a test sees. Started lists the samples begun since
 * ForgetSamples, which therefore has to come before the action being listened to.
 */
#include "gameplay/weapons.h"

#include <gtest/gtest.h>

#include "gameplay/play_fixture.h"

namespace gubbos::gameplay {
namespace {

struct WeaponTest : testing::PlayFixture {
  // The crosshair at a screen point, read back by a poll as the play loop would.
  void Aim(int x, int y) {
    machine.moveMouse(x, y);
    program.mouse.PollMouse();
  }

  // Overwrites the slot directly, spending no ammunition. The reference stays on the slot, so a
  // test can watch a bomb turn into an explosion in place.
  WeaponObject& Object(int n, ObjectKind kind, int x, int y, std::uint8_t step = 0) {
    WeaponObject& o = weapons.Slot(n);
    o.Kind = kind;
    o.X = static_cast<std::int16_t>(x);
    o.Y = static_cast<std::int16_t>(y);
    o.Step = step;
    return o;
  }

  int Busy() const {
    int n = 0;
    for (int s = 1; s <= kObjectSlots; ++s) n += weapons.Slot(s).Kind != ObjectKind::None;
    return n;
  }
};

// All three boxes cover (110, 90), so only number and state decide. The second shot skips record 1
// because it is Dying and takes record 2; the third finds nothing, since record 3 has a non-zero
// Init and is still waiting.
TEST_F(WeaponTest, AShotHitsTheLowestNumberedGubboAndPassesDyingOnes) {
  Put(1, 100, 80, WalkRight);
  Put(2, 95, 75, WalkLeft);
  Gubbo& waiting = Put(3, 100, 80, WalkRight);
  waiting.Init = 4;
  ForgetSamples();
  weapons.ShotHit(110, 90);
  EXPECT_EQ(gubbos.Record(1).Job, Dying);
  EXPECT_EQ(gubbos.Record(1).Step, 0);
  EXPECT_EQ(gubbos.Record(2).Job, WalkLeft);
  EXPECT_EQ(Started(), std::vector<int>{4});
  weapons.ShotHit(110, 90);
  EXPECT_EQ(gubbos.Record(2).Job, Dying);
  ForgetSamples();
  weapons.ShotHit(110, 90);  // only a dying one and a waiting one are left there
  EXPECT_EQ(waiting.Job, WalkRight);
  EXPECT_EQ(Started(), std::vector<int>{});
}

TEST_F(WeaponTest, TheShotBoxIncludesBothEdges) {
  struct Case {
    int px, py;
    bool hit;
  };
  // The box runs 18 past the corner on both axes, ends included. Put renews record 1 for each
  // case, because a hit leaves it Dying and out of reach.
  for (const Case c : {Case{100, 80, true}, Case{118, 98, true}, Case{99, 90, false},
                       Case{119, 90, false}, Case{110, 79, false}, Case{110, 99, false}}) {
    Gubbo& g = Put(1, 100, 80, WalkRight);
    weapons.ShotHit(c.px, c.py);
    EXPECT_EQ(g.Job == Dying, c.hit) << c.px << "," << c.py;
  }
}

TEST_F(WeaponTest, TheMachineGunSpendsOneRoundPerCallUntilEmpty) {
  play.ScrollX = 100;
  play.SelectedWeapon = kMachineGun;
  play.Ammo = {2, 5, 5, 5};
  Put(1, 200, 40, WalkRight);
  Put(2, 200, 40, WalkRight);
  Put(3, 200, 40, WalkRight);
  Aim(105, 50);  // world point (205, 50)
  // The hit's sample 4 comes before the machine gun's own 3. The third call finds no ammunition,
  // so it is silent and record 3 walks on.
  const std::vector<std::vector<int>> sounds = {{4, 3}, {4, 3}, {}};
  for (int shot = 0; shot < 3; ++shot) {
    ForgetSamples();
    weapons.FireWeapon();
    EXPECT_EQ(Started(), sounds[static_cast<std::size_t>(shot)]) << shot;
  }
  EXPECT_EQ(play.Ammo[kMachineGun], 0);
  EXPECT_EQ(gubbos.Record(1).Job, Dying);
  EXPECT_EQ(gubbos.Record(2).Job, Dying);
  EXPECT_EQ(gubbos.Record(3).Job, WalkRight);
  EXPECT_EQ(play.Ammo[kBomb], 5);
}

TEST_F(WeaponTest, AMissStillSoundsAndTheGunSoundsBeforeItsHit) {
  play.SelectedWeapon = kMachineGun;
  play.Ammo = {5, 0, 0, 5};
  Aim(10, 10);
  ForgetSamples();
  weapons.FireWeapon();
  EXPECT_EQ(Started(), std::vector<int>{3});
  play.SelectedWeapon = kGun;
  // This gubbo's box covers 0..18, so the unchanged crosshair at (10, 10) now hits. The gun's
  // sample 7 precedes the hit's 4.
  Put(1, 0, 0, Fall);
  ForgetSamples();
  weapons.FireWeapon();
  EXPECT_EQ(Started(), (std::vector<int>{7, 4}));
  EXPECT_EQ(play.Ammo[kGun], 4);
}

TEST_F(WeaponTest, NoWeaponOrNoAmmunitionDoesNothing) {
  play.Ammo = {0, 0, 0, 0};
  Put(1, 0, 0, Fall);
  // The crosshair rests on the gubbo, so a shot fired without ammunition would show as Dying.
  Aim(9, 9);
  for (const std::uint8_t w : {kNoWeapon, kMachineGun, kBomb, kMine, kGun}) {
    play.SelectedWeapon = w;
    ForgetSamples();
    weapons.FireWeapon();
    EXPECT_EQ(Started(), std::vector<int>{}) << int(w);
    EXPECT_EQ(Busy(), 0);
  }
  EXPECT_EQ(gubbos.Record(1).Job, Fall);
  EXPECT_EQ(play.Ammo, (std::array<std::uint8_t, 4>{0, 0, 0, 0}));
}

TEST_F(WeaponTest, BombsAndMinesGoIntoTheFirstFreeSlotCentredOnTheCrosshair) {
  play.ScrollX = 320;
  play.Ammo = {0, 13, 1, 0};
  play.SelectedWeapon = kBomb;
  Object(1, ObjectKind::Explosion, 0, 0, 1);
  Aim(50, 60);
  weapons.FireWeapon();
  const WeaponObject& bomb = weapons.Slot(2);
  EXPECT_EQ(bomb.Kind, ObjectKind::Bomb);
  // The crosshair gives the centre and the object stores its corner, 9 less on each axis: 361 and
  // 51 here.
  EXPECT_EQ(bomb.X, 320 + 50 - 9);
  EXPECT_EQ(bomb.Y, 60 - 9);
  EXPECT_EQ(bomb.Step, 0);
  play.SelectedWeapon = kMine;
  weapons.FireWeapon();
  EXPECT_EQ(weapons.Slot(3).Kind, ObjectKind::Mine);
  // With every slot busy a bomb costs a round and places nothing.
  play.SelectedWeapon = kBomb;
  // Eight bombs join the explosion, bomb and mine to make 11. Rounds go 13 - 1 - 8 = 4, and the
  // call that finds no slot takes one more.
  for (int i = 0; i < 8; ++i) weapons.FireWeapon();
  EXPECT_EQ(Busy(), 11);
  weapons.FireWeapon();
  EXPECT_EQ(play.Ammo[kBomb], 3);
  EXPECT_EQ(Busy(), 11);
}

TEST_F(WeaponTest, BombsWaitUntilTheButtonIsLetGo) {
  play.SelectedWeapon = kBomb;
  play.Ammo = {0, 5, 0, 0};
  machine.setButtons(1);
  Aim(100, 100);
  const std::int64_t start = machine.nowUs();
  // FireWeapon waits for the button inside the call, so the release has to come from the retrace
  // hook; without it the button would stay down.
  machine.onRetrace = [&](std::int64_t) {
    if (machine.nowUs() - start > 100000) machine.setButtons(0);
  };
  weapons.FireWeapon();
  EXPECT_FALSE(program.mouse.MouseLeft);
  EXPECT_GT(machine.nowUs() - start, 100000);
  EXPECT_EQ(play.Ammo[kBomb], 4);
}

// Held down, moved onto the panel and let go there: the arrow shows at once, and the
// frame's own check starts from where the button was let go.
TEST_F(WeaponTest, AReleaseOverThePanelShowsTheArrow) {
  struct Case {
    std::uint8_t weapon;
    int releaseY;
    bool arrow;
  };
  for (const Case c : {Case{kBomb, 170, true}, Case{kMine, 150, true}, Case{kGun, 199, true},
                       Case{kBomb, 149, false}, Case{kGun, 20, false}}) {
    play.SelectedWeapon = c.weapon;
    play.Ammo = {0, 5, 5, 5};
    play.PrevMouseY = 100;
    program.mouse.HideMouse();
    machine.setButtons(1);
    Aim(100, 100);
    int retraces = 0;
    machine.onRetrace = [&](std::int64_t) {
      // The pointer moves while the button is still held, so the row that counts is the one at the
      // release, not the 100 where firing began.
      if (++retraces == 3) machine.moveMouse(100, c.releaseY);
      if (retraces == 6) machine.setButtons(0);
    };
    weapons.FireWeapon();
    // The hook refers to locals of this round and must not outlive them.
    machine.onRetrace = nullptr;
    EXPECT_EQ(machine.cursorVisible(), c.arrow) << int(c.weapon) << " at " << c.releaseY;
    EXPECT_EQ(play.PrevMouseY, c.releaseY);
    weapons.ClearObjects();
  }
}

TEST_F(WeaponTest, ABombBurnsElevenUpdatesThenExplodesBlastsAndGoes) {
  Fill(0, 100, 639, 149, 1);
  Gubbo& victim = Put(1, 110, 81, 7);                      // stands still near the bomb
  WeaponObject& o = Object(1, ObjectKind::Bomb, 100, 82);  // resting on the ground
  for (int update = 1; update <= 11; ++update) {
    weapons.UpdateObjects();
    EXPECT_EQ(o.Kind, ObjectKind::Bomb);
    EXPECT_EQ(o.Step, update);
    EXPECT_EQ(o.Y, 82);
  }
  weapons.UpdateObjects();  // 12
  EXPECT_EQ(o.Kind, ObjectKind::Explosion);
  EXPECT_EQ(o.Step, 0);
  EXPECT_EQ(o.X, 85);
  EXPECT_EQ(o.Y, 72 + 8);  // its own test point is higher than the ground: it drops
  ForgetSamples();
  weapons.UpdateObjects();  // 13
  EXPECT_EQ(o.Step, 1);
  EXPECT_TRUE(victim.Used);
  EXPECT_EQ(Started(), std::vector<int>{});
  // The blast comes when Step reaches 2, so the victim outlives update 13. Its centre (119, 90)
  // lies within columns 85..133 and rows 80..118.
  weapons.UpdateObjects();  // 14
  EXPECT_EQ(o.Step, 2);
  EXPECT_FALSE(victim.Used);
  EXPECT_EQ(play.InCount, 0);
  EXPECT_EQ(Started(), std::vector<int>{5});
  weapons.UpdateObjects();  // 15
  EXPECT_EQ(o.Kind, ObjectKind::None);
}

TEST_F(WeaponTest, TheBlastBoxTakesCentresOnItsEdgesAndSparesWaitingGubbos) {
  struct Case {
    int cx, cy;  // gubbo centre
    bool removed;
  };
  // Explosion box columns 200..248, rows 50..88.
  const Case cases[] = {{200, 50, true},  {248, 88, true},  {199, 70, false}, {249, 70, false},
                        {220, 49, false}, {220, 89, false}, {224, 69, true}};
  int n = 1;
  // Put takes a corner, hence the 9 less. Dying shields a gubbo from shots but not from a blast.
  for (const Case& c : cases) Put(n++, c.cx - 9, c.cy - 9, Dying, 1);
  Gubbo& waiting = Put(n, 215, 60, Fall);
  waiting.Init = 9;
  Object(1, ObjectKind::Explosion, 200, 50, 1);
  weapons.UpdateObjects();
  n = 1;
  for (const Case& c : cases) {
    EXPECT_EQ(!gubbos.Record(n++).Used, c.removed) << c.cx << "," << c.cy;
  }
  EXPECT_TRUE(waiting.Used);
}

TEST_F(WeaponTest, AMineUnderAGroupMakesOneExplosionThatTakesLateComersToo) {
  Fill(0, 100, 639, 149, 1);
  WeaponObject& mine = Object(1, ObjectKind::Mine, 300, 82);
  Gubbo& waiting = Put(5, 300, 81, WalkRight);
  waiting.Init = 50;
  weapons.UpdateObjects();
  EXPECT_EQ(mine.Kind, ObjectKind::Mine);  // waiting gubbos do not set it off
  for (int n = 1; n <= 3; ++n) Put(n, 296 + 3 * n, 81, 7);
  weapons.UpdateObjects();
  EXPECT_EQ(mine.Kind, ObjectKind::Explosion);
  EXPECT_EQ(mine.X, 285);
  EXPECT_EQ(mine.Y, 80);  // 72, then the drop of a new explosion
  EXPECT_EQ(Busy(), 1);
  // Its centre (329, 90) lies within the explosion's columns 285..333. Positions are tested at the
  // blast, two updates after the mine went off, so arriving late does not spare it.
  Gubbo& lateComer = Put(4, 320, 81, 7);
  weapons.UpdateObjects();
  EXPECT_EQ(Busy(), 1);
  weapons.UpdateObjects();
  for (int n = 1; n <= 4; ++n) EXPECT_FALSE(gubbos.Record(n).Used) << n;
  EXPECT_FALSE(lateComer.Used);
  EXPECT_TRUE(waiting.Used);
  weapons.UpdateObjects();
  EXPECT_EQ(Busy(), 0);
}

TEST_F(WeaponTest, ObjectsFallEightRowsPerUpdateAndRestOnTheGround) {
  Fill(0, 100, 639, 149, 1);
  WeaponObject& bomb = Object(1, ObjectKind::Bomb, 100, 40);
  WeaponObject& mine = Object(2, ObjectKind::Mine, 200, 40);
  // The last fall is cut short: from 80 only 2 rows remain to the resting place at 82.
  const int expected[] = {48, 56, 64, 72, 80, 82, 82};
  for (const int y : expected) {
    weapons.UpdateObjects();
    EXPECT_EQ(bomb.Y, y);
    EXPECT_EQ(mine.Y, y);
  }
  EXPECT_EQ(mine.Step, 0);
}

TEST_F(WeaponTest, AFallingMineGoesOffInMidAir) {
  WeaponObject& mine = Object(1, ObjectKind::Mine, 300, 20);
  Put(1, 300, 30, 7);  // floating gubbo, centre (309, 39)
  // The mine looks for gubbos before it falls: this update still tests rows 20..38 and misses the
  // centre at 39, which the next one finds.
  weapons.UpdateObjects();
  EXPECT_EQ(mine.Kind, ObjectKind::Mine);  // box rows 28..46 after the fall
  weapons.UpdateObjects();
  EXPECT_EQ(mine.Kind, ObjectKind::Explosion);
}

TEST_F(WeaponTest, ObjectsBelowTheWorldAreRemoved) {
  struct Case {
    int y;
    int updates;  // until the slot is free
  };
  // With no ground filled in, a mine goes once its fall reaches 133: 125 + 8 does so at once,
  // while 124 stops at 132 and needs a second update.
  for (const Case c : {Case{140, 1}, Case{133, 1}, Case{125, 1}, Case{124, 2}, Case{110, 3}}) {
    WeaponObject& o = Object(1, ObjectKind::Mine, 300, c.y);
    int updates = 0;
    while (o.Kind != ObjectKind::None && updates < 10) {
      weapons.UpdateObjects();
      ++updates;
    }
    EXPECT_EQ(updates, c.updates) << c.y;
  }
}

TEST_F(WeaponTest, ObjectsAtTheWorldsLeftEdgeRestOnItsSolidOutside) {
  // An explosion made at the left edge tests a column outside the world, which is solid.
  WeaponObject& mine = Object(1, ObjectKind::Mine, 2, 60);
  // The centre (9, 64) lies in the mine's box and sets it off. The explosion's corner is 2 - 15 =
  // -13 and 60 - 10 = 50, with no 8-row drop added.
  Put(1, 0, 55, 7);
  weapons.UpdateObjects();
  ASSERT_EQ(mine.Kind, ObjectKind::Explosion);
  EXPECT_EQ(mine.X, -13);
  EXPECT_EQ(mine.Y, 50);
}

}  // namespace
}  // namespace gubbos::gameplay
