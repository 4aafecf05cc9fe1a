// A player for tests: it watches a running attempt the way a person watches the screen and
// answers only through the machine's mouse, at a person's speed. Everything it goes by is on
// the screen as shown: the gubbos in the view and on the mini-map, the view's place from the
// mini-map's outline, the chosen weapon with its rounds and the Out and In numbers as the
// panel prints them, a new frame when the machine shows one, the end of play when the picture
// fades. Besides, it knows what a person knows who has seen the level once: the sprites, the
// play font, the level's picture, its intro screen's numbers, where its hatch and computer
// stand and the rounds each weapon starts with; and where its own hand has put the pointer.
// It never reads or writes game state.
//
//   ReferencePlayer player(machine, program, level, ReferencePlayerSettings::Casual());
//   machine.onRetrace = [&](std::int64_t) { player.OnRetrace(); };
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "gameplay/level_table.h"
#include "gameplay/play_loop.h"
#include "platform/headless/headless_machine.h"
#include "shell/program.h"
#include "support/panel_reading.h"

namespace gubbos::testing {

struct ReferencePlayerSettings {
  // The farthest the pointer travels in one frame, screen pixels.
  int pointerSpeed = 14;
  // Frames at least between choosing one target and choosing the next (about 7 a second).
  int decisionFrames = 10;
  // A gubbo that has just come into sight is noticed this many frames later (a fifth of a
  // second).
  int reactionFrames = 15;
  // Frames the button stays down: a tap on the machine gun (each frame down fires a round),
  // and every other click.
  int tapFrames = 1;
  int clickFrames = 3;
  // Frames the button stays up at least between two presses.
  int gapFrames = 2;
  // Each aim lands up to this many pixels off the point meant, in either direction.
  int aimError = 1;
  // Drops every bomb and mine on the spot where the gubbos land below the hatch, and does
  // nothing else.
  bool oneTrick = false;
  // Seeds the hand's unsteadiness.
  std::uint32_t handSeed = 1;

  // About 0.3 s to react, two actions a second, aim within 4 pixels.
  static ReferencePlayerSettings Casual();
  // The default: quick, steady, seven choices a second.
  static ReferencePlayerSettings Good();
  static ReferencePlayerSettings OneTrick();
  // "casual", "good", "one-trick"; anything else is the good player.
  static ReferencePlayerSettings Named(const std::string& name);
};

// A screen point the hand moves to, and whether it presses there.
struct HandGoal {
  enum class Kind { Rest, Button, MiniMap, Shoot, Place, Sweep };
  Kind kind = Kind::Rest;
  int x = 160, y = 75;
  bool press = false;
  int hold = 1;
  int tolerance = 0;
};

class ReferencePlayer {
 public:
  // The program is looked at only for the sprites it loaded; level is the one being played.
  ReferencePlayer(platform::HeadlessMachine& machine, const shell::Program& program, int level,
                  ReferencePlayerSettings settings = {});

  // Once per retrace, from HeadlessMachine::onRetrace.
  void OnRetrace();

  struct Stats {
    int presses = 0;               // left-button presses of every kind
    int targetChoices = 0;         // gubbos (or places) picked as the next thing to deal with
    int weaponChanges = 0;         // presses on a weapon button
    int scrolls = 0;               // presses on the mini-map
    int shots = 0;                 // presses in the view
    int longestStep = 0;           // the farthest the pointer moved in one retrace (rounded up)
    int closestChoices = 1 << 30;  // fewest retraces between two target choices
  };
  const Stats& stats() const { return stats_; }

  // A gubbo as the screen shows it: a patch of gubbo colours, world coordinates of its
  // middle, followed from frame to frame.
  struct Sighting {
    int id = 0;
    int x = 0, y = 0;
    int vx = 0, vy = 0;    // movement per frame since it was last seen
    int pixels = 0;        // gubbo-coloured pixels: several gubbos in one place make one big patch
    int age = 0;           // frames it has been followed
    bool falling = false;  // it was coming down the frame before
  };
  const std::vector<Sighting>& sightings() const { return sightings_; }

 private:
  enum class Plan { None, Shoot, Mine, Bomb };

  void LearnGubboColours();
  bool Faded() const;
  void ReadPanel(const ShownScreen& screen);
  void Look(const ShownScreen& screen);
  const Sighting* Find(int id) const;
  bool InView(int worldX) const;
  int ChooseTarget() const;
  // Gubbos a blast at this sighting would take along, itself included.
  int CrowdAround(const Sighting& s) const;
  int GubbosIn(const Sighting& s) const;
  void ChoosePlan();
  HandGoal GoalFor();
  HandGoal OneTrickGoal();
  HandGoal FinaleGoal();
  void PlanSweep();
  HandGoal FinaleGunGoal();
  HandGoal ButtonGoal(std::uint8_t weapon) const;
  HandGoal MiniMapGoal(int worldX) const;
  void Choose(Plan plan, int target, std::uint8_t weapon);
  int Wobble();
  void MoveTowards(int x, int y);
  void Press(int hold);
  void Release();

  platform::HeadlessMachine& machine_;
  const shell::Program& program_;
  ReferencePlayerSettings settings_;
  std::uint32_t hand_;

  const int level_;
  const gameplay::LevelEntry& entry_;
  const gameplay::LevelSetupEntry& setup_;

  std::int64_t time_ = 0;  // retraces seen during the attempt
  bool started_ = false, over_ = false;
  // The palette as play began: the end fades it.
  std::array<std::uint8_t, platform::kDacBytes> shownPalette_{};
  int pointerX_ = 160, pointerY_ = 50;
  bool down_ = false;
  int downFor_ = 0, holdFor_ = 0, upFor_ = 0;
  // Retraces since the machine last showed a new frame: while the game waits for the button to
  // come up nothing on the screen moves, and a person lets go.
  std::int64_t lastShown_ = 0;
  int frozenFor_ = 0;
  int frames_ = 0;  // frames seen since play began

  // What the panel last printed legibly (the arrow may lie over it); each weapon's rounds as
  // last seen, the level's starting figures until then.
  std::array<int, 4> ammo_{};
  std::uint8_t selected_ = gameplay::kNoWeapon;
  int outCount_ = 0, inCount_ = 0;

  // What a gubbo looks like: colours of its walking and falling frames that no other moving
  // thing uses; and how many of them a single gubbo shows.
  std::array<bool, 256> gubboColour_{};
  int pixelsPerGubbo_ = 1;
  std::array<bool, 256> mineColour_{};
  std::vector<Sighting> sightings_;
  std::vector<std::pair<int, int>> onMap_;  // world points where the mini-map shows gubbos
  int nextId_ = 1;
  int scrollX_ = 0;

  Plan plan_ = Plan::None;
  int target_ = 0;
  std::uint8_t weapon_ = gameplay::kNoWeapon;
  std::int64_t chosenAt_ = -1000;
  bool placed_ = false;
  int aimDx_ = 0, aimDy_ = 0;
  // The finale's sweep: the points still to pass along the row, as last planned, and whether
  // the hand has reached the row's end to start from.
  int sweepDir_ = 0;
  std::vector<std::pair<int, int>> sweepPath_;
  bool sweeping_ = false;
  // The one trick: where the first gubbo was seen to land, and when the spot was last armed.
  bool haveSpot_ = false;
  int spotX_ = 0, spotY_ = 0;
  int firstFaller_ = 0;  // the sighting followed down from the hatch
  std::int64_t armedAt_ = -1000;

  Stats stats_;
};

}  // namespace gubbos::testing
