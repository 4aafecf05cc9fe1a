#include "audio/forge_audio.h"

#include <fstream>
#include <stdexcept>
#include <string>

#include "audio/effect_samples.h"
#include "audio/title_tune.h"
#include "sound/effects.h"
#include "sound/scramble_keys.h"

namespace gubbos::forge {
namespace {

void WriteFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

}  // namespace

std::vector<std::uint8_t> ScrambleSample(std::vector<std::uint8_t> bytes) {
  std::size_t k = 1;
  for (std::uint8_t& b : bytes) {
    b ^= sound::SampleKey[k];
    if (++k > sound::SampleKey[0]) k = 1;
  }
  return bytes;
}

void ForgeAudio(const std::filesystem::path& outDir) {
  for (int slot = 1; slot <= 11; ++slot) {
    const std::string name(sound::SampleFiles[slot - 1]);
    WriteFile(outDir / name, ScrambleSample(MakeEffectSample(slot)));
  }
  WriteFile(outDir / "have_fun.fmf", MakeTitleTune());
}

}  // namespace gubbos::forge
