/*
 * Moves the gubbos through the world as small state machines and paints them into it. UpdateGubbos
 * releases waiting records one by one, runs one step of the Job of each record already in the
 * level, and counts those that are out or reach the computer in the shared play state. The steps
 * find ground and walls by reading world pixels, so sprites must be gone before they run:
 * DrawGubbos, then RestoreGubbos, then UpdateGubbos. Used, Init, X and Y must not change between
 * drawing and restoring, or the saved pixels would go back in the wrong place.
 */
#include "gameplay/gubbos.h"

#include "graphics/world.h"

namespace gubbos::gameplay {

namespace {

constexpr int kWorldW = graphics::kWorldWidth;
constexpr int kWorldH = graphics::kWorldHeight;

// Coordinates keep their 16-bit widths: X wraps as a signed word, Y as an unsigned one.
void MoveX(Gubbo& g, int dx) { g.X = static_cast<std::int16_t>(g.X + dx); }
void SetY(Gubbo& g, int y) { g.Y = static_cast<std::uint16_t>(y); }
// Step has to restart because its meaning depends on the job. Code that sets Job to Fall directly
// may leave Step alone, since falling neither reads it nor picks its frame by it.
void Turn(Gubbo& g, std::uint8_t job) {
  g.Job = job;
  g.Step = 0;
}

}  // namespace

// Walking steps 0 and 2 share a frame, so the four-step cycle to the right shows 0, 1, 0, 2. A
// gubbo whose frame is -1 still lives and moves; it is just not painted.
int GubboFrame(std::uint8_t job, std::uint8_t step) {
  switch (job) {
    case Fall:
    case DropIn:
      return 3;
    case WalkRight:
      return step == 0 || step == 2 ? 0 : step == 1 ? 1 : step == 3 ? 2 : -1;
    case WalkLeft:
      return step == 0 || step == 2 ? 6 : step == 1 ? 4 : step == 3 ? 5 : -1;
    case BuildRight:
      return step == 0 ? 9 : step == 1 ? 10 : -1;
    case BuildLeft:
      return step <= 1 ? 11 : -1;
    case Dying:
      return step == 1 ? 7 : step == 2 ? 8 : -1;
    case Land:
      if (step == 0) return -1;
      return step >= 5 && step <= 8 ? 16 : 15;
    case Fire:
      return step == 0 ? 13 : step == 1 ? 14 : -1;
    default:
      return -1;
  }
}

Gubbos::Gubbos(PlayState& pl, graphics::World& w, Random& r, sound::Effects& e,
               const Resources& res)
    : play(pl), world(w), random(r), effects(e), resources(res) {}

// Rows are tested before columns, so a spot above or below the world is passable even when its
// column lies outside.
bool Gubbos::IsPassable(int row, int column) const {
  if (row >= kWorldH || row < 0) return true;
  if (column < 0 || column >= kWorldW) return false;
  const std::uint8_t c = world.At(column, row);
  return c == 0 || c >= 224;
}

// Outside the finale each record gets the same Init of 10, yet they enter in turn, because
// UpdateGubbos lowers only one Init per call. Record 2 starts counting once record 1 has reached
// 0, which spaces entries ten updates apart.
void Gubbos::SetUpTable(std::uint8_t level, std::uint8_t gubboCount) {
  for (int n = 1; n <= kGubboCount; ++n) {
    Gubbo& g = Record(n);
    g.Used = n <= gubboCount;
    if (!g.Used) continue;
    if (level != 10) {
      g.Init = 10;
      g.Job = Fall;
      g.Step = 0;
      continue;
    }
    g.Init = 200;
    g.Job = Fire;
    g.Step = static_cast<std::uint8_t>(random(2));
    // Spreads the finale's gubbos 22 pixels apart: record 2 stands at 184, record 15 at 470.
    g.X = static_cast<std::int16_t>(22 * n + 140);
    g.Y = 100;
    // A plain colour-0 test, stopping on the last world row at the latest.
    const int column = g.X + 9;
    while (g.Y + 19 < kWorldH - 1 && column >= 0 && column < kWorldW &&
           world.At(column, g.Y + 19) == 0) {
      ++g.Y;
    }
  }
  // Record 1 comes in through the hatch instead. The others keep Init 200 and so stay out of sight
  // until StepLand releases them together.
  if (level == 10 && gubboCount >= 1) {
    Gubbo& first = Record(1);
    first.Init = 10;
    first.Job = DropIn;
    first.Step = 0;
  }
}

void Gubbos::UpdateGubbos() {
  bool fireSampleStarted = false;
  bool entryCounted = false;
  play.OutCount = 0;
  for (int n = 1; n <= kGubboCount; ++n) {
    Gubbo& g = Record(n);
    if (!g.Used) continue;
    if (g.Init == 0) {
      // Counted before the step, so a gubbo lost in this update still counts as out until the next
      // one.
      play.OutCount = static_cast<std::uint8_t>(play.OutCount + 1);
      JobStep(g, fireSampleStarted);
      ComputerTest(g);
    }
    // Only the first waiting record counts down in an update. One that reaches 0 here takes its
    // first step in the next update.
    if (g.Init > 0 && !entryCounted) {
      --g.Init;
      entryCounted = true;
      // Gubbos already set to Fire keep the places SetUpTable gave them.
      if (g.Init == 0 && g.Job != Fire) {
        g.X = play.SpawnX;
        g.Y = static_cast<std::uint16_t>(play.SpawnY);
      }
    }
  }
  // A used record with Init left would have set entryCounted, so false means that somebody was
  // still waiting.
  play.AllEntered = !entryCounted;
}

void Gubbos::JobStep(Gubbo& g, bool& fireSampleStarted) {
  switch (g.Job) {
    case Fall:
      StepFall(g);
      break;
    case WalkRight:
      StepWalkRight(g);
      break;
    case WalkLeft:
      StepWalkLeft(g);
      break;
    case BuildRight:
      StepBuildRight(g);
      break;
    case BuildLeft:
      StepBuildLeft(g);
      break;
    case Dying:
      StepDying(g);
      break;
    case DropIn:
      StepDropIn(g);
      break;
    case Land:
      StepLand(g);
      break;
    case Fire:
      // The flag is shared by the whole update, so the sample starts once however many gubbos are
      // firing.
      if (!fireSampleStarted) {
        effects.PlaySample(sound::FinaleFire);
        fireSampleStarted = true;
      }
      ++g.Step;
      if (g.Step > 1) g.Step = 0;
      break;
    default:
      // Only the inspector makes these: the gubbo stands still.
      break;
  }
}

// Sprites are 19 rows high, so Y + 19 is the row just under the feet and X + 9 the middle column.
// With Y = 100 and ground at row 121, r moves from 119 to 121 and Y becomes 102; a longer fall
// goes on at three rows per update.
void Gubbos::Falling(Gubbo& g) {
  int r = g.Y + 19;
  for (int i = 0; i < 3 && IsPassable(r, g.X + 9); ++i) ++r;
  SetY(g, r - 19);
}

bool Gubbos::OnGround(const Gubbo& g) const { return !IsPassable(g.Y + 19, g.X + 9); }

// Walkers ask this before they start a stair, so a second one arriving at a gap turns round while
// the first builds. Used is checked because a removed record keeps its last Job.
bool Gubbos::BuilderAtWork() const {
  for (int n = 1; n <= kGubboCount; ++n) {
    const Gubbo& o = Record(n);
    if (o.Used && (o.Job == BuildRight || o.Job == BuildLeft)) return true;
  }
  return false;
}

void Gubbos::StepFall(Gubbo& g) {
  Falling(g);
  if (OnGround(g)) {
    switch (random(3)) {
      case 0:
        if (IsPassable(g.Y + 19, g.X + 18)) MoveX(g, 5);
        Turn(g, WalkRight);
        break;
      case 1:
        if (IsPassable(g.Y + 19, g.X)) MoveX(g, -5);
        Turn(g, WalkLeft);
        break;
      default:
        // Away from the computer's column.
        Turn(g, play.ComputerX > g.X ? WalkLeft : WalkRight);
        break;
    }
  }
  // Rows below the world are passable, so a gubbo that finds no ground keeps falling until this
  // test removes it.
  if (g.Y + 19 >= kWorldH) {
    g.Used = false;
    effects.PlaySample(sound::GubboCry);
  }
}

// Looks down column X + 14, ahead of the middle, for the first solid row. None at all means
// building or turning back. Ground deeper than Y + 40 means stepping off: with Y = 100, row 141
// starts a fall while row 140 lets it walk on. After moving, it follows the slope under its middle
// column.
void Gubbos::StepWalkRight(Gubbo& g) {
  if (g.X > 620) {
    Turn(g, WalkLeft);
    return;
  }
  int r = g.Y + 18;
  while (r < kWorldH && IsPassable(r, g.X + 14)) ++r;
  if (r == kWorldH) {
    if (!BuilderAtWork()) {
      Turn(g, BuildRight);
      MoveX(g, -4);
    } else {
      Turn(g, WalkLeft);
    }
    return;
  }
  if (r > g.Y + 40) {
    MoveX(g, 6);
    g.Job = Fall;
    return;
  }
  MoveX(g, 2);
  g.Step = static_cast<std::uint8_t>((g.Step + 1) % 4);
  // A solid pixel at head height is a wall: the step is taken back and the gubbo turns.
  if (!IsPassable(g.Y + 3, g.X + 9)) {
    Turn(g, WalkLeft);
    MoveX(g, -2);
    return;
  }
  // Climbs until the row under the feet is free, then sinks back onto the surface. With Y = 100
  // and ground from row 115 down, m rises to 95 and settles at 96, so the feet rest on row 115.
  int m = g.Y;
  if (g.Y >= 19) {
    while (!IsPassable(m + 19, g.X + 9) && m > g.Y - 19) --m;
    SetY(g, m);
  } else {
    Turn(g, WalkLeft);
  }
  while (IsPassable(m + 19, g.X + 9) && m < kWorldH) ++m;
  // Small drops are walked down: from Y = 100, ground that puts m at 105 is followed, while 106
  // starts a fall.
  if (m - g.Y > 5) {
    g.Job = Fall;
    MoveX(g, 9);
    return;
  }
  SetY(g, m);
  if (!IsPassable(g.Y + 3, g.X + 9)) Turn(g, WalkLeft);
  if (g.Y <= 10) Turn(g, WalkLeft);
}

// Mirrors StepWalkRight with the probe at X + 4, five columns left of the middle just as X + 14 is
// five to the right. Changes to the limits belong in both.
void Gubbos::StepWalkLeft(Gubbo& g) {
  if (g.X < 2) {
    Turn(g, WalkRight);
    return;
  }
  int r = g.Y + 18;
  while (r < kWorldH && IsPassable(r, g.X + 4)) ++r;
  if (r == kWorldH) {
    if (!BuilderAtWork()) {
      Turn(g, BuildLeft);
      MoveX(g, 4);
    } else {
      Turn(g, WalkRight);
    }
    return;
  }
  if (r > g.Y + 40) {
    MoveX(g, -6);
    g.Job = Fall;
    return;
  }
  MoveX(g, -2);
  g.Step = static_cast<std::uint8_t>((g.Step + 1) % 4);
  if (!IsPassable(g.Y + 3, g.X + 9)) {
    Turn(g, WalkRight);
    MoveX(g, 2);
    return;
  }
  int m = g.Y;
  if (g.Y >= 19) {
    while (!IsPassable(m + 19, g.X + 9) && m > g.Y - 19) --m;
    SetY(g, m);
  } else {
    Turn(g, WalkRight);
  }
  while (IsPassable(m + 19, g.X + 9) && m < kWorldH) ++m;
  if (m - g.Y > 5) {
    g.Job = Fall;
    MoveX(g, -9);
    return;
  }
  SetY(g, m);
  if (!IsPassable(g.Y + 3, g.X + 9)) Turn(g, WalkRight);
  // Near the top of the world a walker always ends up going left.
  if (g.Y <= 10) Turn(g, WalkLeft);
}

// Stairs become lasting terrain, since their colour 6 counts as solid in IsPassable. They are
// painted while no sprite is in the world, so no restore wipes them out.
void Gubbos::PaintStair(int left, int top) {
  for (int row = top; row <= top + 1; ++row) {
    if (row < 0 || row >= kWorldH) continue;
    for (int column = left; column <= left + 8; ++column) {
      if (column >= 0 && column < kWorldW) world.At(column, row) = kStairColour;
    }
  }
}

// Each stair takes two updates: the first only changes the frame, the second moves and paints.
// From X = 100, Y = 120 the gubbo goes to 103, 118 and paints columns 113 to 121 in rows 137 and
// 138.
void Gubbos::StepBuildRight(Gubbo& g) {
  if (g.Step == 0) {
    g.Step = 1;
    return;
  }
  if (g.Step != 1) return;
  g.Step = 0;
  MoveX(g, 3);
  SetY(g, g.Y - 2);
  PaintStair(g.X + 10, g.Y + 19);
  if (g.Y <= 10 || g.X >= 620) Turn(g, WalkLeft);
  // The search starts at Y + 26, below the builder's most recent stairs, which would otherwise be
  // taken for ground. Ground found here ends the building, even if the gubbo was just turned round
  // above.
  int r = g.Y + 26;
  while (r < kWorldH && IsPassable(r, g.X + 14)) ++r;
  if (r < kWorldH) {
    MoveX(g, 6);
    g.Job = Fall;
  }
}

void Gubbos::StepBuildLeft(Gubbo& g) {
  if (g.Step == 0) {
    g.Step = 1;
    return;
  }
  if (g.Step != 1) return;
  g.Step = 0;
  MoveX(g, -3);
  SetY(g, g.Y - 2);
  PaintStair(g.X, g.Y + 19);
  if (g.Y <= 10 || g.X < 10) Turn(g, WalkRight);
  int r = g.Y + 26;
  while (r < kWorldH && IsPassable(r, g.X + 6)) ++r;
  if (r < kWorldH) g.Job = Fall;
}

// Steps 1 and 2 are the two painted frames; the third update frees the record.
void Gubbos::StepDying(Gubbo& g) {
  if (g.Step == 0) {
    g.Step = 1;
  } else if (g.Step == 1) {
    g.Step = 2;
  } else if (g.Step == 2) {
    g.Used = false;
  }
}

void Gubbos::StepDropIn(Gubbo& g) {
  Falling(g);
  if (OnGround(g)) Turn(g, Land);
  if (g.Y + 19 >= kWorldH) {
    g.Used = false;
    effects.PlaySample(sound::GubboCry);
  }
}

// Turn enters this job with Step 0. At 20 the finale opens: clearing each Init ends the wait of
// the other gubbos at once, and FiringEnabled lets HandlePress react to the mouse.
void Gubbos::StepLand(Gubbo& g) {
  ++g.Step;
  if (g.Step == 5) effects.PlaySample(sound::Whistle);
  if (g.Step == 20) {
    g.Job = Fire;
    g.Step = static_cast<std::uint8_t>(random(2));
    for (int n = 1; n <= kGubboCount; ++n) Record(n).Init = 0;
    play.FiringEnabled = true;
  }
}

// Tests the middle of the sprite, not its outline, against a box 41 columns wide and 46 rows high,
// edges included.
void Gubbos::ComputerTest(Gubbo& g) {
  const int cx = g.X + 9;
  const int cy = g.Y + 9;
  if (play.ComputerX <= cx && cx <= play.ComputerX + 40 && play.ComputerY <= cy &&
      cy <= play.ComputerY + 45) {
    g.Used = false;
    play.InCount = static_cast<std::uint8_t>(play.InCount + 1);
    effects.PlaySample(sound::ComputerBing);
  }
}

void Gubbos::DrawGubbos() {
  for (int n = 1; n <= kGubboCount; ++n) {
    Gubbo& g = Record(n);
    if (!g.InLevel()) continue;
    const auto y = static_cast<std::int16_t>(g.Y);
    // Saved even when no frame is painted, because RestoreGubbos writes the block back for each
    // gubbo in the level.
    world.GetWorldBlock(g.SaveUnder, g.X, y, kGubboSize, kGubboSize);
    const int frame = GubboFrame(g.Job, g.Step);
    if (frame >= 0) {
      world.PutWorldBlockBehind(resources.GubboFrames[static_cast<std::size_t>(frame)], g.X, y,
                                kGubboSize, kGubboSize);
    }
  }
}

void Gubbos::RestoreGubbos() {
  // Where gubbos overlap, a later one has saved pixels of an earlier one. Going backwards peels
  // them off in turn, so the plain background comes back last.
  for (int n = kGubboCount; n >= 1; --n) {
    const Gubbo& g = Record(n);
    if (!g.InLevel()) continue;
    world.PutWorldBlock(g.SaveUnder, g.X, static_cast<std::int16_t>(g.Y), kGubboSize, kGubboSize,
                        false);
  }
}

}  // namespace gubbos::gameplay
