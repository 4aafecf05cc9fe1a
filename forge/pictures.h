// Every picture the game reads: the sprite sheet, the title and the level pictures.
#pragma once

#include <filesystem>
#include <optional>

namespace gubbos::forge {

// Writes the GRF files (and the desktop icon "gubbos.png") into outDir; with a preview
// folder also a PNG of each picture and of each level's world as the game assembles it.
void ForgePictures(const std::filesystem::path& outDir,
                   const std::optional<std::filesystem::path>& previewDir);

}  // namespace gubbos::forge
