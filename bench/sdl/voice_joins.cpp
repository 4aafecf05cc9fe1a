// gubbos-voice-joins: the voice scheduler on a simulated sound device, the way the title's
// music drives it (a 1000-sample block every fourth retrace, each cut by the next). The device
// pulls 128-sample buffers on a clock that may run fast or slow against the machine's, at
// times that wake late by up to the jitter given. It prints how many joins came out exact:
// a block's length within one sample of what its stamps span on the device's clock. A join
// that is not exact is a cut: a block shortened or lengthened by the schedule moving.
//
//   gubbos-voice-joins [seconds]
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "platform/common/retrace_clock.h"
#include "platform/sdl/voice_scheduler.h"

namespace {

using gubbos::platform::RetraceClock;
using gubbos::platform::sdl::VoiceScheduler;

struct Scenario {
  const char* name;
  double driftPpm;          // the device's clock against the machine's
  double callbackJitterUs;  // callbacks wake late by up to this
  double callerJitterUs;    // the main flow starts a block late by up to this
};

struct Figures {
  long joins = 0, exact = 0, late = 0, resyncs = 0, nudges = 0;
  double worstOff = 0, seconds = 0, meanStampLatencyMs = 0, maxStampLatencyMs = 0;
  std::int64_t latencySamples = 0;
};

Figures Run(const Scenario& scenario, double seconds, unsigned seed) {
  constexpr int kBuffer = 128;
  VoiceScheduler voice;
  voice.start(kBuffer);
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> callbackJitter(0, scenario.callbackJitterUs);
  std::uniform_real_distribution<double> callerJitter(0, scenario.callerJitterUs);
  const double deviceRate = VoiceScheduler::kRateHz * (1.0 + scenario.driftPpm * 1e-6);
  const double bufferUs = kBuffer * 1e6 / deviceRate;

  // The music's stamps: every fourth retrace, from the title on (the device opens at
  // start-up, the intro takes its three seconds).
  RetraceClock clock(0);
  std::vector<std::int64_t> stamps;
  for (;;) {
    clock.pass(clock.next());
    if (clock.last() > seconds * 1e6) break;
    if (clock.passed() % 4 == 0 && clock.last() > 3'000'000) stamps.push_back(clock.last());
  }
  std::vector<std::uint8_t> heard;
  heard.reserve(static_cast<std::size_t>(seconds * deviceRate) + 4096);
  std::vector<std::uint8_t> buffer(kBuffer);
  std::size_t next = 0;
  std::int64_t nextCall = stamps.empty() ? INT64_MAX : stamps[0];
  for (long k = 0;; ++k) {
    const auto wall = static_cast<std::int64_t>(k * bufferUs + callbackJitter(random));
    if (wall > seconds * 1e6 + 400'000) break;
    // Blocks asked for before this callback ran.
    while (next < stamps.size() && nextCall <= wall) {
      std::vector<std::uint8_t> block(1000, static_cast<std::uint8_t>(next % 120 + 1));
      voice.stop(stamps[next]);
      voice.play(block, stamps[next], nextCall);
      ++next;
      if (next < stamps.size())
        nextCall = stamps[next] + static_cast<std::int64_t>(callerJitter(random));
    }
    voice.fill(buffer, wall);
    heard.insert(heard.end(), buffer.begin(), buffer.end());
  }

  // Runs of one value: block k is the k-th run that is not silence.
  std::vector<std::size_t> lengths;
  for (std::size_t i = 0; i < heard.size();) {
    std::size_t j = i;
    while (j < heard.size() && heard[j] == heard[i]) ++j;
    if (heard[i] != 128) lengths.push_back(j - i);
    i = j;
  }
  Figures figures;
  for (std::size_t k = 0; k + 1 < stamps.size() && k + 1 < lengths.size(); ++k) {
    const double ideal = static_cast<double>(stamps[k + 1] - stamps[k]) * deviceRate / 1e6;
    const double off = std::abs(static_cast<double>(lengths[k]) - ideal);
    ++figures.joins;
    if (off < 1.0) ++figures.exact;
    if (off >= 1.0 && std::getenv("JOINS_DEBUG"))
      std::printf("  join %zu at %.2f s off %.1f\n", k, stamps[k] / 1e6, off);
    figures.worstOff = std::max(figures.worstOff, off);
  }
  const auto stats = voice.stats();
  figures.late = stats.lateStarts;
  figures.resyncs = stats.resyncs;
  figures.nudges = stats.nudges;
  figures.seconds = seconds;
  figures.latencySamples = voice.latencySamples();
  if (stats.blocksStarted > 0) {
    figures.meanStampLatencyMs = stats.stampLatencySumUs / 1000.0 / stats.blocksStarted;
    figures.maxStampLatencyMs = stats.stampLatencyMaxUs / 1000.0;
  }
  return figures;
}

}  // namespace

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::max(5.0, std::atof(argv[1])) : 300.0;
  const Scenario scenarios[] = {
      {"steady clock, 1 ms jitter", 0, 1'000, 2'000},
      {"50 ppm fast, 20 ms callback jitter", 50, 20'000, 2'000},
      {"50 ppm slow, 20 ms callback jitter", -50, 20'000, 2'000},
      {"2 % slow (SDL's disk driver), 2 ms jitter", -20'000, 2'000, 2'000},
      {"2 % fast, 2 ms jitter", 20'000, 2'000, 2'000},
      {"1 % slow, 20 ms callback jitter", -10'000, 20'000, 2'000},
  };
  std::printf("%.0f s of title music per case, 128-sample device buffers\n", seconds);
  for (const Scenario& scenario : scenarios) {
    const Figures f = Run(scenario, seconds, 11);
    std::printf(
        "%-44s joins %6ld  exact %7.3f %%  cuts %.3f/s  worst %.1f samples  late starts %ld  "
        "resyncs %ld  nudges %ld  stamp to first sample: mean %.1f ms, max %.1f ms (latency %lld "
        "samples)\n",
        scenario.name, f.joins, f.joins ? 100.0 * f.exact / f.joins : 0.0,
        (f.joins - f.exact) / f.seconds, f.worstOff, f.late, f.resyncs, f.nudges,
        f.meanStampLatencyMs, f.maxStampLatencyMs, static_cast<long long>(f.latencySamples));
  }
  return 0;
}
