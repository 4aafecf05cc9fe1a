// One attempt at a level with the real program on the headless machine, over data files the
// forge has written: start-up goes straight into the attempt and nobody touches the mouse.
// The route report and its tests use it to see where the gubbos go.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

#include "canvas.h"
#include "gameplay/play_loop.h"
#include "grf_codec.h"

namespace gubbos::forge {

struct AttemptOptions {
  int level = 1;
  std::uint32_t seed = 1;
  std::uint32_t frameCap = 70 * 60 * 5;
  // Nobody loses: the attempt goes on until every gubbo is gone or the cap is reached.
  bool playOnPastLoss = false;
};

struct AttemptOutcome {
  // Running when the cap ended the attempt.
  gameplay::PlayResult result = gameplay::PlayResult::Running;
  std::uint32_t frames = 0;
  int in = 0;          // reached the computer
  int fellOut = 0;     // left the level some other way (out of the bottom of the world)
  int stillThere = 0;  // used records left when the attempt ended, waiting ones included
  std::vector<std::array<int, 3>> stillAt;  // record, X, Y of each of those in the level
  // The world as the attempt left it (stairs included) with every gubbo's track in colour 15,
  // and the play palette.
  std::optional<Canvas> trace;
  Palette palette{};
};

AttemptOutcome RunAttempt(const std::filesystem::path& dataDir, const AttemptOptions& options,
                          bool withTrace = false);

}  // namespace gubbos::forge
