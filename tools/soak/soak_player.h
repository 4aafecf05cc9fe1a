// A careless but persistent player: random input of every kind, biased so that it reaches
// every screen and every level. Every choice comes from its own seeded generator, so a run
// repeats exactly.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>

#include "gameplay/play_loop.h"
#include "platform/headless/headless_machine.h"
#include "soak/soak_screens.h"

namespace gubbos::shell {
struct Program;
}

namespace gubbos::soak {

// splitmix64: small, fast and the same everywhere.
class Rng {
 public:
  explicit Rng(std::uint64_t seed) : state_(seed) {}
  std::uint64_t Next();
  int Below(int n);              // 0..n-1, 0 when n <= 0
  int Range(int low, int high);  // low..high inclusive
  bool Chance(double p);

 private:
  std::uint64_t state_;
};

struct PlayerSettings {
  // An attempt is given up with Esc after a time drawn from this range (retraces).
  std::int64_t attemptMinRetraces = 2000;
  std::int64_t attemptMaxRetraces = 20000;
  // Chance that a visit of the title screen ends the program with Esc.
  double quitChance = 0.03;
};

struct PlayerCounts {
  std::int64_t keys = 0;
  std::int64_t clicks = 0;
  std::int64_t drags = 0;
  std::int64_t validCodes = 0;    // codes typed that name a level
  std::int64_t invalidCodes = 0;  // codes that start level 1 by not matching
  std::int64_t pauses = 0;
  std::int64_t chords = 0;  // the inspector chord held
  std::int64_t inspectorEdits = 0;
  std::int64_t aimedShots = 0;
  std::int64_t giveUps = 0;   // Esc after the attempt took too long
  std::int64_t unsticks = 0;  // generic input on a screen it could not tell
};

// What the driver tells the player at every retrace.
struct Observation {
  std::int64_t retrace = 0;
  Screen screen = Screen::Text;
  const shell::Program* program = nullptr;
  std::optional<gameplay::PlayResult> lastResult;
  std::uint8_t lastResultLevel = 0;
  const std::array<std::int64_t, 11>* attemptsPerLevel = nullptr;
};

class Player {
 public:
  Player(std::uint64_t seed, PlayerSettings settings);

  // Looks at the screen and feeds this retrace's input.
  void Step(const Observation& obs, platform::HeadlessMachine& machine);

  // The level the code typed last should start; taken once.
  std::optional<std::uint8_t> TakeExpectedLevel();

  const PlayerCounts& counts() const { return counts_; }
  bool buttonDown() const { return buttonDown_; }

 private:
  struct Action {
    enum class Kind { Move, Down, Up, Key, Shift, AimNext, MiniMapTo, ExpectLevel };
    int delay = 0;  // retraces after the previous action
    Kind kind = Kind::Move;
    int x = 0, y = 0;
    std::uint8_t scan = 0, ascii = 0;
  };
  enum class Temper { Sharp, Sloppy, Idle };

  // Plan building: each call appends one action; Wait delays the next one.
  void Wait(int retraces) { pendingDelay_ += retraces; }
  void Push(Action a);
  void MoveTo(int x, int y);
  void Down();
  void Up();
  void Click(int x, int y, int hold);
  void Key(std::uint8_t scan, std::uint8_t ascii);
  void Char(char c);
  void Shift(std::uint8_t bits);

  void Execute(const Action& a, const Observation& obs, platform::HeadlessMachine& machine);
  void Plan(const Observation& obs);
  void PlanTitle();
  void PlanCode(const Observation& obs);
  void PlanLevelIntro();
  void PlanPlay(const Observation& obs);
  void PlanInspector();
  void PlanStalled();
  void PlanResult(const Observation& obs);
  void PlanInfo();
  void PlanText();
  void PlanTransition();

  // Play gestures.
  void SelectWeapon(int weapon);
  void SniperShot(const Observation& obs);
  void MachineGunSweep(const Observation& obs);
  void DropObject(const Observation& obs, int weapon);
  void RandomClick();
  void Drag();
  void Scroll();
  void PauseAndResume();
  void JunkKeys(int count, bool allowEsc);
  void Chord();

  struct KeyPress {
    std::uint8_t scan, ascii;
  };
  KeyPress RandomKey(bool allowEsc);
  // A key whose character is not a letter, for the code screen.
  KeyPress NonLetterKey();
  std::string RandomLetters(int length);
  std::string FieldText(char field);

  Rng rng_;
  PlayerSettings settings_;
  PlayerCounts counts_;
  std::deque<Action> queue_;
  int pendingDelay_ = 0;
  Screen family_ = Screen::Text;
  std::int64_t screenSince_ = 0;
  bool buttonDown_ = false;
  std::uint8_t shiftBits_ = 0;
  // The attempt in play.
  Temper temper_ = Temper::Sloppy;
  std::int64_t attemptStart_ = 0;
  std::int64_t attemptLimit_ = 0;
  bool givingUp_ = false;
  // The code screen.
  std::string typed_;
  std::optional<std::uint8_t> expectedLevel_;
  std::int64_t lastRetrace_ = 0;
};

}  // namespace gubbos::soak
