// Writes every data file the game reads. --preview DIR also writes PNG pictures of them and
// of the gubbos' tracks; --report plays every level with the real program over the new data
// and prints the result; --tuning prints how far every note of the title tune is heard from
// its pitch.
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <optional>

#include "audio/forge_audio.h"
#include "pictures.h"
#include "route_report.h"

int main(int argc, char** argv) {
  std::optional<std::filesystem::path> preview;
  bool report = false;
  bool tuning = false;
  bool ok = argc >= 2;
  for (int i = 2; ok && i < argc; ++i) {
    if (std::strcmp(argv[i], "--preview") == 0 && i + 1 < argc) {
      preview = argv[++i];
    } else if (std::strcmp(argv[i], "--report") == 0) {
      report = true;
    } else if (std::strcmp(argv[i], "--tuning") == 0) {
      tuning = true;
    } else {
      ok = false;
    }
  }
  if (!ok) {
    std::fprintf(stderr,
                 "usage: gubbos-forge OUTDIR [--preview PREVIEWDIR] [--report] [--tuning]\n");
    return 2;
  }
  try {
    std::filesystem::path out = argv[1];
    std::filesystem::create_directories(out);
    if (preview) std::filesystem::create_directories(*preview);
    gubbos::forge::ForgePictures(out, preview);
    gubbos::forge::ForgeAudio(out);
    if (tuning) gubbos::forge::ReportTuning(out);
    if (report) gubbos::forge::ReportRoutes(out, preview);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "gubbos-forge: %s\n", e.what());
    return 1;
  }
  return 0;
}
