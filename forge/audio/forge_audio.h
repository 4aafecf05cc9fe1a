// The eleven sound effects and the title tune.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace gubbos::forge {

// Writes the ".smp" files and "have_fun.fmf" into outDir.
void ForgeAudio(const std::filesystem::path& outDir);

// Prints, for every pitch of the title tune, the instrument and note it is played with and how
// many cents from equal temperament it is heard when "have_fun.fmf" in outDir is played by the
// game's player.
void ReportTuning(const std::filesystem::path& outDir);

// A sample file's bytes: the samples scrambled with the sample key.
std::vector<std::uint8_t> ScrambleSample(std::vector<std::uint8_t> bytes);

}  // namespace gubbos::forge
