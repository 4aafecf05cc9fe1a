// PNG pictures for a person to look at: the previews, the contact sheets and the desktop icon.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "canvas.h"
#include "grf_codec.h"

namespace gubbos::forge {

// Writes the indexed picture with its 6-bit palette, each pixel scale x scale.
// transparentZero writes colour 0 as transparent (for the icon).
void WritePng(const std::filesystem::path& path, const Canvas& picture, const Palette& palette,
              int scale = 1, bool transparentZero = false);

struct ContactEntry {
  std::string name;
  Canvas picture;
  Palette palette;
};

// Every picture side by side, each in its own palette and named under it, each pixel
// scale x scale: one look shows the whole set as a player would see it.
void WriteContactSheet(const std::filesystem::path& path, const std::vector<ContactEntry>& pictures,
                       int scale);

}  // namespace gubbos::forge
