// Any bytes as a GRF picture: the reader must neither crash nor touch memory outside the
// target, and must always finish.
#include <array>
#include <cstddef>
#include <cstdint>

#include "graphics/image.h"
#include "platform/headless/headless_machine.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static gubbos::platform::HeadlessMachine machine;
  // The first two bytes choose where the picture goes, so clipping on every side is reached.
  std::int16_t x = 0, y = 0;
  if (size >= 2) {
    x = static_cast<std::int16_t>(static_cast<std::int8_t>(data[0]) * 3);
    y = static_cast<std::int16_t>(static_cast<std::int8_t>(data[1]) * 2);
    data += 2;
    size -= 2;
  }
  std::array<std::uint8_t, 64000> target{};
  gubbos::graphics::Palette palette{};
  gubbos::graphics::MemoryFile file({data, size});
  gubbos::graphics::DecodeGrf(machine, file, x, y, target.data(), palette);
  return 0;
}
