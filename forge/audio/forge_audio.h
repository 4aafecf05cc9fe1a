// The eleven sound effects and the title tune.
#pragma once

#include <filesystem>

namespace gubbos::forge {

// Writes the ".smp" files and "have_fun.fmf" into outDir.
void ForgeAudio(const std::filesystem::path& outDir);

}  // namespace gubbos::forge
