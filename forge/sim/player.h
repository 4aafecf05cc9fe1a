// Runs attempts on the model: left alone, or with a careful player who aims at one gubbo at a
// time, a few clicks a second, scrolling to it first when it is out of view.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "sim/gubbo_sim.h"

namespace gubbos::forge::sim {

struct Outcome {
  Result result = Result::Running;
  int frames = 0;
  int computer = 0, bottom = 0, shot = 0, blast = 0;
  int presses = 0;
  int stairPixels = 0;
};

inline Outcome Summarise(const Attempt& a) {
  Outcome o;
  o.result = a.result;
  o.frames = a.frame;
  o.stairPixels = a.stairPixels;
  for (int n = 1; n <= 40; ++n) {
    switch (a.exits[n]) {
      case Exit::Computer:
        ++o.computer;
        break;
      case Exit::Bottom:
        ++o.bottom;
        break;
      case Exit::Shot:
        ++o.shot;
        break;
      case Exit::Blast:
        ++o.blast;
        break;
      case Exit::None:
        break;
    }
  }
  return o;
}

inline Outcome RunAlone(Attempt a, int maxFrames) {
  while (a.result == Result::Running && a.frame < maxFrames) a.Frame();
  return Summarise(a);
}

struct PlayerSkill {
  int framesPerClick = 14;  // about five clicks a second
  // Mines laid at the start, world points (dropped to the ground by gravity).
  std::vector<std::pair<int, int>> mines;
};

inline Outcome RunPlayer(Attempt a, int maxFrames, const PlayerSkill& skill) {
  int scrollX = a.level == 10 ? 160 : 0;
  int cooldown = 0;
  int presses = 0;
  std::size_t minesLaid = 0;
  int selected = -1;
  const int cx = a.ComputerX + 20, cy = a.ComputerY + 23;
  auto inView = [&](int x) { return x >= scrollX && x < scrollX + 320; };
  auto press = [&]() {
    ++presses;
    cooldown = skill.framesPerClick;
  };
  auto scrollTo = [&](int x) {
    if (a.level == 10) return;
    scrollX = std::clamp((x - 160) / 10 * 10, 0, 320);
    press();
  };
  auto select = [&](int w) {
    if (selected == w) return false;
    selected = w;
    press();
    return true;
  };
  // The finale: hold the machine gun down and sweep the crosshair along the row,
  // at most 8 pixels a frame.
  int aimX = 320, aimY = 120;
  bool chosen = false;
  while (a.level == 10 && a.result == Result::Running && a.frame < maxFrames) {
    if (a.FiringEnabled) {
      if (!chosen) {
        chosen = true;
        ++presses;
      } else {
        for (int n = 1; n <= 40; ++n) {
          const Gubbo& g = a.gubbos[n];
          if (!a.InLevel(g) || g.Job == Dying) continue;
          aimX += std::clamp(g.X + 9 - aimX, -8, 8);
          aimY += std::clamp(g.Y + 9 - aimY, -8, 8);
          break;
        }
        a.FireWeapon(0, aimX, aimY);
      }
    }
    a.Frame();
  }
  while (a.result == Result::Running && a.frame < maxFrames) {
    if (cooldown > 0) --cooldown;
    if (cooldown == 0 && a.FiringEnabled) {
      if (minesLaid < skill.mines.size() && a.Ammo[2] > 0) {
        auto [mx, my] = skill.mines[minesLaid];
        if (!inView(mx))
          scrollTo(mx);
        else if (!select(2)) {
          a.FireWeapon(2, mx, my);
          ++minesLaid;
          press();
        }
      } else {
        // the gubbo that most needs stopping: builders first, then the nearest to the
        // computer (in level 10 everyone shoots back, so simply the first one)
        int best = 0;
        long bestScore = 1L << 30;
        for (int n = 1; n <= 40; ++n) {
          const Gubbo& g = a.gubbos[n];
          if (!a.InLevel(g) || g.Job == Dying) continue;
          long score = std::abs(g.X + 9 - cx) + 2L * std::abs(g.Y + 9 - cy);
          if (g.Job == BuildRight || g.Job == BuildLeft) score -= 100000;
          if (a.level == 10) score = n;
          if (score < bestScore) {
            bestScore = score;
            best = n;
          }
        }
        if (best != 0) {
          const Gubbo& g = a.gubbos[best];
          int tx = g.X + 9, ty = g.Y + 9;
          // lead a walker by the distance it covers in the frame before the shot lands
          if (g.Job == WalkRight) tx += 1;
          if (g.Job == WalkLeft) tx -= 1;
          int weapon = a.Ammo[0] > 0 ? 0 : (a.Ammo[3] > 0 ? 3 : -1);
          if (weapon >= 0) {
            if (!inView(tx))
              scrollTo(tx);
            else if (!select(weapon)) {
              a.FireWeapon(weapon, tx, ty);
              press();
            }
          }
        }
      }
    }
    a.Frame();
  }
  Outcome o = Summarise(a);
  o.presses = presses;
  return o;
}

}  // namespace gubbos::forge::sim
