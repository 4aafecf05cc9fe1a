// One attempt at one level with the real program on the headless machine: start-up goes
// straight into the attempt (the --level entry), left alone or played by the reference player,
// and the gubbos are watched frame by frame.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "gameplay/play_loop.h"
#include "support/reference_player.h"

namespace gubbos::testing {

inline constexpr std::uint32_t kFramesPerSecond = 70;
inline constexpr std::uint32_t kFramesPerMinute = 60 * kFramesPerSecond;

// A gubbo that stayed in the level for more than a minute without reaching the computer or
// leaving it: where its centre went during its last minute.
struct LingeringGubbo {
  int record = 0;
  std::uint32_t enteredAt = 0, lastSeenAt = 0;   // frames
  int left = 0, top = 0, right = 0, bottom = 0;  // world box of its centre
};

struct AttemptReport {
  // Running when the frame cap ended the attempt.
  gameplay::PlayResult result = gameplay::PlayResult::Running;
  std::uint32_t frames = 0;
  std::optional<std::uint32_t> firstInAt;  // frame in which the first gubbo reached the computer
  std::uint8_t inCount = 0;
  std::uint8_t outCount = 0;  // gubbos still in the level at the end
  std::array<std::uint8_t, 4> ammoLeft{};
  std::vector<LingeringGubbo> lingering;
  ReferencePlayer::Stats player;
  int exitCode = 0;
  // Every frame's pointer step as the game's mouse polls saw it, largest first seen.
  int largestPolledStep = 0;
};

struct AttemptPlan {
  std::uint8_t level = 1;
  std::uint32_t seed = 1;
  bool withPlayer = false;
  std::uint32_t frameCap = 5 * kFramesPerMinute;
  ReferencePlayerSettings player;
  // When set, the world as the attempt left it, with every gubbo's track, goes here as a PNG.
  std::string tracePng;
  // The screen as shown at these frames of the attempt, as PNGs.
  std::vector<std::pair<std::uint32_t, std::string>> shots;
};

AttemptReport PlayAttempt(const AttemptPlan& plan);

inline AttemptPlan LeftAlone(std::uint8_t level, std::uint32_t seed) {
  AttemptPlan plan;
  plan.level = level;
  plan.seed = seed;
  return plan;
}

inline AttemptPlan Played(std::uint8_t level, std::uint32_t seed) {
  AttemptPlan plan = LeftAlone(level, seed);
  plan.withPlayer = true;
  return plan;
}

std::string ResultText(gameplay::PlayResult result);

}  // namespace gubbos::testing
