#include "support/reference_player.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

namespace gubbos::testing {

using gameplay::Gubbo;
using gameplay::kGubboCount;
using gameplay::PlayResult;

namespace {

// Centres of the weapon buttons, in weapon order.
constexpr std::array<std::pair<int, int>, 4> kButtonCentre{
    {{18, 167}, {43, 167}, {68, 167}, {93, 167}}};
constexpr int kMiniMapRow = 175;
// Within this many columns of the view's edges a target is not worth shooting from here: the
// pointer would scroll the view when it reached the edge column.
constexpr int kViewMargin = 8;

int Sign(int v) { return (v > 0) - (v < 0); }

// Where a gubbo's centre will be when a shot aimed now lands: one behaviour step later.
std::pair<int, int> Lead(const Gubbo& g) {
  int x = g.X + 9, y = g.Y + 9;
  switch (g.Job) {
    case gameplay::WalkRight:
      x += 2;
      break;
    case gameplay::WalkLeft:
      x -= 2;
      break;
    case gameplay::Fall:
      y += 3;
      break;
    default:
      break;
  }
  return {x, y};
}

}  // namespace

ReferencePlayer::ReferencePlayer(platform::HeadlessMachine& machine, const shell::Program& program,
                                 ReferencePlayerSettings settings)
    : machine_(machine), program_(program), settings_(settings) {
  seenAt_.fill(-1);
}

void ReferencePlayer::OnRetrace() {
  const gameplay::Play& p = play();
  // Before the first frame (set-up) and after the last (the fade) there is nothing to do.
  if (p.FrameCount == 0 || p.Result != PlayResult::Running) {
    if (down_) Release();
    return;
  }
  if (!started_) {
    // Where the game put the pointer at set-up: the crosshair shows it.
    started_ = true;
    pointerX_ = program_.mouse.MouseX;
    pointerY_ = program_.mouse.MouseY;
  }
  ++time_;
  if (p.FrameCount != lastFrame_) {
    lastFrame_ = p.FrameCount;
    frozenFor_ = 0;
  } else {
    ++frozenFor_;
  }
  for (int n = 1; n <= kGubboCount; ++n) {
    if (seenAt_[static_cast<std::size_t>(n)] < 0 && p.gubbos.Record(n).InLevel()) {
      seenAt_[static_cast<std::size_t>(n)] = time_;
    }
  }

  constexpr int kFrozenFrames = 10;
  if (down_) {
    if (++downFor_ >= holdFor_ || frozenFor_ >= kFrozenFrames) Release();
  } else {
    ++upFor_;
  }

  const HandGoal goal = p.Level == 10 ? FinaleGoal() : GoalFor();
  if (goal.kind == HandGoal::Kind::Sweep) {
    MoveTowards(goal.x, goal.y);
    if (goal.press && !down_ && frozenFor_ == 0 && upFor_ >= settings_.gapFrames) Press(1 << 30);
    if (!goal.press && down_) Release();
    return;
  }
  // A hand that clicks holds still until the button is up again.
  if (!down_) MoveTowards(goal.x, goal.y);
  if (goal.press && !down_ && upFor_ >= settings_.gapFrames &&
      std::abs(pointerX_ - goal.x) <= goal.tolerance &&
      std::abs(pointerY_ - goal.y) <= goal.tolerance) {
    Press(goal.hold);
    switch (goal.kind) {
      case HandGoal::Kind::Button:
        ++stats_.weaponChanges;
        break;
      case HandGoal::Kind::MiniMap:
        ++stats_.scrolls;
        break;
      case HandGoal::Kind::Shoot:
        ++stats_.shots;
        break;
      case HandGoal::Kind::Place:
        ++stats_.shots;
        placed_ = true;
        break;
      default:
        break;
    }
  }
}

bool ReferencePlayer::Noticed(int n) const {
  const std::int64_t seen = seenAt_[static_cast<std::size_t>(n)];
  return seen >= 0 && time_ - seen >= settings_.reactionFrames;
}

bool ReferencePlayer::Alive(int n) const {
  const Gubbo& g = play().gubbos.Record(n);
  return g.InLevel() && g.Job != gameplay::Dying;
}

bool ReferencePlayer::InView(int worldX) const {
  const int sx = worldX - play().ScrollX;
  return sx >= kViewMargin && sx < 320 - kViewMargin;
}

int ReferencePlayer::ChooseTarget() const {
  const gameplay::Play& p = play();
  const int cx = p.ComputerX + 20, cy = p.ComputerY + 23;
  int best = 0;
  int bestScore = 1 << 30;
  for (int n = 1; n <= kGubboCount; ++n) {
    if (!Alive(n) || !Noticed(n)) continue;
    const Gubbo& g = p.gubbos.Record(n);
    // The oldest gubbo has usually come farthest; builders open the way for the rest, and a
    // gubbo next to the computer is the last chance.
    int score = n * 4;
    if (g.Job == gameplay::BuildRight || g.Job == gameplay::BuildLeft) score -= 60;
    if (std::abs(g.X + 9 - cx) + std::abs(g.Y + 9 - cy) < 110) score -= 400;
    if (!InView(g.X + 9)) score += 30;
    if (score < bestScore) {
      bestScore = score;
      best = n;
    }
  }
  return best;
}

int ReferencePlayer::CrowdAround(int n) const {
  const Gubbo& centre = play().gubbos.Record(n);
  int count = 0;
  for (int m = 1; m <= kGubboCount; ++m) {
    if (!Alive(m)) continue;
    const Gubbo& g = play().gubbos.Record(m);
    // A blast reaches 24 columns either side; leave room for the crowd to move meanwhile.
    if (std::abs(g.X - centre.X) <= 18 && std::abs(g.Y - centre.Y) <= 8) ++count;
  }
  return count;
}

int ReferencePlayer::StillToStop() const {
  int count = 0;
  for (int n = 1; n <= kGubboCount; ++n) {
    const Gubbo& g = play().gubbos.Record(n);
    if (g.Used && (g.Init > 0 || g.Job != gameplay::Dying)) ++count;
  }
  return count;
}

void ReferencePlayer::ChoosePlan() {
  const gameplay::Play& p = play();
  const auto& ammo = p.Ammo;
  const int target = ChooseTarget();
  if (target == 0) return;
  // The biggest crowd on the ground, for a mine dropped into it or a bomb.
  int crowd = 0, crowdSize = 0;
  for (int n = 1; n <= kGubboCount; ++n) {
    if (!Alive(n) || !Noticed(n)) continue;
    const std::uint8_t job = p.gubbos.Record(n).Job;
    if (job != gameplay::WalkLeft && job != gameplay::WalkRight) continue;
    const int size = CrowdAround(n);
    if (size > crowdSize) {
      crowd = n;
      crowdSize = size;
    }
  }
  const int shots = ammo[gameplay::kMachineGun] + ammo[gameplay::kGun];
  // Fewer rounds than gubbos still to stop (less the ones the level can spare): every blast
  // that takes two is worth it.
  const int spare = p.GubbosNeeded - 1 - p.InCount;
  const bool short_ = shots < StillToStop() - spare;
  const int explosives = ammo[gameplay::kMine] + ammo[gameplay::kBomb];
  if (explosives > 0 && crowd != 0 && (crowdSize >= 3 || (crowdSize >= 2 && short_))) {
    Choose(ammo[gameplay::kMine] > 0 ? Plan::Mine : Plan::Bomb, crowd,
           ammo[gameplay::kMine] > 0 ? gameplay::kMine : gameplay::kBomb);
    return;
  }
  if (ammo[gameplay::kMachineGun] > 0) {
    Choose(Plan::Shoot, target, gameplay::kMachineGun);
  } else if (ammo[gameplay::kGun] > 0) {
    Choose(Plan::Shoot, target, gameplay::kGun);
  } else if (explosives > 0) {
    Choose(ammo[gameplay::kMine] > 0 ? Plan::Mine : Plan::Bomb, target,
           ammo[gameplay::kMine] > 0 ? gameplay::kMine : gameplay::kBomb);
  }
}

void ReferencePlayer::Choose(Plan plan, int target, std::uint8_t weapon) {
  plan_ = plan;
  target_ = target;
  weapon_ = weapon;
  placed_ = false;
  if (stats_.targetChoices > 0) {
    stats_.closestChoices =
        std::min<int>(stats_.closestChoices, static_cast<int>(time_ - chosenAt_));
  }
  chosenAt_ = time_;
  ++stats_.targetChoices;
}

HandGoal ReferencePlayer::ButtonGoal(std::uint8_t weapon) const {
  HandGoal g;
  g.kind = HandGoal::Kind::Button;
  g.x = kButtonCentre[weapon].first;
  g.y = kButtonCentre[weapon].second;
  g.press = true;
  g.hold = settings_.clickFrames;
  g.tolerance = 3;
  return g;
}

HandGoal ReferencePlayer::MiniMapGoal(int worldX) const {
  HandGoal g;
  g.kind = HandGoal::Kind::MiniMap;
  g.x = std::clamp(266 + (worldX - 160) / 10, 250, 313);
  g.y = kMiniMapRow;
  g.press = true;
  g.hold = settings_.clickFrames;
  g.tolerance = 0;
  return g;
}

HandGoal ReferencePlayer::GoalFor() {
  const gameplay::Play& p = play();
  bool valid = false;
  switch (plan_) {
    case Plan::Shoot:
      valid = Alive(target_) && p.Ammo[weapon_] > 0;
      break;
    case Plan::Mine:
    case Plan::Bomb:
      valid = !placed_ && p.Ammo[weapon_] > 0 && Alive(target_);
      break;
    case Plan::None:
      break;
  }
  if (!valid) plan_ = Plan::None;
  if (plan_ == Plan::None && time_ - chosenAt_ >= settings_.decisionFrames) ChoosePlan();
  if (plan_ == Plan::None) {
    HandGoal rest;
    rest.x = pointerX_;
    rest.y = pointerY_;
    return rest;
  }
  if (p.SelectedWeapon != weapon_) return ButtonGoal(weapon_);
  // A shot leads its gubbo by one step; a mine or bomb goes down in the middle of the crowd.
  const Gubbo& aimed = p.gubbos.Record(target_);
  auto [aimX, aimY] = plan_ == Plan::Shoot ? Lead(aimed) : std::pair{aimed.X + 9, aimed.Y + 9};
  aimY = std::clamp(aimY, 0, 149);
  if (!InView(aimX)) return MiniMapGoal(aimX);
  HandGoal g;
  g.kind = plan_ == Plan::Shoot ? HandGoal::Kind::Shoot : HandGoal::Kind::Place;
  g.x = aimX - p.ScrollX;
  g.y = aimY;
  g.press = true;
  g.hold = weapon_ == gameplay::kMachineGun ? settings_.tapFrames : settings_.clickFrames;
  g.tolerance = plan_ == Plan::Shoot ? 5 : 3;
  return g;
}

HandGoal ReferencePlayer::FinaleGoal() {
  const gameplay::Play& p = play();
  // Waiting for the row to wake, the hand hovers over the machine gun's button.
  if (!p.FiringEnabled) {
    HandGoal g = ButtonGoal(gameplay::kMachineGun);
    g.press = false;
    return g;
  }
  if (plan_ == Plan::None) {
    // The whole row is one target: it is swept from one end to the other.
    Choose(Plan::Shoot, 0, gameplay::kMachineGun);
  }
  if (time_ - chosenAt_ < settings_.reactionFrames) {
    HandGoal g = ButtonGoal(gameplay::kMachineGun);
    g.press = false;
    return g;
  }
  if (p.SelectedWeapon != gameplay::kMachineGun) return ButtonGoal(gameplay::kMachineGun);
  int left = 1 << 30, right = -(1 << 30), row = 0, alive = 0;
  for (int n = 1; n <= kGubboCount; ++n) {
    if (!Alive(n)) continue;
    const Gubbo& g = p.gubbos.Record(n);
    left = std::min(left, g.X + 9);
    right = std::max(right, g.X + 9);
    row += g.Y + 9;
    ++alive;
  }
  HandGoal g;
  g.kind = HandGoal::Kind::Sweep;
  if (alive == 0) {
    g.x = pointerX_;
    g.y = pointerY_;
    return g;
  }
  row /= alive;
  // Sweep at a pace that leaves each box under the crosshair for two or three frames.
  constexpr int kSweepSpeed = 7;
  const int sx = pointerX_ + p.ScrollX;
  if (sweepDir_ == 0) sweepDir_ = sx <= (left + right) / 2 ? 1 : -1;
  if (sweepDir_ > 0 && sx >= right + 6) sweepDir_ = -1;
  if (sweepDir_ < 0 && sx <= left - 6) sweepDir_ = 1;
  const int onRow = std::abs(pointerY_ - row) <= 4;
  int tx = onRow ? sx + sweepDir_ * kSweepSpeed : (sweepDir_ > 0 ? left - 6 : right + 6);
  g.x = std::clamp(tx - p.ScrollX, 1, 318);
  g.y = row;
  g.press = onRow && sx >= left - 10 && sx <= right + 10;
  return g;
}

void ReferencePlayer::MoveTowards(int x, int y) {
  const int dx = x - pointerX_, dy = y - pointerY_;
  if (dx == 0 && dy == 0) return;
  const double d = std::sqrt(double(dx) * dx + double(dy) * dy);
  if (d <= settings_.pointerSpeed) {
    pointerX_ = x;
    pointerY_ = y;
  } else {
    const double k = settings_.pointerSpeed / d;
    int stepX = static_cast<int>(std::lround(dx * k));
    int stepY = static_cast<int>(std::lround(dy * k));
    if (stepX == 0 && stepY == 0) stepX = Sign(dx);
    pointerX_ += stepX;
    pointerY_ += stepY;
  }
  pointerX_ = std::clamp(pointerX_, 0, 319);
  pointerY_ = std::clamp(pointerY_, 0, 199);
  const int moved =
      static_cast<int>(std::ceil(d <= settings_.pointerSpeed ? d : settings_.pointerSpeed));
  stats_.longestStep = std::max(stats_.longestStep, moved);
  machine_.moveMouse(pointerX_, pointerY_);
}

void ReferencePlayer::Press(int hold) {
  down_ = true;
  downFor_ = 0;
  holdFor_ = hold;
  ++stats_.presses;
  machine_.setButtons(1);
}

void ReferencePlayer::Release() {
  down_ = false;
  upFor_ = 0;
  machine_.setButtons(0);
}

}  // namespace gubbos::testing
