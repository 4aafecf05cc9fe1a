// The title tune: drums, bass, lead, arpeggiated chords and a plucked string, all instruments
// our own, every note tuned against the player's pitch table.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "audio/module_writer.h"

namespace gubbos::forge {

ModuleSong TitleSong();

// Where each pitch of the tune is put: an instrument (one per rate) and a note of the pitch
// table, and how far from equal temperament the player's arithmetic leaves it for a held note.
struct TunedNote {
  std::string timbre;
  int midi;
  int instrument;  // 1..31
  int note;        // 1..49
  double cents;
};
std::vector<TunedNote> TitleTuning();

// "have_fun.fmf" as the game reads it.
std::vector<std::uint8_t> MakeTitleTune();

}  // namespace gubbos::forge
