#include "graphics/image.h"

namespace gubbos::graphics {

Image::Image(Display& d) : display(d) {}
void Image::LoadGrf(std::int16_t, std::int16_t, std::string_view) {}
bool DecodeGrf(platform::Machine&, platform::File&, std::int16_t, std::int16_t, std::uint8_t*,
               Palette&) {
  return false;
}
std::int64_t MemoryFile::read(std::span<std::uint8_t>) { return 0; }

}  // namespace gubbos::graphics
