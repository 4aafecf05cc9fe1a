// A small model of one attempt at a level, following the gubbos' terrain rules, the weapon
// objects and the end conditions exactly, frame by frame. The forge and its tests use it to
// check that every level can be lost and won. Header-only so both can include it.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "gameplay/random.h"

namespace gubbos::forge::sim {

inline constexpr int kW = 640;
inline constexpr int kH = 150;

// DropIn, Land and Fire occur only in level 10. The values are kept as plain bytes in Gubbo::Job.
enum Job : std::uint8_t {
  Fall = 0,
  WalkRight = 1,
  WalkLeft = 2,
  BuildRight = 3,
  BuildLeft = 4,
  DropIn = 5,
  Land = 6,
  Fire = 10,
  Dying = 255
};

// X and Y are the top left corner; the foot is tested at (X + 9, Y + 19). Init above 0 means still
// waiting to enter, and Used turns false once the gubbo is gone. What Step counts depends on Job.
struct Gubbo {
  bool Used = false;
  int X = 0;
  int Y = 0;
  int Init = 0;
  std::uint8_t Job = 0;
  int Step = 0;
};

enum Kind : std::uint8_t { None = 0, Bomb = 1, Explosion = 2, Mine = 3 };

struct Object {
  int X = 0, Y = 0, Step = 0;
  std::uint8_t Kind = None;
};

enum class Result { Running, Lost, Won, Killed };

// How a gubbo left the level, for the route reports.
enum class Exit { None, Computer, Bottom, Shot, Blast };

// One attempt, advanced by the caller: FireWeapon for a press, then Frame, until result is no
// longer Running. px is the attempt's own copy of the world, and the hatch and the builders'
// stairs are drawn into it, so the terrain changes as the attempt goes on.
struct Attempt {
  // world: 640 x 150 colours; hatch: the four 39 x 29 hatch frames.
  Attempt(int level, std::span<const std::uint8_t> world,
          const std::array<std::vector<std::uint8_t>, 4>& hatch, int hatchX, int hatchY, int spawnX,
          int spawnY, int computerX, int computerY, int gubboCount, int needed,
          std::array<int, 4> ammo, std::uint32_t seed)
      : level(level),
        hatchFrames(hatch),
        HatchX(hatchX),
        HatchY(hatchY),
        SpawnX(spawnX),
        SpawnY(spawnY),
        ComputerX(computerX),
        ComputerY(computerY),
        needed(needed),
        Ammo(ammo) {
    px.assign(world.begin(), world.end());
    random.state = seed;
    // Slots run from 1 to 40 and index 0 stays unused, as in the loops below.
    for (int n = 1; n <= 40; ++n) {
      Gubbo& g = gubbos[n];
      g.Used = n <= gubboCount;
      if (!g.Used) continue;
      if (level != 10) {
        g.Init = 10;
        g.Job = Fall;
        g.Step = 0;
      } else {
        g.Init = 200;
        g.Job = Fire;
        // Gubbo 1 draws a number here too, although its job is replaced below. Leaving that draw
        // out would shift every later random choice for the same seed.
        g.Step = random(2);
        g.X = 22 * n + 140;
        g.Y = 100;
        while (g.Y + 19 < kH && At(g.Y + 19, g.X + 9) == 0) ++g.Y;
      }
    }
    // In the finale gubbo 1 drops in while the others stand waiting; its landing releases them and
    // the weapons.
    if (level == 10) {
      gubbos[1].Init = 10;
      gubbos[1].Job = DropIn;
      gubbos[1].Step = 0;
    }
    FiringEnabled = level != 10;
    exits.fill(Exit::None);
    DrawHatch(3);
  }

  int level;
  std::vector<std::uint8_t> px;
  std::array<std::vector<std::uint8_t>, 4> hatchFrames;
  int HatchX, HatchY, SpawnX, SpawnY, ComputerX, ComputerY;
  int needed;
  std::array<int, 4> Ammo;
  gameplay::Random random;
  std::array<Gubbo, 41> gubbos{};
  std::array<Object, 12> objects{};
  std::array<Exit, 41> exits{};
  int HatchCountdown = 8;
  int OutCount = 0;
  int InCount = 0;
  bool AllEntered = false;
  bool FiringEnabled = true;
  // Falls by 2 in each frame with a firing gubbo, so the player survives 126 such frames and is
  // killed in the 127th.
  int FinaleCountdown = 254;
  int frame = 0;
  int stairPixels = 0;
  Result result = Result::Running;

  std::uint8_t At(int row, int col) const {
    return px[static_cast<std::size_t>(row) * kW + static_cast<std::size_t>(col)];
  }
  // Rows below the world are open; columns outside it are walls.
  bool IsPassable(int row, int col) const {
    // Tested before the column, so At is never asked for a row outside the world.
    if (row >= kH || row < 0) return true;
    if (col < 0 || col >= kW) return false;
    std::uint8_t c = At(row, col);
    // Colours 1 to 223 are solid. That includes 6, which Paint uses, so finished stairs carry
    // gubbos.
    return c == 0 || c >= 224;
  }

  void DrawHatch(int k) {
    const auto& f = hatchFrames[static_cast<std::size_t>(k)];
    for (int y = 0; y < 29; ++y)
      for (int x = 0; x < 39; ++x) {
        int wx = HatchX + x, wy = HatchY + y;
        if (wx >= 0 && wx < kW && wy >= 0 && wy < kH)
          px[static_cast<std::size_t>(wy) * kW + wx] = f[static_cast<std::size_t>(y) * 39 + x];
      }
  }

  // A gubbo still waiting to enter can't be hit and sets off no mine.
  bool InLevel(const Gubbo& g) const { return g.Used && g.Init == 0; }

  // ---- the player's weapons
  void ShotHit(int px_, int py) {
    for (int n = 1; n <= 40; ++n) {
      Gubbo& g = gubbos[n];
      if (!InLevel(g) || g.Job == Dying) continue;
      // The box is 19 pixels wide and high, both edges included. Where gubbos overlap, only the
      // one in the lowest slot is hit.
      if (g.X <= px_ && px_ <= g.X + 18 && g.Y <= py && py <= g.Y + 18) {
        g.Job = Dying;
        g.Step = 0;
        exits[n] = Exit::Shot;
        return;
      }
    }
  }
  // weapon 0..3 at world point (x, y); what FireWeapon does for one press.
  void FireWeapon(int weapon, int x, int y) {
    if (!FiringEnabled || y >= 150 || y < 0) return;
    if (Ammo[static_cast<std::size_t>(weapon)] <= 0) return;
    // Spent before anything is hit or placed, so a miss costs a round too.
    --Ammo[static_cast<std::size_t>(weapon)];
    if (weapon == 0 || weapon == 3) {
      ShotHit(x, y);
      return;
    }
    for (int s = 1; s <= 11; ++s)
      if (objects[s].Kind == None) {
        // Shifts the corner by 9 so that the middle of the 19-pixel object lies on the chosen
        // point.
        objects[s] = {x - 9, y - 9, 0, static_cast<std::uint8_t>(weapon == 1 ? Bomb : Mine)};
        return;
      }
  }

  // ---- gubbos
  void Falling(Gubbo& g) {
    // Falls at most three rows per call and stops on the first solid one. With Y = 50 and ground
    // at row 71, r goes from 69 to 71 and Y becomes 52.
    int r = g.Y + 19;
    for (int i = 0; i < 3; ++i) {
      if (IsPassable(r, g.X + 9))
        ++r;
      else
        break;
    }
    g.Y = r - 19;
  }
  bool OnGround(const Gubbo& g) const { return !IsPassable(g.Y + 19, g.X + 9); }
  bool BuilderAtWork() const {
    for (int n = 1; n <= 40; ++n)
      if (gubbos[n].Used && (gubbos[n].Job == BuildRight || gubbos[n].Job == BuildLeft))
        return true;
    return false;
  }
  void Paint(int row, int col) {
    if (row >= 0 && row < kH && col >= 0 && col < kW) {
      px[static_cast<std::size_t>(row) * kW + col] = 6;
      ++stairPixels;
    }
  }

  // One step: look ahead for a drop, move two pixels, then fit the height to the ground. A gap, a
  // wall or a world edge changes the job instead.
  void Walk(Gubbo& g, int dir) {
    bool right = dir > 0;
    auto turn = [&](std::uint8_t job) {
      g.Job = job;
      g.Step = 0;
    };
    std::uint8_t back = right ? WalkLeft : WalkRight;
    if (right ? g.X > 620 : g.X < 2) {
      turn(back);
      return;
    }
    // Looks five pixels ahead of the foot column, on the side the gubbo walks towards.
    int front = right ? g.X + 14 : g.X + 4;
    int r = g.Y + 18;
    while (r < kH && IsPassable(r, front)) ++r;
    // No ground down to the world's bottom. One gubbo at a time may build across; any other turns
    // back.
    if (r == kH) {
      if (!BuilderAtWork()) {
        g.Job = right ? BuildRight : BuildLeft;
        g.Step = 0;
        g.X += right ? -4 : 4;
      } else {
        turn(back);
      }
      return;
    }
    // Ground exists but lies deep, so the gubbo steps off and falls. With Y = 50, ground at row 90
    // is still walked towards, at row 91 it is not.
    if (r > g.Y + 40) {
      g.X += right ? 6 : -6;
      g.Job = Fall;
      return;
    }
    g.X += right ? 2 : -2;
    g.Step = (g.Step + 1) % 4;
    // Something solid at head height is a wall: turn and take back the two pixels just moved.
    if (!IsPassable(g.Y + 3, g.X + 9)) {
      turn(back);
      g.X += right ? -2 : 2;
      return;
    }
    int m = g.Y;
    // Climbs at most 19 rows, ending one row above the ground; the downward loop below then
    // settles the foot on it. The test on Y keeps the search from going above the world.
    if (g.Y >= 19) {
      while (!IsPassable(m + 19, g.X + 9) && m > g.Y - 19) --m;
      g.Y = m;
    } else {
      turn(back);
    }
    while (IsPassable(m + 19, g.X + 9) && m < kH) ++m;
    // Steps down of up to five rows are walked; from six on the gubbo falls, moved nine pixels on
    // to clear the edge.
    if (m - g.Y > 5) {
      g.Job = Fall;
      g.X += right ? 9 : -9;
      return;
    }
    g.Y = m;
    // The height may have changed since the first test, so the head is tested again.
    if (!IsPassable(g.Y + 3, g.X + 9)) turn(back);
    if (g.Y <= 10) turn(WalkLeft);
  }

  // Takes two calls per stair: the first only waits, the second moves three pixels on and two up
  // and paints a tread nine wide and two high under the new foot row.
  void Build(Gubbo& g, int dir) {
    bool right = dir > 0;
    if (g.Step == 0) {
      g.Step = 1;
      return;
    }
    if (g.Step != 1) return;
    g.Step = 0;
    g.X += right ? 3 : -3;
    g.Y -= 2;
    int c0 = right ? g.X + 10 : g.X;
    for (int row = g.Y + 19; row <= g.Y + 20; ++row)
      for (int col = c0; col <= c0 + 8; ++col) Paint(row, col);
    // Too near the top or a side of the world to go on, so the builder turns round and walks.
    if (right ? (g.Y <= 10 || g.X >= 620) : (g.Y <= 10 || g.X < 10)) {
      g.Job = right ? WalkLeft : WalkRight;
      g.Step = 0;
    }
    int col = right ? g.X + 14 : g.X + 6;
    // Starts below the builder's own stairs, which reach down to Y + 24 at most in this column;
    // starting higher would take them for land. Any ground found ends the building, and Fall
    // replaces a turn made just above.
    int r = g.Y + 26;
    while (r < kH && IsPassable(r, col)) ++r;
    if (r < kH) {
      if (right) g.X += 6;
      g.Job = Fall;
    }
  }

  void UpdateGubbos() {
    bool sample11 = false;
    bool oneEntry = false;
    // Counted afresh on each pass, before the gubbos act, so one that leaves now is still included
    // until the next update.
    OutCount = 0;
    for (int n = 1; n <= 40; ++n) {
      Gubbo& g = gubbos[n];
      if (!g.Used) continue;
      if (g.Init == 0) {
        ++OutCount;
        switch (g.Job) {
          case Fall:
            Falling(g);
            if (OnGround(g)) {
              int c = random(3);
              if (c == 0) {
                if (IsPassable(g.Y + 19, g.X + 18)) g.X += 5;
                g.Job = WalkRight;
              } else if (c == 1) {
                if (IsPassable(g.Y + 19, g.X)) g.X -= 5;
                g.Job = WalkLeft;
              } else {
                // The third choice leads away from the computer: with the computer at 500 and the
                // gubbo at 100, it walks left.
                g.Job = ComputerX > g.X ? WalkLeft : WalkRight;
              }
              g.Step = 0;
            }
            // Rows below the world are open, so a falling gubbo passes the bottom and is removed
            // once Y reaches 131.
            if (g.Y + 19 >= kH) {
              g.Used = false;
              exits[n] = Exit::Bottom;
            }
            break;
          case WalkRight:
            Walk(g, 1);
            break;
          case WalkLeft:
            Walk(g, -1);
            break;
          case BuildRight:
            Build(g, 1);
            break;
          case BuildLeft:
            Build(g, -1);
            break;
          case Dying:
            // A shot gubbo is removed in its third update and counts as out until then.
            if (g.Step == 0)
              g.Step = 1;
            else if (g.Step == 1)
              g.Step = 2;
            else
              g.Used = false;
            break;
          case DropIn:
            Falling(g);
            if (OnGround(g)) {
              g.Job = Land;
              g.Step = 0;
            }
            if (g.Y + 19 >= kH) g.Used = false;
            break;
          case Land:
            ++g.Step;
            if (g.Step == 20) {
              g.Job = Fire;
              g.Step = random(2);
              // Gubbo 1 comes first in the pass, so the others already act in this same update.
              for (int k = 1; k <= 40; ++k) gubbos[k].Init = 0;
              FiringEnabled = true;
            }
            break;
          case Fire:
            sample11 = true;
            g.Step = g.Step + 1 > 1 ? 0 : g.Step + 1;
            break;
          default:
            break;
        }
        // Tests the gubbo's middle against the 41 x 46 computer, after the job has moved it.
        if (ComputerX <= g.X + 9 && g.X + 9 <= ComputerX + 40 && ComputerY <= g.Y + 9 &&
            g.Y + 9 <= ComputerY + 45) {
          g.Used = false;
          ++InCount;
          exits[n] = Exit::Computer;
        }
      }
      // Only the first waiting gubbo counts down, so in levels 1 to 9 they enter ten updates
      // apart: gubbo 3 appears in update 30. Firing gubbos keep the places given at the start.
      if (g.Init > 0 && !oneEntry) {
        --g.Init;
        oneEntry = true;
        if (g.Init == 0 && g.Job != Fire) {
          g.X = SpawnX;
          g.Y = SpawnY;
        }
      }
    }
    (void)sample11;
    // Stays false in the update that brings in the last gubbo, which OutCount has not yet seen;
    // otherwise the level could count as won at that moment.
    AllEntered = !oneEntry;
  }

  // ---- weapon objects
  void Gravity(Object& o) {
    // Falls up to eight rows a frame, with the foot at Y + 18. An object that passes row 150 is
    // gone.
    int m = o.Y;
    while (IsPassable(m + 18, o.X + 9) && m + 18 <= 150 && m + 18 <= o.Y + 25) ++m;
    if (m + 18 > 150)
      o.Kind = None;
    else
      o.Y = m;
  }
  void Blast(const Object& o) {
    for (int n = 1; n <= 40; ++n) {
      Gubbo& g = gubbos[n];
      if (!InLevel(g)) continue;
      int cx = g.X + 9, cy = g.Y + 9;
      // Takes every gubbo whose middle lies in the 49 x 39 area, at once and without the Dying
      // steps.
      if (o.X <= cx && cx <= o.X + 48 && o.Y <= cy && cy <= o.Y + 38) {
        g.Used = false;
        exits[n] = Exit::Blast;
      }
    }
  }
  void UpdateObjects() {
    for (int s = 1; s <= 11; ++s) {
      Object& o = objects[s];
      switch (o.Kind) {
        case Bomb:
          // The fuse: eleven updates bring Step to 11, the twelfth makes the explosion and the
          // fourteenth strikes.
          if (o.Step <= 10)
            ++o.Step;
          else if (o.Step == 11)
            o = {o.X - 15, o.Y - 10, 0, Explosion};
          Gravity(o);
          break;
        case Explosion:
          if (o.Step == 0) {
            o.Step = 1;
          } else if (o.Step == 1) {
            Blast(o);
            o.Step = 2;
          } else if (o.Step == 2) {
            o.Kind = None;
          }
          break;
        case Mine: {
          bool hit = false;
          for (int n = 1; n <= 40; ++n) {
            const Gubbo& g = gubbos[n];
            if (!InLevel(g)) continue;
            int cx = g.X + 9, cy = g.Y + 9;
            if (o.X <= cx && cx <= o.X + 18 && o.Y <= cy && cy <= o.Y + 18) hit = true;
          }
          // The offsets put the middle of the larger explosion, (24, 19), on the middle of the
          // mine, (9, 9).
          if (hit) o = {o.X - 15, o.Y - 10, 0, Explosion};
          Gravity(o);
          break;
        }
        default:
          break;
      }
    }
  }

  // One frame after the player's press has been handled.
  void Frame() {
    ++frame;
    if (HatchCountdown == 8) DrawHatch(3);
    if (HatchCountdown == 6) DrawHatch(2);
    if (HatchCountdown == 4) DrawHatch(1);
    if (HatchCountdown == 2) DrawHatch(0);
    if (HatchCountdown > 0) --HatchCountdown;
    // The countdown reaches 0 in the eighth frame, and the gubbos' first update runs in that same
    // frame.
    if (HatchCountdown == 0) UpdateGubbos();
    UpdateObjects();
    if (level == 10) {
      for (int n = 1; n <= 40; ++n)
        if (gubbos[n].Used && gubbos[n].Job == Fire && gubbos[n].Init == 0) {
          FinaleCountdown -= 2;
          break;
        }
    }
    // Later lines overrule earlier ones: once enough gubbos are in, the level stays lost even when
    // none are left outside. AllEntered is false at first, so an empty level is not won while the
    // hatch opens.
    if (OutCount == 0 && AllEntered) result = Result::Won;
    if (InCount >= needed) result = Result::Lost;
    if (FinaleCountdown <= 0) result = Result::Killed;
  }
};

}  // namespace gubbos::forge::sim
