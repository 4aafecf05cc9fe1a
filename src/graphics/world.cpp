#include "graphics/world.h"

namespace gubbos::graphics {

World::World(Display& d) : display(d) {}
void World::AllocateRows() {
  for (auto& row : WorldRows) row = std::make_unique<WorldRow>();
}
void World::FreeRows() {
  for (int y = kWorldHeight - 1; y >= 0; --y) WorldRows[static_cast<std::size_t>(y)].reset();
}
void World::GetWorldBlock(std::span<std::uint8_t>, std::int16_t, std::int16_t, std::int16_t, std::int16_t) {}
void World::PutWorldBlock(std::span<const std::uint8_t>, std::int16_t, std::int16_t, std::int16_t,
                          std::int16_t, bool) {}
void World::PutWorldBlockBehind(std::span<const std::uint8_t>, std::int16_t, std::int16_t,
                                std::int16_t, std::int16_t) {}
void World::CopyViewToScreen(std::int16_t) {}
void SampleMiniMapRow(const std::uint8_t*, std::uint8_t*) {}

}  // namespace gubbos::graphics
