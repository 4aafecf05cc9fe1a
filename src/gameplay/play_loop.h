// One attempt at one level: set-up, the frame loop, scrolling and the end conditions.
#pragma once

#include <cstdint>

namespace gubbos::shell {
struct Program;
}

namespace gubbos::gameplay {

enum class PlayResult : std::uint8_t { Lost = 0, Won = 1, Aborted = 2, Killed = 3, Running = 255 };

struct Play {
  explicit Play(shell::Program& program);

  shell::Program& program;

  PlayResult PlayLevel(std::uint8_t level);
};

}  // namespace gubbos::gameplay
