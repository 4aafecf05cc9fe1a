// Pitch as the game's music player makes it heard: its pitch table, the truncation of every
// rate and the positions it drops at each block and row boundary put notes off their pitch.
// The forge tunes the title tune's instruments against this, and checks the result by playing
// the file with the game's own player.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>
#include <vector>

namespace gubbos::forge {

// Sample bytes a held note moves on per output sample, as the player steps its position at
// this rate with rows of rowLength samples.
double HeldNoteAdvance(std::uint16_t rate, int rowLength);

// The equal-tempered pitch of a MIDI note (A4 = 69 = 440 Hz), and a pitch's distance from the
// nearest one.
double EqualTempered(int midi);
int NearestMidi(double hz);
double CentsOff(double hz);

struct HeardNote {
  int channel;     // 1..4
  int instrument;  // 1..31
  int note;        // 1..49
  int order;       // order position and row where it starts
  int row;
  double hz;
  int midi;      // the nearest equal-tempered pitch
  double cents;  // and how far the note is from it
};

// Plays the music file with the game's player for the given time and lists every note of a
// pitched instrument (one whose loop repeats a single wave) with the pitch it is heard at,
// measured over the blocks in which the note holds its rate.
std::vector<HeardNote> ListenToTune(const std::filesystem::path& dir, std::string_view file,
                                    double seconds);

}  // namespace gubbos::forge
