// A player for tests: it watches a running attempt the way a person watches the screen and
// answers only through the machine's mouse, at a person's speed. It never writes
// game state.
//
//   ReferencePlayer player(machine, program);
//   machine.onRetrace = [&](std::int64_t) { player.OnRetrace(); };
#pragma once

#include <array>
#include <cstdint>

#include "gameplay/play_loop.h"
#include "platform/headless/headless_machine.h"
#include "shell/program.h"

namespace gubbos::testing {

struct ReferencePlayerSettings {
  // The farthest the pointer travels in one frame, screen pixels.
  int pointerSpeed = 14;
  // Frames at least between choosing one target and choosing the next (about 7 a second).
  int decisionFrames = 10;
  // A gubbo that has just come out of the hatch is noticed this many frames later (a fifth
  // of a second).
  int reactionFrames = 15;
  // Frames the button stays down: a tap on the machine gun (each frame down fires a round),
  // and every other click.
  int tapFrames = 2;
  int clickFrames = 3;
  // Frames the button stays up at least between two presses.
  int gapFrames = 2;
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
  ReferencePlayer(platform::HeadlessMachine& machine, const shell::Program& program,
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

 private:
  enum class Plan { None, Shoot, Mine, Bomb };

  const gameplay::Play& play() const { return program_.play; }
  bool Noticed(int n) const;
  bool Alive(int n) const;
  bool InView(int worldX) const;
  int ChooseTarget() const;
  // Gubbos a blast at gubbo n would take along, n included.
  int CrowdAround(int n) const;
  // Gubbos waiting behind the hatch or in the level and not yet hit.
  int StillToStop() const;
  void ChoosePlan();
  HandGoal GoalFor();
  HandGoal FinaleGoal();
  HandGoal ButtonGoal(std::uint8_t weapon) const;
  HandGoal MiniMapGoal(int worldX) const;
  void Choose(Plan plan, int target, std::uint8_t weapon);
  void MoveTowards(int x, int y);
  void Press(int hold);
  void Release();

  platform::HeadlessMachine& machine_;
  const shell::Program& program_;
  ReferencePlayerSettings settings_;

  std::int64_t time_ = 0;  // retraces seen during the attempt
  bool started_ = false;
  int pointerX_ = 160, pointerY_ = 50;
  bool down_ = false;
  int downFor_ = 0, holdFor_ = 0, upFor_ = 0;
  // Retraces since the game last finished a frame: while it waits for the button to come up
  // nothing on the screen moves, and a person lets go.
  std::uint32_t lastFrame_ = 0;
  int frozenFor_ = 0;

  // First retrace at which each record was seen in the level (-1: not yet).
  std::array<std::int64_t, gameplay::kGubboCount + 1> seenAt_{};

  Plan plan_ = Plan::None;
  int target_ = 0;
  std::uint8_t weapon_ = gameplay::kNoWeapon;
  std::int64_t chosenAt_ = -1000;
  bool placed_ = false;
  int sweepDir_ = 0;

  Stats stats_;
};

}  // namespace gubbos::testing
