// Plays every level on the gubbo model: left alone and with a careful player, and prints
// what happened; with a preview folder also draws the gubbos' tracks over each world.
#pragma once

#include <filesystem>
#include <optional>

namespace gubbos::forge {

void ReportRoutes(const std::optional<std::filesystem::path>& previewDir);

}  // namespace gubbos::forge
