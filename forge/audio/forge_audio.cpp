#include "audio/forge_audio.h"

namespace gubbos::forge {

void ForgeAudio(const std::filesystem::path&) {}

}  // namespace gubbos::forge
