// Writes every data file the game reads.
#include <cstdio>
#include <filesystem>

#include "audio/forge_audio.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: gubbos-forge OUTDIR\n");
    return 2;
  }
  std::filesystem::path out = argv[1];
  std::filesystem::create_directories(out);
  gubbos::forge::ForgeAudio(out);
  return 0;
}
