// Plays every level with the real program over the data just written, left alone, and prints
// what happened; with a preview folder also draws the gubbos' tracks over each world.
#pragma once

#include <filesystem>
#include <optional>

namespace gubbos::forge {

void ReportRoutes(const std::filesystem::path& dataDir,
                  const std::optional<std::filesystem::path>& previewDir);

}  // namespace gubbos::forge
