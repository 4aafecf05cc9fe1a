#include "gameplay/play_loop.h"

#include "shell/program.h"

namespace gubbos::gameplay {

Play::Play(shell::Program& p) : program(p) {}
PlayResult Play::PlayLevel(std::uint8_t) { return PlayResult::Aborted; }

}  // namespace gubbos::gameplay
