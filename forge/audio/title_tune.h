// The title tune: drums, bass, lead and a plucked arpeggio, all instruments our own.
#pragma once

#include <cstdint>
#include <vector>

#include "audio/module_writer.h"

namespace gubbos::forge {

ModuleSong TitleSong();

// "have_fun.fmf" as the game reads it.
std::vector<std::uint8_t> MakeTitleTune();

}  // namespace gubbos::forge
