#include "support/reference_player.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <utility>

#include "gameplay/level_table.h"
#include "graphics/image.h"

namespace gubbos::testing {

namespace {

// Centres of the weapon buttons, in weapon order.
constexpr std::array<std::pair<int, int>, 4> kButtonCentre{
    {{18, 167}, {43, 167}, {68, 167}, {93, 167}}};
constexpr int kMiniMapRow = 175;
constexpr int kMapLeft = 250, kMapTop = 160, kMapRight = 313, kMapBottom = 189;
// Within this many columns of the view's edges a target is not worth shooting from here: the
// pointer would scroll the view when it reached the edge column.
constexpr int kViewMargin = 8;
constexpr int kViewRows = 150;
constexpr int kScreenW = 320;
// The screen a person sees lags the gubbos by two steps by the time a press acts on it: the
// view shown was copied a frame ago, and the press is read in the next frame.
constexpr int kLeadSteps = 2;
// Half a gubbo's width: the farthest a sweep moves the crosshair between two rounds.
constexpr int kSweepStep = 9;

int Sign(int v) { return (v > 0) - (v < 0); }

// The rows of a level picture that the view shows, decoded from its file in the data folder.
std::vector<std::uint8_t> LevelPicture(platform::HeadlessMachine& machine, std::string_view name) {
  std::vector<std::uint8_t> picture(static_cast<std::size_t>(kScreenW) * platform::kScreenHeight);
  const std::filesystem::path folder(machine.options().dataDir);
  std::ifstream in(folder / std::string(name), std::ios::binary);
  const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                        std::istreambuf_iterator<char>());
  graphics::MemoryFile file(bytes);
  graphics::Palette palette{};
  graphics::DecodeGrf(machine, file, 0, 0, picture.data(), palette);
  picture.resize(static_cast<std::size_t>(kScreenW) * kViewRows);
  return picture;
}

}  // namespace

ReferencePlayerSettings ReferencePlayerSettings::Casual() {
  ReferencePlayerSettings s;
  s.pointerSpeed = 10;
  s.decisionFrames = 35;
  s.reactionFrames = 21;
  s.tapFrames = 2;
  s.clickFrames = 4;
  s.gapFrames = 3;
  s.aimError = 4;
  return s;
}

ReferencePlayerSettings ReferencePlayerSettings::Good() { return {}; }

ReferencePlayerSettings ReferencePlayerSettings::OneTrick() {
  ReferencePlayerSettings s;
  s.oneTrick = true;
  return s;
}

ReferencePlayerSettings ReferencePlayerSettings::Named(const std::string& name) {
  if (name == "casual") return Casual();
  if (name == "one-trick") return OneTrick();
  return Good();
}

ReferencePlayer::ReferencePlayer(platform::HeadlessMachine& machine, const shell::Program& program,
                                 int level, ReferencePlayerSettings settings)
    : machine_(machine),
      program_(program),
      settings_(settings),
      hand_(settings.handSeed * 2654435761u + 12345u),
      level_(std::clamp(level, 1, gameplay::kLevelCount)),
      entry_(gameplay::Level(level_)),
      setup_(gameplay::LevelSetup[static_cast<std::size_t>(level_)]) {
  for (std::size_t w = 0; w < ammo_.size(); ++w) ammo_[w] = setup_.Ammo[w];
}

void ReferencePlayer::LearnGubboColours() {
  const auto& res = program_.resources;
  std::array<bool, 256> other{};
  auto mark = [](std::array<bool, 256>& set, const auto& block) {
    for (const std::uint8_t c : block) set[c] = true;
  };
  mark(other, res.CrosshairSprite);
  mark(other, res.MineSprite);
  for (const auto& f : res.BombFrames) mark(other, f);
  for (const auto& f : res.HatchFrames) mark(other, f);
  for (const auto& f : res.ExplosionFrames) mark(other, f);
  // Whatever the level's picture shows is scenery, not a gubbo.
  std::array<bool, 256> scenery{};
  // The view shows the world the two pictures make (the finale's one picture in the middle),
  // with the closed hatch over it.
  for (const std::uint8_t c : res.HatchFrames[3]) scenery[c] = true;
  const int halves = level_ == 10 ? 1 : 2;
  for (int half = 0; half < halves; ++half) {
    const auto picture =
        LevelPicture(machine_, entry_.PictureFiles[static_cast<std::size_t>(half)]);
    const int firstColumn = level_ == 10 ? 160 : half * kScreenW;
    for (int y = 0; y < kViewRows; ++y)
      for (int x = 0; x < kScreenW; ++x) {
        const int wx = firstColumn + x;
        if (wx >= setup_.HatchX && wx < setup_.HatchX + gameplay::kHatchWidth &&
            y >= setup_.HatchY && y < setup_.HatchY + gameplay::kHatchHeight)
          continue;
        scenery[picture[static_cast<std::size_t>(y * kScreenW + x)]] = true;
      }
  }
  scenery[0] = scenery[gameplay::kStairColour] = scenery[12] = true;
  for (int c = 0; c < 256; ++c)
    other[static_cast<std::size_t>(c)] |= scenery[static_cast<std::size_t>(c)];
  // Every frame a gubbo in the level shows, the dying ones included.
  std::array<bool, 256> live{};
  for (const auto& frame : res.GubboFrames) mark(live, frame);
  for (int c = 0; c < 256; ++c) {
    gubboColour_[static_cast<std::size_t>(c)] =
        live[static_cast<std::size_t>(c)] && !other[static_cast<std::size_t>(c)];
  }
  mineColour_.fill(false);
  // The crosshair stands over the spot where a mine goes down.
  for (const std::uint8_t c : res.MineSprite) mineColour_[c] = !scenery[c] && !live[c];
  for (const std::uint8_t c : res.CrosshairSprite) mineColour_[c] = false;
  pixelsPerGubbo_ = 0;
  for (const std::uint8_t c : res.GubboFrames[0]) pixelsPerGubbo_ += gubboColour_[c] ? 1 : 0;
  pixelsPerGubbo_ = std::max(pixelsPerGubbo_, 1);
}

void ReferencePlayer::Look(const ShownScreen& screen) {
  auto at = [&](int x, int y) { return screen[static_cast<std::size_t>(y * kScreenW + x)]; };
  // Where the view is: the frame on the mini-map.
  for (int x = kMapLeft; x + 31 <= kMapRight; ++x) {
    if (at(x, kMapTop) == 12 && at(x, kMapBottom) == 12 && at(x + 31, kMapTop) == 12 &&
        at(x + 31, kMapBottom) == 12) {
      scrollX_ = (x - kMapLeft) * 10;
      break;
    }
  }
  // Patches of gubbo colours in the view: pixels no more than two apart belong together.
  std::vector<std::uint8_t> mask(static_cast<std::size_t>(kScreenW * kViewRows), 0);
  for (int y = 0; y < kViewRows; ++y)
    for (int x = 0; x < kScreenW; ++x)
      if (gubboColour_[at(x, y)]) mask[static_cast<std::size_t>(y * kScreenW + x)] = 1;
  std::vector<Sighting> now;
  std::vector<int> stack;
  for (int start = 0; start < kScreenW * kViewRows; ++start) {
    if (mask[static_cast<std::size_t>(start)] != 1) continue;
    int minX = 1 << 20, minY = 1 << 20, maxX = -1, maxY = -1, pixels = 0;
    stack.assign(1, start);
    mask[static_cast<std::size_t>(start)] = 2;
    while (!stack.empty()) {
      const int i = stack.back();
      stack.pop_back();
      const int x = i % kScreenW, y = i / kScreenW;
      ++pixels;
      minX = std::min(minX, x);
      maxX = std::max(maxX, x);
      minY = std::min(minY, y);
      maxY = std::max(maxY, y);
      for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx) {
          const int nx = x + dx, ny = y + dy;
          if (nx < 0 || ny < 0 || nx >= kScreenW || ny >= kViewRows) continue;
          auto& m = mask[static_cast<std::size_t>(ny * kScreenW + nx)];
          if (m == 1) {
            m = 2;
            stack.push_back(ny * kScreenW + nx);
          }
        }
    }
    Sighting s;
    s.x = scrollX_ + (minX + maxX) / 2;
    s.y = (minY + maxY) / 2;
    s.pixels = pixels;
    now.push_back(s);
  }
  // Follow each patch from the last frame: the nearest one seen then.
  std::vector<bool> taken(sightings_.size(), false);
  for (Sighting& s : now) {
    int best = -1, bestD = 11;
    for (std::size_t k = 0; k < sightings_.size(); ++k) {
      const int d = std::abs(sightings_[k].x - s.x) + std::abs(sightings_[k].y - s.y);
      if (!taken[k] && d < bestD) {
        best = static_cast<int>(k);
        bestD = d;
      }
    }
    if (best < 0) {
      s.id = nextId_++;
      continue;
    }
    const Sighting& before = sightings_[static_cast<std::size_t>(best)];
    taken[static_cast<std::size_t>(best)] = true;
    s.id = before.id;
    s.age = before.age + 1;
    s.vx = std::clamp(s.x - before.x, -3, 3);
    s.vy = std::clamp(s.y - before.y, -3, 3);
    s.falling = before.vy > 0;
  }
  sightings_ = std::move(now);
  onMap_.clear();
  for (int y = kMapTop + 1; y < kMapBottom; ++y)
    for (int x = kMapLeft; x <= kMapRight; ++x)
      if (gubboColour_[at(x, y)]) onMap_.emplace_back((x - kMapLeft) * 10 + 5, (y - kMapTop) * 5);
}

bool ReferencePlayer::Faded() const {
  // Entry 0 is left out: the finale reddens the background while it is played.
  const auto palette = machine_.dac();
  for (std::size_t i = 3; i < palette.size(); ++i)
    if (palette[i] < shownPalette_[i]) return true;
  return false;
}

void ReferencePlayer::ReadPanel(const ShownScreen& screen) {
  // Under the arrow a figure cannot be read; the one seen last stands.
  int arrowLeft = 1, arrowTop = 1, arrowRight = 0, arrowBottom = 0;
  if (machine_.cursorVisible()) {
    const auto& masks = machine_.cursorMasks();
    const int x0 = machine_.mouseScreenX() - machine_.cursorHotX();
    const int y0 = machine_.mouseScreenY() - machine_.cursorHotY();
    arrowLeft = arrowTop = 1 << 20;
    arrowRight = arrowBottom = -(1 << 20);
    for (int row = 0; row < 16; ++row)
      for (int col = 0; col < 16; ++col) {
        const std::uint16_t bit = static_cast<std::uint16_t>(0x8000u >> col);
        const auto r = static_cast<std::size_t>(row);
        if ((masks[r] & bit) != 0 && (masks[16 + r] & bit) == 0) continue;
        arrowLeft = std::min(arrowLeft, x0 + col);
        arrowRight = std::max(arrowRight, x0 + col);
        arrowTop = std::min(arrowTop, y0 + row);
        arrowBottom = std::max(arrowBottom, y0 + row);
      }
  }
  auto legible = [&](const PanelArea& a) {
    return arrowRight < a.left || arrowLeft > a.right || arrowBottom < a.top ||
           arrowTop > a.top + 7;
  };
  if (legible(kWeaponLineArea)) {
    if (const auto line = ReadWeaponLine(screen)) {
      selected_ = line->weapon;
      ammo_[line->weapon] = line->rounds;
    }
  }
  if (legible(kOutArea)) {
    if (const auto out = ReadOutFigure(screen)) outCount_ = *out;
  }
  if (legible(kInArea)) {
    if (const auto in = ReadInFigure(screen)) inCount_ = *in;
  }
}

void ReferencePlayer::OnRetrace() {
  // Before play (set-up) and after it (the fade) there is nothing to do.
  if (over_) return;
  const ShownScreen screen = machine_.presentedPixels();
  const std::int64_t shown = machine_.framesShown();
  bool newFrame = shown != lastShown_;
  if (!started_) {
    // Play has begun when the panel prints its Out and In numbers.
    if (!ReadOutFigure(screen) || !ReadInFigure(screen)) return;
    started_ = true;
    newFrame = true;
    shownPalette_ = machine_.dac();
    // Where the game put the pointer at set-up: the hand on the mouse knows.
    pointerX_ = machine_.mouseScreenX();
    pointerY_ = machine_.mouseScreenY();
    LearnGubboColours();
  } else if (Faded()) {
    over_ = true;
    if (down_) Release();
    return;
  }
  lastShown_ = shown;
  ++time_;
  if (newFrame) {
    ++frames_;
    frozenFor_ = 0;
    Look(screen);
  } else {
    ++frozenFor_;
  }
  ReadPanel(screen);

  constexpr int kFrozenFrames = 10;
  if (down_) {
    if (++downFor_ >= holdFor_ || frozenFor_ >= kFrozenFrames) Release();
  } else {
    ++upFor_;
  }
  // Half a second without a new frame is longer than any wait for a button: play has ended
  // or is paused, and the hand waits for the picture to move again.
  constexpr int kStoppedFrames = 35;
  if (frozenFor_ >= kStoppedFrames) return;

  const HandGoal goal = settings_.oneTrick ? OneTrickGoal()
                        : level_ == 10     ? FinaleGoal()
                                           : GoalFor();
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
        armedAt_ = time_;
        break;
      default:
        break;
    }
  }
}

const ReferencePlayer::Sighting* ReferencePlayer::Find(int id) const {
  for (const Sighting& s : sightings_)
    if (s.id == id) return &s;
  return nullptr;
}

bool ReferencePlayer::InView(int worldX) const {
  const int sx = worldX - scrollX_;
  return sx >= kViewMargin && sx < 320 - kViewMargin;
}

int ReferencePlayer::ChooseTarget() const {
  const int cx = setup_.ComputerX + 20, cy = setup_.ComputerY + 23;
  int best = 0;
  int bestScore = 1 << 30;
  for (const Sighting& s : sightings_) {
    if (s.age < settings_.reactionFrames || !InView(s.x)) continue;
    // The gubbo followed longest has usually come farthest; one next to the computer is the
    // last chance.
    int score = -s.age;
    if (std::abs(s.x - cx) + std::abs(s.y - cy) < 110) score -= 4000;
    if (score < bestScore) {
      bestScore = score;
      best = s.id;
    }
  }
  return best;
}

int ReferencePlayer::GubbosIn(const Sighting& s) const {
  return std::max(1, (s.pixels + pixelsPerGubbo_ / 2) / pixelsPerGubbo_);
}

int ReferencePlayer::CrowdAround(const Sighting& centre) const {
  int count = 0;
  for (const Sighting& s : sightings_) {
    // A blast reaches 24 columns either side; leave room for the crowd to move meanwhile.
    if (std::abs(s.x - centre.x) <= 18 && std::abs(s.y - centre.y) <= 8) count += GubbosIn(s);
  }
  return count;
}

void ReferencePlayer::ChoosePlan() {
  const auto& ammo = ammo_;
  const int target = ChooseTarget();
  if (target == 0) return;
  // The biggest crowd on the ground, for a mine dropped into it or a bomb.
  int crowd = 0, crowdSize = 0;
  for (const Sighting& s : sightings_) {
    if (s.age < settings_.reactionFrames || !InView(s.x) || s.vy != 0) continue;
    const int size = CrowdAround(s);
    if (size > crowdSize) {
      crowd = s.id;
      crowdSize = size;
    }
  }
  const int shots = ammo[gameplay::kMachineGun] + ammo[gameplay::kGun];
  // Gubbos still to stop: the ones out (the panel's count) and the ones the hatch has yet to
  // let out, one every ten frames.
  const int count = entry_.GubboCount;
  const int entered = std::clamp((frames_ - 8) / 10, 0, count);
  const int stillToStop = outCount_ + count - entered;
  // Fewer rounds than gubbos still to stop (less the ones the level can spare): every blast
  // that takes two is worth it.
  const int spare = entry_.GubbosNeeded - 1 - inCount_;
  const bool short_ = shots < stillToStop - spare;
  const int explosives = ammo[gameplay::kMine] + ammo[gameplay::kBomb];
  // Too many in sight to shoot one by one: a blast that takes two is worth it too.
  int inSight = 0;
  for (const Sighting& s : sightings_) inSight += GubbosIn(s);
  const bool swamped = inSight >= 6;
  if (explosives > 0 && crowd != 0 && (crowdSize >= 3 || (crowdSize >= 2 && (short_ || swamped)))) {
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

int ReferencePlayer::Wobble() {
  hand_ = hand_ * 1664525u + 1013904223u;
  const int span = 2 * settings_.aimError + 1;
  return static_cast<int>((hand_ >> 16) % static_cast<std::uint32_t>(span)) - settings_.aimError;
}

void ReferencePlayer::Choose(Plan plan, int target, std::uint8_t weapon) {
  plan_ = plan;
  target_ = target;
  weapon_ = weapon;
  placed_ = false;
  aimDx_ = Wobble();
  aimDy_ = Wobble();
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
  const Sighting* aimed = Find(target_);
  bool valid = false;
  switch (plan_) {
    case Plan::Shoot:
      valid = aimed != nullptr && ammo_[weapon_] > 0;
      break;
    case Plan::Mine:
    case Plan::Bomb:
      valid = !placed_ && ammo_[weapon_] > 0 && aimed != nullptr;
      break;
    case Plan::None:
      break;
  }
  if (!valid) plan_ = Plan::None;
  const bool mayChoose = time_ - chosenAt_ >= settings_.decisionFrames;
  if (plan_ == Plan::None && mayChoose) ChoosePlan();
  if (plan_ == Plan::None) {
    // Nothing to shoot here: the mini-map shows where the others are.
    if (mayChoose && !onMap_.empty()) {
      const int cx = setup_.ComputerX + 20;
      auto nearest = std::min_element(onMap_.begin(), onMap_.end(), [&](auto a, auto b) {
        return std::abs(a.first - cx) < std::abs(b.first - cx);
      });
      if (!InView(nearest->first)) return MiniMapGoal(nearest->first);
    }
    HandGoal rest;
    rest.x = pointerX_;
    rest.y = pointerY_;
    return rest;
  }
  if (selected_ != weapon_) return ButtonGoal(weapon_);
  aimed = Find(target_);
  // A shot leads its gubbo; a mine or bomb goes down in the middle of the crowd.
  int aimX = aimed->x + aimDx_, aimY = aimed->y + aimDy_;
  if (plan_ == Plan::Shoot) {
    aimX += kLeadSteps * aimed->vx;
    aimY += kLeadSteps * aimed->vy;
  }
  aimY = std::clamp(aimY, 0, 149);
  if (!InView(aimX)) return MiniMapGoal(aimX);
  HandGoal g;
  g.kind = plan_ == Plan::Shoot ? HandGoal::Kind::Shoot : HandGoal::Kind::Place;
  g.x = aimX - scrollX_;
  g.y = aimY;
  g.press = true;
  g.hold = weapon_ == gameplay::kMachineGun ? settings_.tapFrames : settings_.clickFrames;
  g.tolerance = plan_ == Plan::Shoot ? 5 : 3;
  return g;
}

HandGoal ReferencePlayer::OneTrickGoal() {
  HandGoal rest;
  rest.x = pointerX_;
  rest.y = pointerY_;
  const int hatchMiddle = setup_.HatchX + 19;
  if (!haveSpot_) {
    // Follow the first gubbo that comes down under the hatch: where its fall ends (it stands,
    // climbs out of sight of the fall, or goes behind something) is the spot.
    const Sighting* first = firstFaller_ != 0 ? Find(firstFaller_) : nullptr;
    if (firstFaller_ == 0) {
      for (const Sighting& s : sightings_) {
        if (s.vy > 0 && std::abs(s.x - hatchMiddle) <= 12 && s.y > setup_.HatchY) {
          firstFaller_ = s.id;
          spotX_ = s.x;
          spotY_ = s.y;
          break;
        }
      }
    } else {
      if (first != nullptr) {
        spotX_ = first->x;
        spotY_ = first->y;
      }
      if (first == nullptr || first->vy <= 0) {
        haveSpot_ = true;
        Choose(Plan::Mine, 0, gameplay::kMine);
      }
    }
    if (!haveSpot_) return rest;
  }
  const auto& ammo = ammo_;
  const std::uint8_t weapon = ammo[gameplay::kMine] > 0   ? gameplay::kMine
                              : ammo[gameplay::kBomb] > 0 ? gameplay::kBomb
                                                          : gameplay::kNoWeapon;
  if (weapon == gameplay::kNoWeapon) return rest;
  if (!InView(spotX_)) return MiniMapGoal(spotX_);
  if (selected_ != weapon) return ButtonGoal(weapon);
  bool fire = false;
  if (weapon == gameplay::kMine) {
    // A new mine as soon as the last one has gone off (the one laid before it is gone from
    // the spot).
    const auto screen = machine_.presentedPixels();
    bool mineThere = false;
    for (int y = std::max(0, spotY_ - 14); y <= std::min(149, spotY_ + 14) && !mineThere; ++y)
      for (int x = spotX_ - scrollX_ - 12; x <= spotX_ - scrollX_ + 12; ++x) {
        if (x < 0 || x >= kScreenW) continue;
        const std::uint8_t c = screen[static_cast<std::size_t>(y * kScreenW + x)];
        if (mineColour_[c]) {
          mineThere = true;
          break;
        }
      }
    fire = !mineThere && time_ - armedAt_ >= 20;
  } else {
    // A bomb for a gubbo seen dropping towards the spot, timed to go off as it lands.
    for (const Sighting& s : sightings_)
      if (s.vy > 0 && std::abs(s.x - spotX_) <= 10 && s.y < spotY_) fire = true;
    fire = fire && time_ - armedAt_ >= 14;
  }
  HandGoal g;
  g.kind = HandGoal::Kind::Place;
  g.x = spotX_ - scrollX_;
  g.y = std::clamp(spotY_, 0, 149);
  g.press = fire;
  g.hold = settings_.clickFrames;
  g.tolerance = 2;
  return g;
}

void ReferencePlayer::PlanSweep() {
  // Every gubbo noticed so far, taken in the order of the row from the hand onwards.
  std::vector<const Sighting*> seen;
  for (const Sighting& s : sightings_)
    if (s.age >= settings_.reactionFrames) seen.push_back(&s);
  sweepPath_.clear();
  if (seen.empty()) return;
  const int px = pointerX_ + scrollX_;
  auto ahead = [&](int dir) {
    return std::count_if(seen.begin(), seen.end(),
                         [&](const Sighting* s) { return dir * (s->x - px) > 2; });
  };
  if (sweepDir_ == 0) {
    // The first pass starts at the end of the row nearer the hand.
    int left = 1 << 30, right = -(1 << 30);
    for (const Sighting* s : seen) {
      left = std::min(left, s->x);
      right = std::max(right, s->x);
    }
    sweepDir_ = std::abs(px - left) <= std::abs(px - right) ? 1 : -1;
  } else if (ahead(sweepDir_) == 0) {
    sweepDir_ = -sweepDir_;
  }
  std::sort(seen.begin(), seen.end(),
            [&](const Sighting* a, const Sighting* b) { return sweepDir_ * (a->x - b->x) < 0; });
  for (const Sighting* s : seen) {
    // Behind the hand: the next pass takes it. One still under the hand is taken now.
    if (sweeping_ && sweepDir_ * (s->x - px) < -2) continue;
    const int dx = Wobble();
    sweepPath_.emplace_back(s->x + dx, std::clamp(s->y + Wobble(), 0, kViewRows - 1));
  }
  Choose(Plan::Shoot, 0, gameplay::kMachineGun);
}

HandGoal ReferencePlayer::FinaleGoal() {
  // Until the row has woken and been noticed the hand hovers over the machine gun's button.
  HandGoal hover = ButtonGoal(gameplay::kMachineGun);
  hover.press = false;
  const auto noticed = std::count_if(sightings_.begin(), sightings_.end(), [&](const Sighting& s) {
    return s.age >= settings_.reactionFrames;
  });
  if (noticed < 2 && sweepDir_ == 0) return hover;
  if (ammo_[gameplay::kMachineGun] == 0) return FinaleGunGoal();
  if (selected_ != gameplay::kMachineGun) return ButtonGoal(gameplay::kMachineGun);
  // The hand follows the row through the gubbos as it saw them, holding the button down; at
  // the end of the row it looks again and turns back for the ones it missed.
  if (sweepPath_.empty() && time_ - chosenAt_ >= settings_.decisionFrames) PlanSweep();
  HandGoal g;
  g.kind = HandGoal::Kind::Sweep;
  g.x = pointerX_;
  g.y = pointerY_;
  if (sweepPath_.empty()) return g;
  double cx = pointerX_ + scrollX_, cy = pointerY_;
  if (!sweeping_) {
    // To the row's first gubbo, button up.
    const auto [fx, fy] = sweepPath_.front();
    if (std::hypot(fx - cx, fy - cy) <= settings_.pointerSpeed) {
      sweeping_ = true;
    } else {
      g.x = fx - scrollX_;
      g.y = fy;
      return g;
    }
  }
  // As far along the row as the hand goes in a frame: no faster than leaves each gubbo under
  // the crosshair for two frames, so that no box is skipped between two rounds.
  double budget = std::min(settings_.pointerSpeed, kSweepStep);
  while (budget > 0 && !sweepPath_.empty()) {
    const auto [wx, wy] = sweepPath_.front();
    const double d = std::hypot(wx - cx, wy - cy);
    if (d <= budget) {
      cx = wx;
      cy = wy;
      budget -= d;
      sweepPath_.erase(sweepPath_.begin());
    } else {
      cx += (wx - cx) * budget / d;
      cy += (wy - cy) * budget / d;
      budget = 0;
    }
  }
  g.x = std::clamp(static_cast<int>(std::lround(cx)) - scrollX_, 0, kScreenW - 1);
  g.y = std::clamp(static_cast<int>(std::lround(cy)), 0, kViewRows - 1);
  g.press = true;
  return g;
}

HandGoal ReferencePlayer::FinaleGunGoal() {
  HandGoal rest;
  rest.kind = HandGoal::Kind::Sweep;
  rest.x = pointerX_;
  rest.y = pointerY_;
  // The machine gun has run dry in the middle of a sweep: let go first.
  if (sweeping_) {
    sweeping_ = false;
    return rest;
  }
  if (ammo_[gameplay::kGun] == 0) return rest;
  if (selected_ != gameplay::kGun) return ButtonGoal(gameplay::kGun);
  // Then the gun, one gubbo at a time, the nearest first.
  const Sighting* aimed = weapon_ == gameplay::kGun ? Find(target_) : nullptr;
  if (aimed == nullptr && time_ - chosenAt_ >= settings_.decisionFrames) {
    const int px = pointerX_ + scrollX_;
    int best = 0, bestD = 1 << 30;
    for (const Sighting& s : sightings_) {
      const int d = std::abs(s.x - px) + std::abs(s.y - pointerY_);
      if (s.age >= settings_.reactionFrames && d < bestD) {
        best = s.id;
        bestD = d;
      }
    }
    if (best != 0) Choose(Plan::Shoot, best, gameplay::kGun);
    aimed = Find(target_);
  }
  if (aimed == nullptr) {
    rest.kind = HandGoal::Kind::Rest;
    return rest;
  }
  HandGoal g;
  g.kind = HandGoal::Kind::Shoot;
  g.x = std::clamp(aimed->x + aimDx_ - scrollX_, 0, kScreenW - 1);
  g.y = std::clamp(aimed->y + aimDy_, 0, kViewRows - 1);
  g.press = true;
  g.hold = settings_.clickFrames;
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
