// A short soak: minutes of careless play on the headless machine, in every build the tests
// run in, the sanitizer builds included.
#include "soak/soak.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "support/headless_run.h"

namespace gubbos::soak {
namespace {

bool HaveForgedData() {
  return std::filesystem::exists(std::filesystem::path(testing::ForgedDataDir()) / "gubbos.grf");
}

SoakOptions ShortSoak(std::uint64_t seed, double gameSeconds) {
  SoakOptions o;
  o.dataDir = testing::ForgedDataDir();
  o.seed = seed;
  o.gameSeconds = gameSeconds;
  // Short attempts and frequent quits: more screens, levels and start-ups per minute.
  o.player.attemptMinRetraces = 1000;
  o.player.attemptMaxRetraces = 6000;
  o.player.quitChance = 0.2;
  return o;
}

std::size_t CountKind(const SoakReport& r, const std::string& kind) {
  return static_cast<std::size_t>(std::count_if(r.failures.begin(), r.failures.end(),
                                                [&](const Failure& f) { return f.kind == kind; }));
}

TEST(Soak, CarelessPlayReachesEveryScreenLevelAndResultWithoutAFault) {
  if (!HaveForgedData()) GTEST_SKIP() << "no forged data in " << testing::ForgedDataDir();
  SoakOptions o = ShortSoak(1, 3600);
  o.stopWhenCovered = true;
  o.minGameSeconds = 900;
  const SoakReport r = RunSoak(o);
  const std::string text = FormatReport(r);
  std::printf("%s", text.c_str());
  EXPECT_TRUE(r.failures.empty()) << text;
  EXPECT_TRUE(MissingCoverage(r).empty()) << text;
  EXPECT_GE(r.gameSeconds, 900);
  EXPECT_GT(r.player.chords, 0);
  EXPECT_GT(r.player.inspectorEdits, 0);
  EXPECT_GT(r.player.pauses, 0);
  EXPECT_GT(r.player.validCodes, 0);
  EXPECT_GT(r.player.invalidCodes, 0);
  // Every shot and explosion sounds; the title has its music.
  EXPECT_GT(r.soundBlocksInPlay, 0);
  EXPECT_GT(r.soundBlocksOnTitle, 0);
}

TEST(Soak, TheSameSeedPlaysTheSameGame) {
  if (!HaveForgedData()) GTEST_SKIP() << "no forged data in " << testing::ForgedDataDir();
  const SoakReport a = RunSoak(ShortSoak(7, 90));
  const SoakReport b = RunSoak(ShortSoak(7, 90));
  const SoakReport c = RunSoak(ShortSoak(8, 90));
  EXPECT_EQ(a.gameSeconds, b.gameSeconds);
  EXPECT_EQ(a.screenVisits, b.screenVisits);
  EXPECT_EQ(a.screenRetraces, b.screenRetraces);
  EXPECT_EQ(a.resultsPerLevel, b.resultsPerLevel);
  EXPECT_EQ(a.playFrames, b.playFrames);
  EXPECT_EQ(a.ammoSpent, b.ammoSpent);
  EXPECT_EQ(a.player.keys, b.player.keys);
  EXPECT_EQ(a.player.clicks, b.player.clicks);
  EXPECT_NE(a.screenRetraces, c.screenRetraces);
}

TEST(Soak, AProgramThatEndsWithAnErrorIsAFailure) {
  if (!HaveForgedData()) GTEST_SKIP() << "no forged data in " << testing::ForgedDataDir();
  SoakOptions o = ShortSoak(3, 60);
  // The title picture is read at every pass of the menu: the first one ends the program.
  o.fileFaults.push_back({"gubblogo.grf", platform::FileFault::Kind::IoError, 100});
  const SoakReport r = RunSoak(o);
  ASSERT_FALSE(r.failures.empty());
  EXPECT_EQ(CountKind(r, "exit"), r.failures.size()) << FormatReport(r);
  EXPECT_NE(r.failures.front().message.find("exit code"), std::string::npos);
  EXPECT_GT(r.runs, 1);  // the soak goes on with a fresh program
}

TEST(Soak, AScreenThatStopsChangingIsAFailure) {
  if (!HaveForgedData()) GTEST_SKIP() << "no forged data in " << testing::ForgedDataDir();
  SoakOptions o = ShortSoak(4, 120);
  // Shorter than the player's own waits on the static screens.
  o.stuckRetraces = 40;
  const SoakReport r = RunSoak(o);
  ASSERT_GE(CountKind(r, "stuck"), 1u) << FormatReport(r);
  EXPECT_EQ(CountKind(r, "stuck"), r.failures.size()) << FormatReport(r);
  // A stuck run is shut down normally and the soak starts another.
  EXPECT_GT(r.runs, 1);
}

}  // namespace
}  // namespace gubbos::soak
