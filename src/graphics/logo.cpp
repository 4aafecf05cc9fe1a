#include "graphics/logo.h"

namespace gubbos::graphics {

const std::array<std::uint8_t, kLogoWidth * kLogoHeight> LogoPicture{};
const Palette LogoPalette{};

}  // namespace gubbos::graphics
