// PNG pictures for a person to look at: the previews and the desktop icon.
#pragma once

#include <filesystem>

#include "canvas.h"
#include "grf_codec.h"

namespace gubbos::forge {

// Writes the indexed picture with its 6-bit palette, each pixel scale x scale.
// transparentZero writes colour 0 as transparent (for the icon).
void WritePng(const std::filesystem::path& path, const Canvas& picture, const Palette& palette,
              int scale = 1, bool transparentZero = false);

}  // namespace gubbos::forge
