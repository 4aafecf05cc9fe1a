/*
 * Measures how each level goes when nobody plays it. Every level is run with the same twenty
 * seeds, and one line per level sums up losses, times and gubbos. Levels 1 to 9 are run a second
 * time per seed with other options, to count gubbos that got stuck. Times are counted in frames,
 * 70 to the second.
 */
#include "route_report.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "attempt_runner.h"
#include "png_preview.h"

namespace gubbos::forge {

void ReportRoutes(const std::filesystem::path& dataDir,
                  const std::optional<std::filesystem::path>& previewDir) {
  constexpr int kSeeds = 20;
  constexpr std::uint32_t kFiveMinutes = 70 * 60 * 5;
  constexpr std::uint32_t kThreeMinutes = 70 * 60 * 3;
  for (int level = 1; level <= 10; ++level) {
    // Left alone, the finale ends with the player killed; the other levels end as lost.
    const gameplay::PlayResult loss =
        level == 10 ? gameplay::PlayResult::Killed : gameplay::PlayResult::Lost;
    int lost = 0, fellOut = 0, in = 0, leftBehind = 0;
    std::vector<std::uint32_t> lossFrames;
    for (std::uint32_t seed = 1; seed <= kSeeds; ++seed) {
      AttemptOptions alone{level, seed, kFiveMinutes, false};
      // A trace is asked for only with a preview folder, and only for seed 1, so each level gets
      // one route picture.
      const AttemptOutcome o = RunAttempt(dataDir, alone, previewDir.has_value() && seed == 1);
      if (o.result == loss) {
        ++lost;
        // Only lost runs enter the times, so the median says nothing of runs that ended otherwise.
        lossFrames.push_back(o.frames);
      }
      fellOut += o.fellOut;
      in += o.in;
      if (o.trace) {
        WritePng(*previewDir / ("route" + std::to_string(level) + ".png"), *o.trace, o.palette, 2);
      }
      // Played on past the loss: gubbos that never reach the computer nor leave the world
      // are jammed somewhere. The finale's gubbos stand and fire until the end.
      if (level != 10) {
        AttemptOptions onPast{level, seed, kThreeMinutes, true};
        leftBehind += RunAttempt(dataDir, onPast).stillThere;
      }
    }
    // Sorting puts the slowest loss last and the median at half the size: with 20 losses that is
    // index 10, the upper of the two middle ones. Without losses both print as 0.
    std::sort(lossFrames.begin(), lossFrames.end());
    std::printf(
        "level %2d: alone lost %2d/%d (median %5.1f s, slowest %5.1f s), fell out %.1f, in %.1f "
        "per run, %d left behind after three minutes\n",
        level, lost, kSeeds, lossFrames.empty() ? 0.0 : lossFrames[lossFrames.size() / 2] / 70.0,
        lossFrames.empty() ? 0.0 : lossFrames.back() / 70.0, fellOut / double(kSeeds),
        in / double(kSeeds), leftBehind);
  }
}

}  // namespace gubbos::forge
