/*
 * Plays the part of a careless user, turning what is seen of the program at a retrace into mouse,
 * key and shift input for the headless machine. Step is the driver: it notices a change of screen,
 * asks the planner for that screen to fill a queue of delayed actions when the queue is empty, and
 * executes those that are due. Random choices come from one seeded generator, so adding, dropping
 * or reordering a draw changes the rest of a seed's run. Planners read the program as it is at
 * planning time, while aiming actions look again when they execute. The button state, the delay
 * not yet spent and the attempt's temper and time limit carry over from one plan to the next.
 */
#include "soak/soak_player.h"

#include <algorithm>

#include "gameplay/level_table.h"
#include "gameplay/panel.h"
#include "input/keyboard.h"
#include "shell/program.h"

namespace gubbos::soak {

namespace {

constexpr std::uint8_t kChordBits = 0x07;  // right Shift, left Shift, Ctrl
constexpr int kViewRows = gameplay::kViewRows;

// Keys a PC keyboard sends that have no character.
constexpr std::array<std::uint8_t, 22> kBareScans{
    59, 60, 61, 62, 63, 64, 65, 66, 67, 68, 0x85, 0x86,  // F1-F12
    72, 75, 77, 80,                                      // cursor keys
    71, 79, 73, 81, 82, 83};                             // Home End PgUp PgDn Ins Del

bool IsLetter(std::uint8_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// What the code screen makes of a row of keys: letters upper-cased up to ten, Backspace
// takes one off; then the levels' codes are matched exactly from the last level down.
std::uint8_t LevelForCode(const std::string& code) {
  // Level 1 is not compared, because 1 is also the answer for a row of letters that matches
  // nothing. A caller that gets 1 therefore knows just that no later level was named.
  for (int level = gameplay::kLevelCount; level > 1; --level) {
    if (code == gameplay::Level(level).LevelCode) return static_cast<std::uint8_t>(level);
  }
  return 1;
}

}  // namespace

// ---- Rng

std::uint64_t Rng::Next() {
  // A fixed odd step is added to the state and the sum is then mixed, so the sequence depends on
  // the seed alone. The unsigned arithmetic is meant to wrap around.
  std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// Gives 0 to n - 1. For n of zero or less it returns 0 without drawing, so such a call leaves the
// sequence where it was.
int Rng::Below(int n) { return n <= 0 ? 0 : static_cast<int>(Next() % static_cast<unsigned>(n)); }

// Both ends are included: Range(1, 4) is 1 + Below(4), so 1 to 4. With high below low the result
// is low.
int Rng::Range(int low, int high) { return low + Below(high - low + 1); }

// The top 53 bits fill a double exactly and scale to a value from 0 up to but not including 1. So
// p = 0 never succeeds and p = 1 always does, and a number is drawn either way.
bool Rng::Chance(double p) { return static_cast<double>(Next() >> 11) * 0x1.0p-53 < p; }

// ---- plan building

Player::Player(std::uint64_t seed, PlayerSettings settings) : rng_(seed), settings_(settings) {}

// Moves the pending delay onto the new action, overwriting whatever delay it came with. A wait
// therefore belongs to the action pushed after it, and one left at the end of a plan is spent by
// the first action of the next plan.
void Player::Push(Action a) {
  a.delay = pendingDelay_;
  pendingDelay_ = 0;
  queue_.push_back(a);
}

void Player::MoveTo(int x, int y) {
  Action a;
  a.kind = Action::Kind::Move;
  a.x = x;
  a.y = y;
  Push(a);
}

void Player::Down() { Push({0, Action::Kind::Down}); }
void Player::Up() { Push({0, Action::Kind::Up}); }

// The hold becomes the delay of the release. With hold 2 the button goes up two steps after it
// went down; with hold 0 both happen within one retrace. The click is counted when planned, so it
// still counts if a change of screen drops it from the queue.
void Player::Click(int x, int y, int hold) {
  MoveTo(x, y);
  Down();
  Wait(hold);
  Up();
  ++counts_.clicks;
}

void Player::Key(std::uint8_t scan, std::uint8_t ascii) {
  Action a;
  a.kind = Action::Kind::Key;
  a.scan = scan;
  a.ascii = ascii;
  Push(a);
}

void Player::Char(char c) {
  // A character with no key of its own is skipped and pushes nothing, which leaves the pending
  // delay for the next action.
  if (auto key = platform::KeyForChar(c)) Key(key->first, key->second);
}

// The bits travel in the action's scan field. They replace the whole shift state rather than
// adding to it, so Shift(0) releases everything.
void Player::Shift(std::uint8_t bits) {
  Action a;
  a.kind = Action::Kind::Shift;
  a.scan = bits;
  Push(a);
}

// Draws until a key passes the filter. Of 100 draws about 40 are characters, 35 keys without a
// character, 7 Enter, 5 Backspace, 3 Tab, 5 Esc and 5 arbitrary byte pairs.
Player::KeyPress Player::RandomKey(bool allowEsc) {
  for (;;) {
    KeyPress k{};
    const int kind = rng_.Below(100);
    if (kind < 40) {
      static constexpr std::string_view kChars =
          "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 -=[];',./`\\!@#$%^&*()";
      const auto key = platform::KeyForChar(
          kChars[static_cast<std::size_t>(rng_.Below(static_cast<int>(kChars.size())))]);
      if (!key) continue;
      k = {key->first, key->second};
    } else if (kind < 75) {
      k = {kBareScans[static_cast<std::size_t>(rng_.Below(kBareScans.size()))], 0};
    } else if (kind < 82) {
      k = {input::kScanEnter, 13};
    } else if (kind < 87) {
      k = {input::kScanBackspace, 8};
    } else if (kind < 90) {
      k = {15, 9};  // Tab
    } else if (kind < 95) {
      k = {input::kScanEsc, 27};
    } else {
      // Whatever a strange keyboard or a key code table might deliver.
      k = {static_cast<std::uint8_t>(rng_.Below(256)), static_cast<std::uint8_t>(rng_.Below(256))};
    }
    // Both halves are tested because the arbitrary pairs can carry Esc's scan code or its
    // character alone, and either might be taken for Esc.
    if (!allowEsc && (k.scan == input::kScanEsc || k.ascii == 27)) continue;
    return k;
  }
}

// Redraws until the key is neither a letter, Enter nor Backspace, judged by scan code and by
// character. Esc can still come back, since RandomKey is asked to allow it.
Player::KeyPress Player::NonLetterKey() {
  for (;;) {
    KeyPress k = RandomKey(true);
    if (!IsLetter(k.ascii) && k.scan != input::kScanEnter && k.scan != input::kScanBackspace &&
        k.ascii != 13 && k.ascii != 8)
      return k;
  }
}

std::string Player::RandomLetters(int length) {
  std::string s;
  for (int i = 0; i < length; ++i) {
    const char c = static_cast<char>('A' + rng_.Below(26));
    s.push_back(rng_.Chance(0.3) ? static_cast<char>(c - 'A' + 'a') : c);
  }
  return s;
}

// ---- one retrace

void Player::Step(const Observation& obs, platform::HeadlessMachine& machine) {
  lastRetrace_ = obs.retrace;
  // Stalled and Inspector count as part of Play, so entering them does not clear the queue.
  // PauseAndResume and Chord depend on this: the click that ends the pause and the release of the
  // keys are already queued when the screen changes.
  Screen family = obs.screen;
  if (family == Screen::Stalled || family == Screen::Inspector) family = Screen::Play;
  if (family != family_) {
    // A new screen: what was planned for the old one no longer fits.
    queue_.clear();
    // Dropped along with the queue, or the first action on the new screen would inherit a wait
    // meant for the old one. The button state is kept, because the machine's button may really
    // still be down; most planners release it first.
    pendingDelay_ = 0;
    family_ = family;
    screenSince_ = obs.retrace;
    if (family == Screen::Play) {
      // The finale is won only by a sharp hand, and its screens are worth reaching.
      const bool finale = obs.program && obs.program->play.Level == gameplay::kLevelCount;
      const int t = rng_.Below(100);
      // For an ordinary level t splits 45 Sharp, 43 Sloppy and 12 Idle; for the finale it splits
      // 70, 18 and 12. A t of 60 is thus Sloppy on level 3 but Sharp in the finale.
      temper_ = t < (finale ? 70 : 45) ? Temper::Sharp : t < 88 ? Temper::Sloppy : Temper::Idle;
      attemptStart_ = obs.retrace;
      attemptLimit_ = rng_.Range(static_cast<int>(settings_.attemptMinRetraces),
                                 static_cast<int>(settings_.attemptMaxRetraces));
      givingUp_ = false;
    }
  }
  if (queue_.empty()) Plan(obs);
  // Runs actions until one still has a delay, so a group without waits happens in a single
  // retrace. An action with delay 2 is counted down in this step and the next, and executes in the
  // one after.
  while (!queue_.empty()) {
    Action& a = queue_.front();
    if (a.delay > 0) {
      --a.delay;
      break;
    }
    // Copied before the pop, because a refers to the queue's front element and dangles once that
    // is removed.
    const Action now = a;
    queue_.pop_front();
    Execute(now, obs, machine);
  }
}

// Hands the expected level over once and clears it, so an old expectation cannot be held against a
// later attempt. It is empty when no code has been entered since the last call.
std::optional<std::uint8_t> Player::TakeExpectedLevel() {
  auto level = expectedLevel_;
  expectedLevel_.reset();
  return level;
}

namespace {

struct Target {
  int x, y;
};

// The lowest-numbered gubbo in the level that is not dying and that the view shows.
std::optional<Target> VisibleGubbo(const shell::Program& program) {
  const auto& play = program.play;
  for (int n = 1; n <= gameplay::kGubboCount; ++n) {
    const gameplay::Gubbo& g = play.gubbos.Record(n);
    if (!g.InLevel() || g.Job == gameplay::Dying) continue;
    // A point of its box inside the view, off the columns that scroll.
    const int left = g.X - play.ScrollX;
    const int top = static_cast<int>(g.Y);
    // Starts from the middle of the box and pulls the point into the view; the gubbo counts as
    // visible if the point is still inside its box. With left = -12 the middle is -3, pulled to 1,
    // and the box reaches 6, so it can be hit. With left = -20 the box ends at -2 and it is passed
    // over.
    const int x = std::clamp(left + 9, 1, 318);
    const int y = std::clamp(top + 9, 0, kViewRows - 1);
    if (x >= left && x <= left + 18 && y >= top && y <= top + 18) return Target{x, y};
  }
  return std::nullopt;
}

// The world column of any gubbo in the level, seen or not.
std::optional<int> AnyGubboColumn(const shell::Program& program) {
  const auto& play = program.play;
  for (int n = 1; n <= gameplay::kGubboCount; ++n) {
    const gameplay::Gubbo& g = play.gubbos.Record(n);
    // The result is a world column, without the scroll taken off, because MiniMapTo does its own
    // conversion. Gubbos at row 150 or lower down are passed over.
    if (g.InLevel() && g.Job != gameplay::Dying && g.Y < 150) return g.X + 9;
  }
  return std::nullopt;
}

}  // namespace

void Player::Execute(const Action& a, const Observation& obs, platform::HeadlessMachine& machine) {
  switch (a.kind) {
    case Action::Kind::Move:
      machine.moveMouse(a.x, a.y);
      break;
    case Action::Kind::Down:
      // Tracked at execution and not when planned, so the flag matches what the machine was last
      // told even if queued actions were thrown away.
      buttonDown_ = true;
      machine.setButtons(1);
      break;
    case Action::Kind::Up:
      buttonDown_ = false;
      machine.setButtons(0);
      break;
    case Action::Kind::Key:
      machine.typeKey(a.scan, a.ascii);
      ++counts_.keys;
      break;
    case Action::Kind::Shift:
      shiftBits_ = a.scan;
      machine.setShiftBits(a.scan);
      break;
    case Action::Kind::AimNext:
      // The target is looked up now because gubbos move between planning and shooting. If none is
      // visible, or the game is paused or inspected, the pointer stays put and the press queued
      // behind it still happens.
      if (obs.program && obs.screen == Screen::Play) {
        if (auto t = VisibleGubbo(*obs.program)) {
          machine.moveMouse(t->x, t->y);
          ++counts_.aimedShots;
        }
      }
      break;
    case Action::Kind::MiniMapTo: {
      // A press on the mini-map centres the view on the pressed column.
      const int x = std::clamp(266 + (a.x - 160) / 10, 250, 313);
      // Ten world columns make one map column, with column 160 at 266. Column 360 gives 266 + 20 =
      // 286, and column 9 gives 266 - 15 = 251. The clamp holds the result between 250 and 313.
      machine.moveMouse(x, rng_.Range(160, 189));
      break;
    }
    case Action::Kind::ExpectLevel:
      // Set at execution, in the same retrace as the Enter queued right behind it. A code plan
      // dropped halfway therefore announces no level.
      expectedLevel_ = static_cast<std::uint8_t>(a.x);
      break;
  }
}

// ---- planning, by screen

void Player::Plan(const Observation& obs) {
  // Chooses by the exact screen, not by Step's merged one. The planners for Stalled and Inspector
  // run when the queue has run dry there, that is, when no earlier gesture is still going to lead
  // out.
  switch (obs.screen) {
    case Screen::Title:
      PlanTitle();
      break;
    case Screen::CodeEntry:
      PlanCode(obs);
      break;
    case Screen::LevelIntro:
      PlanLevelIntro();
      break;
    case Screen::Play:
      PlanPlay(obs);
      break;
    case Screen::Inspector:
      PlanInspector();
      break;
    case Screen::Stalled:
      PlanStalled();
      break;
    case Screen::Result:
    case Screen::Killed:
    case Screen::Final:
      PlanResult(obs);
      break;
    case Screen::Instructions:
    case Screen::Contact:
      PlanInfo();
      break;
    case Screen::Text:
      PlanText();
      break;
    case Screen::Logo:
    case Screen::Transition:
      PlanTransition();
      break;
  }
}

void Player::PlanTitle() {
  if (buttonDown_) Up();
  // Now and then watch the scroller for a long while; usually move on soon.
  Wait(rng_.Chance(0.08) ? rng_.Range(600, 4000) : rng_.Range(10, 300));
  if (rng_.Chance(0.3)) {
    for (int i = rng_.Range(1, 4); i > 0; --i) {
      KeyPress k = RandomKey(false);
      // F1 and F2 are left out, and Esc is barred by the argument, so that stray keys do not
      // decide how the title is left before the choice below is made.
      if (k.scan == input::kScanF1 || k.scan == input::kScanF2) continue;
      Key(k.scan, k.ascii);
      Wait(rng_.Range(1, 30));
    }
  }
  if (rng_.Chance(0.2)) Click(rng_.Range(0, 319), rng_.Range(0, 199), rng_.Range(1, 5));
  // Quitting is tried first, at the configured chance. Of the remaining cases a fifth press F2 and
  // the rest F1.
  if (rng_.Chance(settings_.quitChance)) {
    Key(input::kScanEsc, 27);
  } else if (rng_.Chance(0.2)) {
    Key(input::kScanF2, 0);
  } else {
    Key(input::kScanF1, 0);
  }
  Wait(rng_.Range(20, 60));
}

void Player::PlanCode(const Observation& obs) {
  if (buttonDown_) Up();
  Wait(rng_.Range(5, 60));
  // The code, before keyboard accidents.
  std::string code;
  const int choice = rng_.Below(100);
  if (choice < 55 && obs.attemptsPerLevel) {
    // The level played least so far.
    int best = 1;
    // On a tie the later level takes over with chance 0.3, so runs do not always start from the
    // lowest. With levels 1 to 3 tied they come out at about 49, 21 and 30 percent. Index 0 of the
    // counts is not used.
    for (int level = 2; level <= gameplay::kLevelCount; ++level) {
      if ((*obs.attemptsPerLevel)[static_cast<std::size_t>(level)] <
              (*obs.attemptsPerLevel)[static_cast<std::size_t>(best)] ||
          ((*obs.attemptsPerLevel)[static_cast<std::size_t>(level)] ==
               (*obs.attemptsPerLevel)[static_cast<std::size_t>(best)] &&
           rng_.Chance(0.3)))
        best = level;
    }
    code = std::string(gameplay::Level(best).LevelCode);
  } else if (choice < 75) {
    code = std::string(gameplay::Level(rng_.Range(1, gameplay::kLevelCount)).LevelCode);
  } else {
    const std::string valid(gameplay::Level(rng_.Range(2, gameplay::kLevelCount)).LevelCode);
    switch (rng_.Below(5)) {
      case 0:
        code = RandomLetters(rng_.Range(1, 14));
        break;
      case 1:  // a typo
        code = valid;
        // The random letter can equal the one it replaces, leaving the code valid. That is one
        // reason the outcome is judged from the letters entered and not from the branch taken
        // here.
        code[static_cast<std::size_t>(rng_.Below(static_cast<int>(code.size())))] =
            static_cast<char>('A' + rng_.Below(26));
        break;
      case 2:  // too long: the eleventh letter on is dropped
        code = valid + RandomLetters(rng_.Range(1, 8));
        break;
      case 3:
        code = valid.substr(0, valid.size() - 1);
        break;
      default:
        code = RandomLetters(rng_.Range(10, 20));
        break;
    }
  }
  if (rng_.Chance(0.3)) {
    for (char& c : code) {
      if (c >= 'A' && c <= 'Z' && rng_.Chance(0.5)) c = static_cast<char>(c - 'A' + 'a');
    }
  }

  // Type it as the program will read it, slips included.
  std::string entered;
  auto typeLetter = [&](char c) {
    Char(c);
    // Letters past the limit are still typed but not recorded. With twelve typed and ten kept, one
    // Backspace leaves nine, because it removes a kept letter and not a dropped one.
    if (entered.size() < shell::kMaxCodeLength) {
      entered.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c);
    }
    Wait(rng_.Range(1, 6));
  };
  auto backspace = [&] {
    Key(input::kScanBackspace, 8);
    if (!entered.empty()) entered.pop_back();
    Wait(rng_.Range(1, 6));
  };
  if (rng_.Chance(0.1)) backspace();  // on an empty code: nothing
  for (char c : code) {
    if (rng_.Chance(0.08)) {
      // On a full code the slip itself is dropped while its Backspace still takes a good letter.
      // Going through both helpers keeps entered right in that case too.
      typeLetter(static_cast<char>('a' + rng_.Below(26)));
      backspace();
    }
    if (rng_.Chance(0.06)) {
      const KeyPress k = NonLetterKey();
      Key(k.scan, k.ascii);
      Wait(rng_.Range(1, 6));
    }
    typeLetter(c);
  }
  if (rng_.Chance(0.05)) {
    for (int i = rng_.Range(1, 12); i > 0; --i) backspace();
  }
  // Computed from the modelled entry after every slip and correction, so it is the level the
  // program should start. An empty entry counts as neither a valid nor an invalid code.
  const std::uint8_t level = LevelForCode(entered);
  if (level > 1) {
    ++counts_.validCodes;
  } else if (!entered.empty()) {
    ++counts_.invalidCodes;
  }
  Action expect;
  expect.kind = Action::Kind::ExpectLevel;
  expect.x = level;
  Push(expect);
  Key(input::kScanEnter, 13);
  Wait(rng_.Range(20, 60));
}

void Player::PlanLevelIntro() {
  // Half the time a button held over from the last screen stays down, so the press in the click
  // below may arrive with the button already pressed.
  if (buttonDown_ && rng_.Chance(0.5)) Up();
  Wait(rng_.Range(5, 150));
  // Keys typed here wait in the buffer for the play loop.
  if (rng_.Chance(0.1)) {
    const KeyPress k = RandomKey(rng_.Chance(0.1));
    Key(k.scan, k.ascii);
  }
  if (rng_.Chance(0.3)) MoveTo(rng_.Range(-20, 340), rng_.Range(-20, 220));
  Click(rng_.Range(0, 319), rng_.Range(0, 199), rng_.Range(1, 30));
  Wait(rng_.Range(10, 40));
}

// ---- play

void Player::SelectWeapon(int weapon) {
  const gameplay::PanelRect& r = gameplay::PanelButtons[static_cast<std::size_t>(weapon)].rect;
  Click(rng_.Range(r.x1, r.x2), rng_.Range(r.y1, r.y2), rng_.Range(1, 10));
  Wait(rng_.Range(8, 15));
}

void Player::SniperShot(const Observation& obs) {
  const auto& play = obs.program->play;
  if (!VisibleGubbo(*obs.program)) {
    // With no target in view, a press on the mini-map brings one in and the shot is left to a
    // later plan, which sees the scrolled view. Level 10 does not scroll this way and just waits.
    if (auto column = AnyGubboColumn(*obs.program); column && play.Level != 10) {
      Action a;
      a.kind = Action::Kind::MiniMapTo;
      a.x = *column;
      Push(a);
      Down();
      Wait(1);
      Up();
      Wait(rng_.Range(1, 4));
    } else {
      Wait(rng_.Range(2, 12));
    }
    return;
  }
  // Aim and press have no wait between them, so both fall in one retrace and the target cannot
  // move away in between.
  Push({0, Action::Kind::AimNext});
  Down();
  Wait(1);
  Up();
  Wait(play.SelectedWeapon == gameplay::kMachineGun ? rng_.Range(1, 3) : rng_.Range(2, 6));
}

void Player::MachineGunSweep(const Observation& obs) {
  if (!VisibleGubbo(*obs.program)) {
    Wait(rng_.Range(2, 10));
    return;
  }
  Push({0, Action::Kind::AimNext});
  Down();
  // Holds the button for 3 to 40 retraces and aims afresh at each, so the burst follows its target
  // and passes to another gubbo when that one dies or leaves the view.
  for (int i = rng_.Range(3, 40); i > 0; --i) {
    Wait(1);
    Push({0, Action::Kind::AimNext});
  }
  Up();
}

void Player::DropObject(const Observation& obs, int weapon) {
  const auto& play = obs.program->play;
  // The selection is read at planning time, and the clicks on the panel are queued ahead of the
  // drop. No weapon is remembered here, so a selection that did not take is simply tried again by
  // a later plan.
  if (play.SelectedWeapon != weapon) SelectWeapon(weapon);
  if (rng_.Chance(0.5)) {
    // Under the hatch, where every gubbo lands.
    Click(play.SpawnX + 9 - play.ScrollX + rng_.Range(-6, 6), play.SpawnY + rng_.Range(10, 60),
          rng_.Range(1, 4));
  } else if (auto t = VisibleGubbo(*obs.program)) {
    // Unlike AimNext, this position is fixed when planned, so the gubbo may have walked on by the
    // time the object falls.
    Click(t->x + rng_.Range(-8, 8), t->y + rng_.Range(-4, 4), rng_.Range(1, 4));
  } else {
    Click(rng_.Range(0, 319), rng_.Range(0, 149), rng_.Range(1, 4));
  }
  Wait(rng_.Range(3, 30));
}

void Player::RandomClick() {
  int x = rng_.Range(0, 319);
  int y = rng_.Range(0, 199);
  if (rng_.Chance(0.1)) {
    // Off the screen: the driver's range keeps the pointer on it.
    x = rng_.Range(-100, 420);
    y = rng_.Range(-100, 300);
  }
  Click(x, y, rng_.Chance(0.2) ? rng_.Range(10, 80) : rng_.Range(0, 5));
  Wait(rng_.Range(1, 20));
}

void Player::Drag() {
  const bool fromButton = rng_.Chance(0.5);
  if (fromButton) {
    // Starts on one of the first five panel buttons, so that presses which begin on a button and
    // end elsewhere are tried as well.
    const auto& b = gameplay::PanelButtons[static_cast<std::size_t>(rng_.Below(5))].rect;
    MoveTo(rng_.Range(b.x1, b.x2), rng_.Range(b.y1, b.y2));
  } else {
    MoveTo(rng_.Range(0, 319), rng_.Range(0, 199));
  }
  Down();
  for (int i = rng_.Range(2, 8); i > 0; --i) {
    Wait(rng_.Range(1, 6));
    MoveTo(rng_.Range(0, 319), rng_.Range(0, 199));
  }
  Wait(rng_.Range(1, 6));
  Up();
  ++counts_.drags;
  Wait(rng_.Range(1, 10));
}

void Player::Scroll() {
  switch (rng_.Below(3)) {
    case 0:
      for (int i = rng_.Range(1, 8); i > 0; --i) {
        Key(rng_.Chance(0.5) ? input::kScanLeft : input::kScanRight, 0);
        Wait(rng_.Range(1, 4));
      }
      break;
    case 1:
      // The outermost columns scroll the view while the pointer rests there. The second move takes
      // it back inside, or the view would go on scrolling after the gesture.
      MoveTo(rng_.Chance(0.5) ? 0 : 319, rng_.Range(0, 149));
      Wait(rng_.Range(3, 40));
      MoveTo(rng_.Range(40, 280), rng_.Range(0, 149));
      break;
    default: {
      const gameplay::PanelRect& m = gameplay::kMiniMapRect;
      Click(rng_.Range(m.x1, m.x2), rng_.Range(m.y1, m.y2), rng_.Range(0, 6));
      break;
    }
  }
  Wait(rng_.Range(1, 10));
}

void Player::PauseAndResume() {
  const gameplay::PanelRect& p = gameplay::kPauseRect;
  Click(rng_.Range(p.x1, p.x2), rng_.Range(p.y1, p.y2), rng_.Range(0, 5));
  ++counts_.pauses;
  Wait(rng_.Range(10, 400));
  // Presses anywhere else do not end the pause.
  for (int i = rng_.Below(3); i > 0; --i) {
    Click(rng_.Range(0, 319), rng_.Range(0, 155), rng_.Range(0, 4));
    Wait(rng_.Range(2, 30));
  }
  // The second press on the button ends the pause. It is queued together with the first, so
  // resuming does not depend on how the paused screen is recognised.
  Click(rng_.Range(p.x1, p.x2), rng_.Range(p.y1, p.y2), rng_.Range(0, 5));
  Wait(rng_.Range(1, 10));
}

void Player::JunkKeys(int count, bool allowEsc) {
  for (int i = 0; i < count; ++i) {
    const KeyPress k = RandomKey(allowEsc);
    Key(k.scan, k.ascii);
    Wait(rng_.Range(0, 8));
  }
}

void Player::Chord() {
  // Sometimes a Shift or Ctrl alone first: that opens nothing.
  if (rng_.Chance(0.3)) {
    Shift(static_cast<std::uint8_t>(1u << rng_.Below(4)));
    Wait(rng_.Range(1, 10));
  }
  // Replaces the single key that may have been held before, then holds the three chord keys for 1
  // to 3 retraces. The release is queued now and is still carried out if the inspector opens
  // meanwhile.
  Shift(kChordBits);
  ++counts_.chords;
  Wait(rng_.Range(1, 3));
  Shift(0);
}

void Player::PlanPlay(const Observation& obs) {
  if (!obs.program) {
    Wait(5);
    return;
  }
  const auto& play = obs.program->play;
  // Past the limit each plan presses Esc again until the screen changes, since one press may go
  // unheard. The givingUp_ flag keeps the repeats from being counted as further give-ups.
  if (obs.retrace - attemptStart_ > attemptLimit_) {
    // Long enough: give the attempt up, and keep asking until it ends.
    if (buttonDown_) Up();
    Shift(0);
    Key(input::kScanEsc, 27);
    if (!givingUp_) ++counts_.giveUps;
    givingUp_ = true;
    Wait(rng_.Range(20, 60));
    return;
  }
  if (!play.FiringEnabled) {
    // The finale before its gubbos wake: presses do nothing yet.
    if (buttonDown_) Up();
    if (rng_.Chance(0.3)) {
      RandomClick();
    } else {
      MoveTo(rng_.Range(0, 319), rng_.Range(0, 199));
      Wait(rng_.Range(1, 8));
    }
    return;
  }
  // Gestures start with the button up; otherwise their first press would be no new press to the
  // game.
  if (buttonDown_) Up();

  // The weights of the gestures, by temper.
  enum G {
    Snipe,
    Sweep,
    Bomb,
    Mine,
    Select,
    Click,
    DragG,
    ScrollG,
    Pause,
    Keys,
    ChordG,
    Idle,
    Esc
  };
  // The weights stand in the order of the enum above, so a gesture added or moved there must be
  // added or moved in all three rows.
  std::array<int, 13> w{};
  switch (temper_) {
    case Temper::Sharp:
      w = {60, 12, 4, 6, 2, 2, 1, 2, 1, 1, 1, 2, 0};
      break;
    case Temper::Sloppy:
      w = {14, 5, 4, 4, 8, 14, 8, 10, 4, 8, 4, 10, 1};
      break;
    case Temper::Idle:
      w = {4, 1, 1, 1, 1, 5, 1, 3, 1, 3, 1, 50, 1};
      break;
  }
  int total = 0;
  for (int v : w) total += v;
  // Walks along the weights, taking each off until pick falls within one. A Sharp row totals 94; a
  // pick of 70 loses 60 for Snipe, and the 10 left is below 12, so it is Sweep. As pick is below
  // the total, the walk ends inside the array and a weight of 0 is never chosen.
  int pick = rng_.Below(total);
  int g = 0;
  while (pick >= w[static_cast<std::size_t>(g)]) pick -= w[static_cast<std::size_t>(g++)];

  // The range test comes first, so Ammo is not indexed with a selection beyond the guns.
  const bool gunReady =
      play.SelectedWeapon <= gameplay::kGun && play.Ammo[play.SelectedWeapon] > 0 &&
      (play.SelectedWeapon == gameplay::kMachineGun || play.SelectedWeapon == gameplay::kGun);
  switch (g) {
    case Snipe:
    case Sweep:
      if (!gunReady) {
        // Changing weapon uses up this plan and the shot comes in a later one. The order is
        // machine gun, gun, bomb and then mine, which is the last resort and is tried without
        // looking at its count.
        if (play.Ammo[gameplay::kMachineGun] > 0) {
          SelectWeapon(gameplay::kMachineGun);
        } else if (play.Ammo[gameplay::kGun] > 0) {
          SelectWeapon(gameplay::kGun);
        } else {
          DropObject(obs, play.Ammo[gameplay::kBomb] > 0 ? gameplay::kBomb : gameplay::kMine);
        }
      } else if (g == Sweep && play.SelectedWeapon == gameplay::kMachineGun) {
        MachineGunSweep(obs);
      } else {
        SniperShot(obs);
      }
      break;
    case Bomb:
      DropObject(obs, gameplay::kBomb);
      break;
    case Mine:
      DropObject(obs, gameplay::kMine);
      break;
    case Select:
      SelectWeapon(rng_.Below(4));
      break;
    case Click:
      RandomClick();
      break;
    case DragG:
      Drag();
      break;
    case ScrollG:
      Scroll();
      break;
    case Pause:
      PauseAndResume();
      break;
    case Keys:
      if (rng_.Chance(0.1)) {
        // A hand on the keyboard: more keys in one go than the BIOS buffer holds.
        for (int i = rng_.Range(10, 30); i > 0; --i) {
          // No wait separates these keys, so they arrive in a single retrace, before the program
          // can read any of them.
          const KeyPress k = RandomKey(false);
          Key(k.scan, k.ascii);
        }
        Wait(rng_.Range(5, 30));
      }
      JunkKeys(rng_.Range(1, 4), false);
      if (rng_.Chance(0.2)) {
        // Clears the three chord bits, so 0xFF becomes 0xF8, and odd shift states are tried
        // without opening the inspector.
        Shift(static_cast<std::uint8_t>(rng_.Below(256) & ~kChordBits));
        Wait(rng_.Range(1, 20));
        Shift(0);
      }
      break;
    case ChordG:
      Chord();
      break;
    case Idle:
      if (rng_.Chance(0.5)) MoveTo(rng_.Range(0, 319), rng_.Range(0, 199));
      Wait(rng_.Range(5, 120));
      break;
    case Esc:
      Key(input::kScanEsc, 27);
      Wait(rng_.Range(10, 40));
      break;
    default:
      break;
  }
}

// Returns the text to type for one inspector field. A quarter of the time it is nonsense: mostly
// an entry of the table, the empty one included, otherwise a run of up to 30 digits that can
// overflow any integer type.
std::string Player::FieldText(char field) {
  if (rng_.Chance(0.25)) {
    // Nonsense, as a careless hand types it.
    static constexpr std::array<std::string_view, 12> kJunk{
        "",    "-1",  "65535", "4294967296", "99999999999999999999", "abc", " 12", "+7",
        "1e5", "257", "--3",   "0x10"};
    if (rng_.Chance(0.7)) return std::string(kJunk[static_cast<std::size_t>(rng_.Below(12))]);
    std::string s;
    for (int i = rng_.Range(1, 30); i > 0; --i)
      s.push_back(static_cast<char>('0' + rng_.Below(10)));
    return s;
  }
  switch (field) {
    case 'X':
      // Mostly in the world, sometimes just off either side (negative as the low 16 bits).
      return std::to_string(rng_.Chance(0.8) ? rng_.Range(0, 625)
                                             : (rng_.Range(-40, 700) + 65536) % 65536);
    case 'Y':
      // Wrapped the same way as X: -5 becomes 65531, while 220 stays 220.
      return std::to_string(rng_.Chance(0.8) ? rng_.Range(0, 135)
                                             : (rng_.Range(-40, 220) + 65536) % 65536);
    case 'I':
      return std::to_string(rng_.Range(0, 30));
    case 'J': {
      static constexpr std::array<int, 10> kJobs{0, 1, 2, 3, 4, 5, 6, 10, 255, 7};
      return std::to_string(kJobs[static_cast<std::size_t>(rng_.Below(10))]);
    }
    case 'S':
      return std::to_string(rng_.Range(0, 5));
    default:
      return std::to_string(rng_.Below(2));
  }
}

void Player::PlanInspector() {
  if (buttonDown_) Up();
  // Lets go of the chord that opened the window, since holding it on would open the window again
  // after Esc.
  Shift(0);
  Wait(rng_.Range(1, 20));
  for (int ops = rng_.Range(1, 10); ops > 0; --ops) {
    const int kind = rng_.Below(100);
    if (kind < 35) {
      static constexpr std::array<std::uint8_t, 4> kCursor{72, 75, 77, 80};
      for (int i = rng_.Range(1, 6); i > 0; --i) {
        Key(kCursor[static_cast<std::size_t>(rng_.Below(4))], 0);
        Wait(rng_.Range(0, 4));
      }
    } else if (kind < 85) {
      static constexpr std::string_view kFields = "XYIJSU";
      const char field = kFields[static_cast<std::size_t>(rng_.Below(6))];
      Char(rng_.Chance(0.5) ? field : static_cast<char>(field - 'A' + 'a'));
      Wait(rng_.Range(1, 6));
      const std::string text = FieldText(field);
      for (char c : text) {
        Char(c);
        Wait(rng_.Range(0, 3));
        // The character taken off is not typed again, so what is entered can differ from what
        // FieldText chose.
        if (rng_.Chance(0.05)) {
          Key(input::kScanBackspace, 8);
          Wait(1);
        }
      }
      if (rng_.Chance(0.05)) {
        Key(input::kScanEsc, 27);  // wipes the line typed so far
        Wait(1);
        for (char c : FieldText(field)) Char(c);
      }
      Key(input::kScanEnter, 13);
      ++counts_.inspectorEdits;
      Wait(rng_.Range(1, 10));
    } else {
      // Esc is barred here, as it could close the window with edits still queued that would then
      // reach the game as keys.
      const KeyPress k = RandomKey(false);
      Key(k.scan, k.ascii);
      Wait(rng_.Range(1, 6));
    }
  }
  // Still holding the chord now and then, so the window opens again at once.
  if (rng_.Chance(0.05)) Shift(kChordBits);
  Key(input::kScanEsc, 27);
  Wait(rng_.Range(2, 6));
  // Released a few retraces after Esc, which leaves a chord still held time to reopen the window
  // first.
  Shift(0);
  Wait(rng_.Range(5, 20));
}

void Player::PlanStalled() {
  Wait(rng_.Range(1, 20));
  // Handled first because the game may be waiting for this very release, and no click can begin
  // until the button is up.
  if (buttonDown_) {
    // A press being waited out: let go, perhaps somewhere else.
    if (rng_.Chance(0.3)) MoveTo(rng_.Range(0, 319), rng_.Range(0, 199));
    Up();
    Wait(rng_.Range(3, 10));
    return;
  }
  // Most likely paused.
  if (rng_.Chance(0.3)) {
    Click(rng_.Range(0, 319), rng_.Range(0, 199), rng_.Range(0, 3));
    Wait(rng_.Range(1, 10));
  }
  const gameplay::PanelRect& p = gameplay::kPauseRect;
  Click(rng_.Range(p.x1, p.x2), rng_.Range(p.y1, p.y2), rng_.Range(0, 4));
  Wait(rng_.Range(5, 20));
}

void Player::PlanResult(const Observation& obs) {
  if (buttonDown_) Up();
  Wait(rng_.Range(10, 300));
  // Esc is allowed among the stray keys just on the final screen, where it does nothing. Elsewhere
  // it would leave the screen before the choice below is made.
  if (rng_.Chance(0.3)) JunkKeys(rng_.Range(1, 3), obs.screen == Screen::Final);
  if (rng_.Chance(0.2)) {
    MoveTo(rng_.Range(0, 319), rng_.Range(0, 199));
    Wait(rng_.Range(1, 20));
  }
  bool goOn = true;
  if (obs.screen == Screen::Final) {
    goOn = true;  // Esc does nothing here
  } else if (obs.lastResult == gameplay::PlayResult::Won) {
    // Going on is likelier after a win, at 85 percent against 50, so runs of several levels happen
    // while Esc still gets its turn.
    goOn = rng_.Chance(0.85);
  } else {
    goOn = rng_.Chance(0.5);
  }
  if (goOn) {
    Click(rng_.Range(0, 319), rng_.Range(0, 199), rng_.Range(1, 20));
  } else {
    Key(input::kScanEsc, 27);
  }
  Wait(rng_.Range(20, 60));
}

void Player::PlanInfo() {
  if (buttonDown_) Up();
  Wait(rng_.Range(10, 300));
  // Clicks are no way out of these screens.
  if (rng_.Chance(0.3)) Click(rng_.Range(0, 319), rng_.Range(0, 199), rng_.Range(1, 5));
  const KeyPress k = RandomKey(true);
  Key(k.scan, k.ascii);
  Wait(rng_.Range(20, 60));
}

void Player::PlanText() {
  // The only question asked in text mode is whether there is a VGA card after all.
  Wait(rng_.Range(5, 100));
  for (int i = rng_.Below(4); i > 0; --i) {
    KeyPress k = RandomKey(true);
    // A stray y or n would answer the question early, so those are dropped. The answer given is
    // always yes, as a no would keep the run from reaching the game.
    if (k.ascii == 'n' || k.ascii == 'N' || k.ascii == 'y' || k.ascii == 'Y') continue;
    Key(k.scan, k.ascii);
    Wait(rng_.Range(1, 20));
  }
  Char(rng_.Chance(0.5) ? 'y' : 'Y');
  Wait(rng_.Range(20, 60));
}

void Player::PlanTransition() {
  // Counted from the last change of screen family, so repeated plans on one unknown screen add up.
  // The limit of 1500 lies below the default stuckRetraces of 3500, leaving time for several tries
  // before the soak calls the program stuck.
  const std::int64_t since = lastRetrace_ - screenSince_;
  if (since > 1500) {
    // Something that waits for input without showing a screen this player knows: try the
    // ways out of every screen.
    ++counts_.unsticks;
    Click(rng_.Range(0, 319), rng_.Range(0, 199), 2);
    Wait(10);
    Key(input::kScanEnter, 13);
    Wait(10);
    Key(57, ' ');
    Wait(10);
    Key(input::kScanEsc, 27);
    Wait(rng_.Range(50, 200));
    return;
  }
  if (rng_.Chance(0.05)) {
    if (rng_.Chance(0.5)) {
      MoveTo(rng_.Range(0, 319), rng_.Range(0, 199));
    } else {
      // No letters, Enter or Backspace: the next screen may be the code screen, which would
      // take them for the code.
      const KeyPress k = NonLetterKey();
      Key(k.scan, k.ascii);
    }
  }
  Wait(rng_.Range(5, 30));
}

}  // namespace gubbos::soak
