// Every picture the game reads: the sprite sheet, the title and the level pictures.
#pragma once

#include <filesystem>
#include <optional>

#include "canvas.h"

namespace gubbos::forge {

// Writes the GRF files (and the desktop icons: "gubbos.png", and "icons/") into outDir; with a
// preview folder also a PNG of each picture and of each level's world as the game assembles it.
void ForgePictures(const std::filesystem::path& outDir,
                   const std::optional<std::filesystem::path>& previewDir);

// Percentage of the pixels of the first `rows` rows that differ from all four neighbours:
// single-pixel noise, as opposed to clustered texture.
double IsolatedShare(const Canvas& picture, int rows);

}  // namespace gubbos::forge
