/*
 * Plays the whole game again and again on a headless machine until a set amount of virtual time
 * has passed, checks its behaviour on the way and turns the findings into a text report. Each
 * program run hands control back through callbacks for retraces, mouse polls and finished
 * attempts. The retrace callback does most of the work: it classifies the screen, checks the
 * state, samples memory and lets the player feed input, and it ends a run by throwing a shutdown
 * request through the program. The report, the player and the time totals span all runs. A second
 * thread aborts the process when retraces stop coming.
 */
#include "soak/soak.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fstream>
#include <mutex>
#include <optional>
#include <sstream>
#include <thread>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "gameplay/level_table.h"
#include "platform/headless/headless_machine.h"
#include "shell/program.h"
#include "shell/startup.h"

namespace gubbos::soak {

namespace {

using Clock = std::chrono::steady_clock;
using gameplay::PlayResult;

// Virtual microseconds per sound sample, 125 at a rate of 8000 Hz. The division is whole, so the
// rate has to divide a million evenly for the sample grid to stay exact.
constexpr std::int64_t kUsPerSample = 1000000 / platform::kVoiceRateHz;
// Frames that do not advance for this many retraces mean play is frozen (pause, a held press,
// the inspector).
constexpr int kStallRetraces = 4;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// The headless machine keeps every block it played, which over hours would be the largest
// thing in memory and hide what the game itself holds. This one keeps only the block that
// plays now, with the same timing, and counts the blocks that made a sound.
class SoakMachine final : public platform::HeadlessMachine {
 public:
  using HeadlessMachine::HeadlessMachine;

  // An installed timer is what this code takes as the sign of play; the two counters split the
  // audible blocks by it. They belong to one machine and are added to the report when its run
  // ends.
  std::int64_t audibleInPlay = 0;
  std::int64_t audibleElsewhere = 0;
  // Called at every mouse poll, before the driver answers.
  std::function<void()> onPoll;

  platform::MouseDriverState mouseState() override {
    if (onPoll) onPoll();
    return HeadlessMachine::mouseState();
  }

  // Keeps just the start time and the length of the block, which is enough to answer voiceBusy. A
  // new block cuts the one before it. Without a sound card nothing is recorded or counted.
  void voicePlay(std::span<const std::uint8_t> samples) override {
    if (!options().sound) return;
    cut();
    startUs_ = nowUs();
    length_ = samples.size();
    end_ = length_;
    playing_ = true;
    // 128 is the resting level of unsigned 8-bit sound, so a block made of nothing else is silent,
    // and so is an empty one.
    const bool audible =
        std::any_of(samples.begin(), samples.end(), [](std::uint8_t s) { return s != 128; });
    if (audible) ++(timerInstalled() ? audibleInPlay : audibleElsewhere);
  }
  void voiceStop() override { cut(); }
  // Each question costs a little virtual time. Without that, a program looping here until the
  // block ends would wait forever, since nothing else would move the clock.
  bool voiceBusy() override {
    advanceBy(platform::kPollQuantumUs);
    return playing_ && played() < end_;
  }
  void voiceClose() override {
    cut();
    HeadlessMachine::voiceClose();
  }

 private:
  // Samples wholly played so far. The start is rounded up to the sample grid and the present down:
  // at 125 us a sample, a block started at 1010 us begins with sample 9, and at 1260 us the clock
  // is in sample 10, so one has been played. Before the first grid point the difference is
  // negative and counts as zero.
  std::size_t played() const {
    const std::int64_t first = (startUs_ + kUsPerSample - 1) / kUsPerSample;
    const std::int64_t n = std::max<std::int64_t>(0, nowUs() / kUsPerSample - first);
    return std::min(static_cast<std::size_t>(n), length_);
  }
  // As the headless machine cuts: the sample under way is heard to its end.
  void cut() {
    // Here the present is rounded up, so the sample in progress is included: for a block started
    // at 1010 us and cut at 1260 us, end_ becomes 11 - 9 = 2, and voiceBusy stays true until 1375
    // us.
    if (!playing_) return;
    const std::int64_t first = (startUs_ + kUsPerSample - 1) / kUsPerSample;
    const std::int64_t now = (nowUs() + kUsPerSample - 1) / kUsPerSample;
    // Taking the smaller of the old and new end means a later cut can not lengthen a block that
    // was already cut.
    end_ = std::min(
        end_, std::min(static_cast<std::size_t>(std::max<std::int64_t>(0, now - first)), length_));
  }

  // Set by the first block and not cleared afterwards; whether a block still sounds is decided by
  // comparing played() with end_.
  bool playing_ = false;
  std::int64_t startUs_ = 0;
  std::size_t length_ = 0;
  std::size_t end_ = 0;
};

// Wall clock against virtual time, on its own thread: a program that stops calling the
// machine at all can not be caught from inside.
class Watchdog {
 public:
  // The first beat is given before the thread starts, so the silence is measured from now and not
  // from the clock's zero. A limit of zero or less starts no thread.
  explicit Watchdog(double limitSeconds) : limit_(limitSeconds) {
    Beat(0, 0, Screen::Text);
    if (limit_ > 0) thread_ = std::thread([this] { Watch(); });
  }
  // stop_ is set under the mutex that Watch holds between its waits, so the thread can not miss
  // it. The join has to finish before the members it uses are destroyed.
  ~Watchdog() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
  }
  Watchdog(const Watchdog&) = delete;
  Watchdog& operator=(const Watchdog&) = delete;

  // Called from the game's thread. The values are separate atomics with no order between them, so
  // a hang message may combine fields from two neighbouring beats.
  void Beat(int run, std::int64_t retrace, Screen screen) {
    lastBeatNs_.store(Clock::now().time_since_epoch().count(), std::memory_order_relaxed);
    run_.store(run, std::memory_order_relaxed);
    retrace_.store(retrace, std::memory_order_relaxed);
    screen_.store(static_cast<int>(screen), std::memory_order_relaxed);
  }
  void SetSeed(std::uint64_t seed) { seed_ = seed; }

 private:
  // Looks at the last beat about four times a second; the wait releases the mutex so that the
  // destructor can get in. An early wake-up merely checks sooner.
  void Watch() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!stop_) {
      wake_.wait_for(lock, std::chrono::milliseconds(250));
      if (stop_) break;
      const auto last = Clock::time_point(Clock::duration(lastBeatNs_.load()));
      const double silent = Seconds(Clock::now() - last);
      if (silent > limit_) {
        std::fprintf(stderr,
                     "gubbos-soak: HANG: no retrace for %.0f s of wall time (seed %llu, run %d, "
                     "retrace %lld, screen %s)\n",
                     silent, static_cast<unsigned long long>(seed_), run_.load(),
                     static_cast<long long>(retrace_.load()),
                     std::string(ScreenName(static_cast<Screen>(screen_.load()))).c_str());
        // The game's thread is stuck and can not be unwound, so the process is aborted and no
        // report is returned. The message has to be out before that.
        std::fflush(stderr);
        std::abort();
      }
    }
  }

  double limit_;
  std::uint64_t seed_ = 0;
  std::atomic<Clock::rep> lastBeatNs_{0};
  std::atomic<int> run_{0};
  std::atomic<std::int64_t> retrace_{0};
  std::atomic<int> screen_{0};
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stop_ = false;
  std::thread thread_;
};

// Folds one value into a running hash. The result depends on the order of the calls as well as on
// the values, so two fields that swap their contents still change it.
std::uint64_t Mix(std::uint64_t h, std::uint64_t v) {
  h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
  return h;
}

// Takes eight bytes a round because it runs over the whole screen at every retrace, then the
// remainder singly: 13 bytes are one round and five single steps. The value depends on the
// machine's byte order, so compare it only within a process.
std::uint64_t HashBytes(std::span<const std::uint8_t> bytes) {
  std::uint64_t h = 1469598103934665603ull;
  std::size_t i = 0;
  for (; i + 8 <= bytes.size(); i += 8) {
    std::uint64_t v;
    // Copied because the data need not be aligned for a 64-bit read.
    std::memcpy(&v, bytes.data() + i, 8);
    h = (h ^ v) * 1099511628211ull;
    h ^= h >> 29;
  }
  for (; i < bytes.size(); ++i) h = (h ^ bytes[i]) * 1099511628211ull;
  return h;
}

// Finds a line such as "VmRSS:   1234 kB" and returns 1234: strtol skips the blanks and stops at
// the unit. The colon in the comparison keeps a longer field name from matching. Gives -1 when the
// file or the field does not exist.
long StatusKb(const std::string& field) {
  std::ifstream in("/proc/self/status");
  for (std::string line; std::getline(in, line);) {
    if (line.rfind(field + ":", 0) == 0)
      return std::strtol(line.c_str() + field.size() + 1, nullptr, 10);
  }
  return -1;
}

// Screen names become parts of file names, so their spaces turn into hyphens.
std::string FileName(std::string_view name) {
  std::string s(name);
  std::replace(s.begin(), s.end(), ' ', '-');
  return s;
}

// State of one soak. machine_ and program_ point at objects that live only during a program run
// and are null outside it, so code that can run earlier or later has to test them. Most findings
// go through Fail, which records them and lets the soak carry on.
class Soak {
 public:
  // The player's seed is derived from the soak's seed but differs from it. The options are held by
  // reference and must outlive this object.
  explicit Soak(const SoakOptions& options)
      : options_(options),
        player_(options.seed ^ 0x5EED5EED5EEDull, options.player),
        watchdog_(options.watchdogSeconds) {
    watchdog_.SetSeed(options.seed);
    report_.seed = options.seed;
  }

  SoakReport Run() {
    const auto wallStart = Clock::now();
    const std::int64_t targetUs = static_cast<std::int64_t>(options_.gameSeconds * 1e6);
    targetUs_ = targetUs;
    // A program that quits before the time is up is simply started again. targetUs_ may shrink
    // during a run, when OnRetrace finds everything covered, so the loop reads it afresh each
    // time.
    for (run_ = 0; totalUs_ < targetUs_ && !abandon_; ++run_) RunProgramOnce();
    // After the loop run_ has moved one past the last index, which makes it the number of runs.
    report_.runs = run_;
    report_.gameSeconds = static_cast<double>(totalUs_) / 1e6;
    report_.wallSeconds = Seconds(Clock::now() - wallStart);
    report_.player = player_.counts();
    // OnRetrace takes the closing sample when it ends the soak itself; this covers the other ways
    // out.
    if (!endSampled_) report_.memory.push_back(ReadMemory(report_.gameSeconds));
    return report_;
  }

 private:
  // Records a failure with the place it happened and does not stop anything; a caller that wants
  // the run to end calls RequestEnd afterwards. The picture's path joins the message only if the
  // file was written.
  void Fail(std::string kind, std::string message) {
    Failure f;
    f.kind = std::move(kind);
    f.run = run_;
    f.retrace = machine_ ? machine_->retraceCount() : 0;
    f.screen = screen_;
    f.message = std::move(message);
    if (machine_ && !options_.shotsDir.empty()) {
      // The failure is added to the list further down, hence the one added here: the first picture
      // is failure-1.png.
      const std::string path =
          options_.shotsDir + "/failure-" + std::to_string(report_.failures.size() + 1) + ".png";
      if (machine_->writePng(path)) f.message += " (screen: " + path + ")";
    }
    if (options_.log) {
      options_.log("FAILURE " + f.kind + ": " + f.message + " (run " + std::to_string(f.run) +
                   ", retrace " + std::to_string(f.retrace) + ", screen " +
                   std::string(ScreenName(f.screen)) + ")");
    }
    report_.failures.push_back(std::move(f));
  }

  // One life of the program, from a fresh machine to the checks on how it ended. State that must
  // not leak from the previous run is reset first, and the machine's time is added to the totals
  // last.
  void RunProgramOnce() {
    platform::HeadlessOptions ho;
    ho.dataDir = options_.dataDir;
    ho.fileFaults = options_.fileFaults;
    // Now and then a machine without a sound card, or one whose display test fails so the
    // program asks about the VGA card.
    ho.sound = run_ % 4 != 3;
    // Runs 3, 7, 11 and so on have no sound card, and runs 6, 13, 20 and so on fail the display
    // test. Run 27 is the first with both.
    ho.vga = run_ % 7 != 6;
    // Every run starts the program's own generator somewhere else, repeatably.
    Rng seeds(options_.seed * 1000003ull + static_cast<std::uint64_t>(run_));
    // The factor keeps neighbouring soak seeds apart: seed 1 starts at 1000003, which seed 0
    // reaches only at its run 1000003.
    ho.seed = static_cast<std::uint32_t>(seeds.Next());
    SoakMachine machine(ho);
    machine_ = &machine;
    program_ = nullptr;
    endRequested_ = false;
    titleSeen_ = false;
    screen_ = Screen::Text;
    screenKnown_ = false;
    lastMajor_ = Screen::Text;
    unchanged_ = 0;
    lastFingerprint_ = 0;
    timerWasInstalled_ = false;
    // Expectations left from an attempt in the previous program say nothing about a new one.
    pendingFlow_.reset();
    pendingResultScreen_.reset();

    machine.onRetrace = [this](std::int64_t retrace) { OnRetrace(retrace); };
    machine.onPoll = [this] { OnPoll(); };
    worldKnown_ = false;
    shell::ProgramHooks hooks;
    // Until this hook is called program_ stays null, although retraces may already arrive;
    // OnRetrace and OnPoll both allow for that.
    hooks.onStart = [this](shell::Program& program) { program_ = &program; };
    hooks.onResult = [this](std::uint8_t level, PlayResult result) { OnResult(level, result); };

    // Stays -1 when an exception came out. The handler has then recorded the failure, and the exit
    // checks below are skipped.
    int exitCode = -1;
    try {
      exitCode = shell::RunProgram(machine, hooks);
    } catch (const platform::ShutdownRequest&) {
      // The program is expected to catch the shutdown request, close down and return 0, so seeing
      // it here is a failure in itself.
      Fail("escaped", "the end of the run escaped the program's shutdown");
    } catch (const platform::ProgramExit& e) {
      Fail("escaped", "the program's exit " + std::to_string(e.code) + " escaped its entry");
    } catch (const std::exception& e) {
      Fail("escaped", std::string("the program failed: ") + e.what());
    }
    // The program is over, so the pointer is cleared before anything below can use it. machine_
    // stays set, because Fail still takes the retrace number and the picture from it.
    program_ = nullptr;
    machine.onRetrace = nullptr;

    if (exitCode != 0 && exitCode != -1) {
      Fail("exit", "the program ended with exit code " + std::to_string(exitCode) +
                       "; console: " + machine.console());
    } else if (exitCode == 0) {
      if (machine.console().find(shell::kClosingLine) == std::string::npos) {
        Fail("exit", "no closing line on the console after a normal end");
      }
      if (machine.videoMode() != platform::kModeText) Fail("exit", "not back in text mode");
      // Ending without being asked is accepted from the title only, where it counts as a clean
      // quit.
      if (!endRequested_) {
        if (lastMajor_ == Screen::Title) {
          ++report_.cleanQuits;
        } else {
          Fail("exit", "the program ended by itself from the " +
                           std::string(ScreenName(lastMajor_)) + " screen");
        }
      }
    }
    report_.soundBlocksInPlay += machine.audibleInPlay;
    report_.soundBlocksOnTitle += machine.audibleElsewhere;
    totalUs_ += machine.nowUs();
    // The one added keeps the combined count rising even if a run starts at retrace 0: after a run
    // that ended at 700, the next begins at 701.
    retracesBefore_ += machine.retraceCount() + 1;
    machine_ = nullptr;
    // A run that never got going would repeat forever.
    if (machine.nowUs() < 1000000) abandon_ = true;
  }

  // Every poll of the mouse during play comes while the moving things are out of the world
  // (the frame's own poll before they are drawn, the waits of the press handling after they
  // are taken out): the world then differs from the last look only by the hatch and stairs.
  void OnPoll() {
    if (!program_ || !machine_->timerInstalled()) {
      // Outside play the copy is dropped, so the first poll of the next attempt takes a new one
      // instead of comparing two different worlds.
      worldKnown_ = false;
      return;
    }
    const auto& play = program_->play;
    // One comparison per frame is enough; further polls in the same frame return here.
    if (worldKnown_ && play.FrameCount == worldFrame_) return;
    worldFrame_ = play.FrameCount;
    auto& world = program_->world;
    if (!world.WorldRows[0]) return;
    if (!worldKnown_) {
      for (int y = 0; y < graphics::kWorldHeight; ++y) worldCopy_[y] = *world.WorldRows[y];
      worldKnown_ = true;
      return;
    }
    for (int y = 0; y < graphics::kWorldHeight; ++y) {
      graphics::WorldRow& row = *world.WorldRows[y];
      graphics::WorldRow& copy = worldCopy_[y];
      // Whole rows are compared first, so the pixel loop runs only for rows that changed.
      if (row == copy) continue;
      for (int x = 0; x < graphics::kWorldWidth; ++x) {
        if (row[x] == copy[x]) continue;
        // The hatch covers 39 by 29 pixels from its corner: with HatchX at 100, columns 100 to
        // 138. Any change inside is allowed; outside it the new colour must be that of the stairs.
        const bool hatch =
            x >= play.HatchX && x < play.HatchX + 39 && y >= play.HatchY && y < play.HatchY + 29;
        if (!hatch && row[x] != gameplay::kStairColour && !worldReported_) {
          worldReported_ = true;  // once per soak: the first smear says it all
          Fail("world", "world pixel (" + std::to_string(x) + ", " + std::to_string(y) +
                            ") went from " + std::to_string(copy[x]) + " to " +
                            std::to_string(row[x]) + " in frame " +
                            std::to_string(play.FrameCount) + " of level " +
                            std::to_string(play.Level) + ": a moving thing was not taken out");
        }
      }
      // The change is accepted into the copy, so the next frame is compared with the world as it
      // is now.
      copy = row;
    }
  }

  // Does not return on its first call in a run: the exception travels through the machine into the
  // program, which shuts down as if its window had been closed. The flag is set before the throw,
  // so the retraces and calls that follow during shutdown do not throw again.
  void RequestEnd() {
    if (endRequested_) return;
    endRequested_ = true;
    throw platform::ShutdownRequest{};
  }

  // Keeps the result twice, since two events consume it independently: the next result screen in
  // OnScreenChange and the next attempt in StartOfAttempt.
  void OnResult(std::uint8_t level, PlayResult result) {
    ++report_.attempts;
    const auto r = static_cast<std::size_t>(result);
    if (level >= 1 && level <= 10 && r < 4) ++report_.resultsPerLevel[level][r];
    lastResult_ = result;
    lastResultLevel_ = level;
    pendingFlow_ = std::make_pair(level, result);
    pendingResultScreen_ = std::make_pair(level, result);
  }

  // Everything that counts as progress, in one number. The palette is included so that a fade is a
  // change although no pixel moves, and the frame count so that play with a still picture is not
  // taken for a hang.
  std::uint64_t Fingerprint(platform::HeadlessMachine& m) const {
    std::uint64_t h = HashBytes(m.screen());
    const auto dac = m.dac();
    h = Mix(h, HashBytes(dac));
    h = Mix(h, m.videoMode());
    h = Mix(h, m.cursorVisible());
    h = Mix(h, m.timerInstalled());
    if (program_) {
      h = Mix(h, program_->play.FrameCount);
      h = Mix(h, static_cast<std::uint64_t>(program_->play.Result));
    }
    return h;
  }

  // Runs at every retrace of the program, on its own call stack. The order matters: the screen is
  // classified before the checks that use it, and the player acts last, on what was just seen. A
  // RequestEnd on the way throws, so nothing after it runs.
  void OnRetrace(std::int64_t retrace) {
    SoakMachine& m = *machine_;
    const std::int64_t globalRetrace = retracesBefore_ + retrace;
    // Comes before the early return, so the watchdog covers the shutdown as well.
    watchdog_.Beat(run_, retrace, screen_);
    if (endRequested_) return;  // shutting down: watch, do not play

    WallPerGameSecond(retrace);

    // ---- what the screen is
    const bool timer = m.timerInstalled();
    if (program_ && timer) {
      // Counts the retraces on which the frame number stayed the same. Frame 9 seen five times in
      // a row gives 0, 1, 2, 3, 4, and the fifth reaches kStallRetraces.
      if (program_->play.FrameCount == lastFrameCount_) {
        ++stalled_;
      } else {
        stalled_ = 0;
        ++report_.playFrames;
      }
      lastFrameCount_ = program_->play.FrameCount;
    } else {
      stalled_ = 0;
      // A marker, so that the first retrace of the next attempt counts as a new frame.
      lastFrameCount_ = ~0u;
    }
    ScreenFacts facts{m.screen()};
    facts.videoMode = m.videoMode();
    facts.musicPlaying = program_ && program_->menu.MusicPlaying;
    facts.timerInstalled = timer;
    facts.attemptEnding = program_ && program_->play.Result != PlayResult::Running;
    facts.framesStalled = stalled_ >= kStallRetraces;
    facts.titleSeenThisRun = titleSeen_;
    const Screen screen = ClassifyScreen(facts);
    if (screen == Screen::Title) titleSeen_ = true;
    const auto s = static_cast<std::size_t>(screen);
    ++report_.screenRetraces[s];
    // screenKnown_ makes the first retrace of a run count as a visit even when the screen equals
    // the initial value of screen_.
    if (screen != screen_ || !screenKnown_) {
      ++report_.screenVisits[s];
      if (screen == Screen::Inspector) ++report_.inspectorOpenings;
      if (report_.screenVisits[s] == 1 && !options_.shotsDir.empty()) {
        m.writePng(options_.shotsDir + "/screen-" + FileName(ScreenName(screen)) + ".png");
      }
      OnScreenChange(screen);
    }
    screen_ = screen;
    screenKnown_ = true;
    if (screen != Screen::Transition && screen != Screen::Text && screen != Screen::Stalled &&
        screen != Screen::Inspector && screen != Screen::Play) {
      // Passing screens are left out, so the return to text mode at the end does not hide which
      // screen the program quit from.
      lastMajor_ = screen;
    } else if (screen == Screen::Play) {
      lastMajor_ = Screen::Play;
    }

    // ---- attempts
    if (timer && !timerWasInstalled_ && program_) StartOfAttempt();
    // Updated after the test above, which looks for the moment the timer appears. StartOfAttempt
    // must also come before CheckPlayState, as it sets the ammunition and InCount that the latter
    // compares with.
    timerWasInstalled_ = timer;
    if (timer && program_ && program_->play.Result == PlayResult::Running) CheckPlayState();

    // ---- progress
    const std::uint64_t fingerprint = Fingerprint(m);
    if (fingerprint == lastFingerprint_) {
      // Compared for equality, so one still stretch is reported once. A limit of zero never
      // matches, because the count is already 1 here.
      if (++unchanged_ == options_.stuckRetraces) {
        Fail("stuck", "nothing on the screen or in the program's state changed for " +
                          std::to_string(unchanged_) + " retraces while input was fed");
        RequestEnd();
      }
    } else {
      unchanged_ = 0;
      lastFingerprint_ = fingerprint;
    }

    // ---- memory, progress lines, the end
    const std::int64_t nowUs = totalUs_ + m.nowUs();
    const double gameSeconds = static_cast<double>(nowUs) / 1e6;
    // The first sample waits for the title screen, so the memory taken during start-up is already
    // part of the baseline.
    if (screen == Screen::Title && report_.memory.empty()) {
      report_.memory.push_back(ReadMemory(gameSeconds));
      nextMemorySample_ = gameSeconds + options_.memoryEverySeconds;
    } else if (!report_.memory.empty() && options_.memoryEverySeconds > 0 &&
               gameSeconds >= nextMemorySample_) {
      report_.memory.push_back(ReadMemory(gameSeconds));
      // The step is added to the planned time and not to the present, so the samples do not drift.
      nextMemorySample_ += options_.memoryEverySeconds;
    }
    if (options_.log && options_.progressEverySeconds > 0 && gameSeconds >= nextProgress_) {
      nextProgress_ = gameSeconds + options_.progressEverySeconds;
      std::ostringstream line;
      line << "game " << static_cast<long long>(gameSeconds) << " s, runs " << run_ + 1
           << ", attempts " << report_.attempts << ", failures " << report_.failures.size()
           << ", screen " << ScreenName(screen) << ", RSS " << StatusKb("VmRSS") << " kB";
      options_.log(line.str());
    }
    if (options_.stopWhenCovered && gameSeconds >= options_.minGameSeconds && retrace % 70 == 0) {
      // MissingCoverage reads the player's counts from the report, so they are refreshed first.
      // This is done once in 70 retraces, about a game second. Lowering the target to now makes
      // the next check end the soak at this same retrace.
      report_.player = player_.counts();
      if (MissingCoverage(report_).empty()) targetUs_ = nowUs;
    }
    if (nowUs >= targetUs_) {
      // Taken while the program is still alive; endSampled_ then keeps Run from adding another
      // sample.
      report_.memory.push_back(ReadMemory(gameSeconds));
      endSampled_ = true;
      RequestEnd();
    }

    // ---- the player
    Observation obs;
    // The player gets the count over all runs, which does not jump back when a new program starts.
    obs.retrace = globalRetrace;
    obs.screen = screen;
    obs.program = program_;
    obs.lastResult = lastResult_;
    obs.lastResultLevel = lastResultLevel_;
    obs.attemptsPerLevel = &report_.attemptsPerLevel;
    // A higher count after the step shows that the player had to escape from a screen it did not
    // know.
    const std::int64_t unsticks = player_.counts().unsticks;
    player_.Step(obs, m);
    if (player_.counts().unsticks != unsticks) NoteUnknownScreen(m);
  }

  // Not a failure, the player found a way on, but worth a look.
  void NoteUnknownScreen(SoakMachine& m) {
    std::string where =
        "run " + std::to_string(run_) + ", retrace " + std::to_string(m.retraceCount());
    if (!options_.shotsDir.empty()) {
      const std::string path =
          options_.shotsDir + "/unknown-" + std::to_string(player_.counts().unsticks) + ".png";
      if (m.writePng(path)) where += ", " + path;
    }
    if (options_.log) options_.log("a screen the player could not tell (" + where + ")");
  }

  // 70 retraces are one second of game time. The interval is measured only between two marks of
  // the same run, so the time spent ending one program and starting the next is not counted.
  void WallPerGameSecond(std::int64_t retrace) {
    if (retrace % 70 != 0) return;
    const auto now = Clock::now();
    if (lastSecondRun_ == run_ && retrace > 0) {
      report_.longestWallPerGameSecond =
          std::max(report_.longestWallPerGameSecond, Seconds(now - lastSecondWall_));
    }
    lastSecondWall_ = now;
    lastSecondRun_ = run_;
  }

  // Checks that the screen shown after an attempt fits its result. Only the first such screen is
  // judged, and a newer result replaces one that was not judged yet. Reaching the title drops
  // pendingFlow_, since any level may be started from there.
  void OnScreenChange(Screen screen) {
    if (screen == Screen::Title) pendingFlow_.reset();
    if (pendingResultScreen_ &&
        (screen == Screen::Result || screen == Screen::Killed || screen == Screen::Final)) {
      const auto [level, result] = *pendingResultScreen_;
      pendingResultScreen_.reset();
      Screen expected = Screen::Result;
      // Killed has a screen of its own, a win on the last level leads to the final one, and
      // everything else to the common result screen.
      if (result == PlayResult::Killed) expected = Screen::Killed;
      if (result == PlayResult::Won && level == gameplay::kLevelCount) expected = Screen::Final;
      if (screen != expected) {
        Fail("flow", "level " + std::to_string(level) + " ended " +
                         std::to_string(static_cast<int>(result)) + " but the " +
                         std::string(ScreenName(screen)) + " screen came up");
      }
    }
  }

  // Called at the retrace on which the timer is first seen installed. Sets the baselines for
  // CheckPlayState, then checks that the level is the one a typed code or the previous result
  // calls for.
  void StartOfAttempt() {
    const auto& play = program_->play;
    const int level = play.Level;
    if (level >= 1 && level <= gameplay::kLevelCount) ++report_.attemptsPerLevel[level];
    attemptAmmo_ = play.Ammo;
    attemptInCount_ = play.InCount;
    if (auto expected = player_.TakeExpectedLevel(); expected && *expected != level) {
      Fail("level", "the code typed should start level " + std::to_string(*expected) + ", level " +
                        std::to_string(level) + " started (code read: \"" +
                        program_->flow.EnteredCode + "\")");
    }
    if (pendingFlow_) {
      const auto [was, result] = *pendingFlow_;
      pendingFlow_.reset();
      if (result == PlayResult::Won && was == gameplay::kLevelCount) {
        Fail("flow", "play went on after the last level was won");
      } else {
        // A win moves on by one and any other result repeats the level: level 3 won calls for 4,
        // level 3 lost calls for 3.
        const int expected = result == PlayResult::Won ? was + 1 : was;
        if (level != expected) {
          Fail("flow", "after level " + std::to_string(was) + " ended " +
                           std::to_string(static_cast<int>(result)) + ", level " +
                           std::to_string(level) + " started instead of " +
                           std::to_string(expected));
        }
      }
    }
  }

  // Rules that have to hold at every retrace of a running attempt. The first one broken supplies
  // the message, and the rest are not looked at.
  void CheckPlayState() {
    const auto& play = program_->play;
    std::string broken;
    if (play.ScrollX < 0 || play.ScrollX > 320 || play.ScrollX % 10 != 0) {
      broken = "ScrollX " + std::to_string(play.ScrollX);
    } else if (play.Level == 10 && play.ScrollX != 160) {
      broken = "the finale scrolled to " + std::to_string(play.ScrollX);
    } else if (play.OutCount > gameplay::kGubboCount) {
      broken = "OutCount " + std::to_string(play.OutCount);
    } else if (play.InCount < attemptInCount_) {
      // Compared with the previous retrace, because the baseline moves along at the end of this
      // method.
      broken = "InCount fell from " + std::to_string(attemptInCount_);
    } else if (play.SelectedWeapon > gameplay::kGun && play.SelectedWeapon != gameplay::kNoWeapon) {
      broken = "SelectedWeapon " + std::to_string(play.SelectedWeapon);
    }
    for (std::size_t w = 0; w < 4 && broken.empty(); ++w) {
      if (play.Ammo[w] > attemptAmmo_[w]) {
        broken = "ammunition " + std::to_string(w) + " rose to " + std::to_string(play.Ammo[w]);
      } else {
        // Adds what was used since the last retrace: a store going from 5 to 3 adds 2. Ammunition
        // may fall but not rise within an attempt.
        report_.ammoSpent[w] += attemptAmmo_[w] - play.Ammo[w];
      }
    }
    attemptAmmo_ = play.Ammo;
    attemptInCount_ = play.InCount;
    if (!broken.empty() && !brokenReported_) {
      brokenReported_ = true;  // once per soak: the state stays broken for the attempt
      Fail("invariant", broken + " in level " + std::to_string(play.Level));
    }
  }

  const SoakOptions& options_;
  SoakReport report_;
  Player player_;
  Watchdog watchdog_;
  int run_ = 0;
  bool abandon_ = false;
  std::int64_t totalUs_ = 0;
  // Retraces of all finished runs, the offset that turns a run's own count into the player's.
  std::int64_t retracesBefore_ = 0;
  std::int64_t targetUs_ = 0;
  SoakMachine* machine_ = nullptr;
  shell::Program* program_ = nullptr;
  bool endRequested_ = false;
  bool endSampled_ = false;
  bool titleSeen_ = false;
  Screen screen_ = Screen::Text;
  bool screenKnown_ = false;
  Screen lastMajor_ = Screen::Text;
  std::int64_t unchanged_ = 0;
  std::uint64_t lastFingerprint_ = 0;
  std::uint32_t lastFrameCount_ = ~0u;
  int stalled_ = 0;
  bool timerWasInstalled_ = false;
  std::optional<PlayResult> lastResult_;
  std::uint8_t lastResultLevel_ = 0;
  std::optional<std::pair<std::uint8_t, PlayResult>> pendingFlow_;
  std::optional<std::pair<std::uint8_t, PlayResult>> pendingResultScreen_;
  std::array<std::uint8_t, 4> attemptAmmo_{};
  std::uint8_t attemptInCount_ = 0;
  bool brokenReported_ = false;
  std::array<graphics::WorldRow, graphics::kWorldHeight> worldCopy_{};
  bool worldKnown_ = false;
  // Like brokenReported_, lasts for the whole soak and is not reset between runs.
  bool worldReported_ = false;
  std::uint32_t worldFrame_ = 0;
  double nextMemorySample_ = 0;
  double nextProgress_ = 0;
  Clock::time_point lastSecondWall_{};
  // Matches no run at first, so the first mark only sets the starting time.
  int lastSecondRun_ = -1;
};

}  // namespace

// Current and peak resident size come from the system, -1 where it does not offer them.
MemorySample ReadMemory(double gameSeconds) {
  MemorySample s;
  s.gameSeconds = gameSeconds;
  s.vmRssKb = StatusKb("VmRSS");
  s.vmHwmKb = StatusKb("VmHWM");
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 33))
  // mallinfo2 exists from glibc 2.33 on; elsewhere the heap figure keeps its default. The sum
  // joins the blocks in use on the heap with those mapped separately.
  const struct mallinfo2 info = mallinfo2();
  s.heapInUseBytes = static_cast<long long>(info.uordblks + info.hblkhd);
#endif
  return s;
}

// The temporary lives until the report has been returned, and its destructor then stops the
// watchdog thread.
SoakReport RunSoak(const SoakOptions& options) { return Soak(options).Run(); }

// Lists what the soak has not met yet; an empty list means full coverage. It serves both as the
// stop condition in OnRetrace and as the "not reached" line of the report.
std::vector<std::string> MissingCoverage(const SoakReport& r) {
  std::vector<std::string> missing;
  for (std::size_t i = 0; i < kScreenCount; ++i) {
    const auto screen = static_cast<Screen>(i);
    if (screen == Screen::Text || screen == Screen::Transition) continue;
    if (r.screenVisits[i] == 0) missing.push_back("screen " + std::string(ScreenName(screen)));
  }
  // The order has to follow the numeric values of PlayResult, because OnResult uses the value as
  // the index.
  static constexpr std::array<const char*, 4> kResults{"lost", "won", "aborted", "killed"};
  std::array<std::int64_t, 4> results{};
  for (int level = 1; level <= gameplay::kLevelCount; ++level) {
    if (r.attemptsPerLevel[level] == 0) missing.push_back("level " + std::to_string(level));
    // Results are summed over the levels, so one win anywhere covers "won", while each level must
    // be started at least once.
    for (std::size_t k = 0; k < 4; ++k) results[k] += r.resultsPerLevel[level][k];
  }
  for (std::size_t k = 0; k < 4; ++k) {
    if (results[k] == 0) missing.push_back(std::string("result ") + kResults[k]);
  }
  // What the player tries besides, which a chance of the game's course can put off.
  const PlayerCounts& p = r.player;
  if (p.validCodes == 0) missing.push_back("level code");
  if (p.invalidCodes == 0) missing.push_back("wrong code");
  if (p.pauses == 0) missing.push_back("pause");
  if (p.chords == 0) missing.push_back("inspector chord");
  if (p.inspectorEdits == 0) missing.push_back("inspector edit");
  return missing;
}

// Builds the report for a reader and changes nothing. Where nothing is missing the coverage line
// says so; otherwise it reads like "not reached: level 7; pause;".
std::string FormatReport(const SoakReport& r) {
  static constexpr std::array<const char*, 4> kResults{"lost", "won", "aborted", "killed"};
  std::ostringstream out;
  out << "soak seed " << r.seed << ": " << r.gameSeconds / 3600.0 << " h of game time ("
      << static_cast<long long>(r.gameSeconds) << " s) in " << r.wallSeconds << " s of wall time, "
      << r.runs << " program runs, " << r.cleanQuits << " quit from the title\n";
  out << "screens (visits, seconds):";
  for (std::size_t i = 0; i < kScreenCount; ++i) {
    // Five screens to a line. Retraces become whole seconds by dividing by 70, so 175 of them show
    // as 2.
    out << (i % 5 == 0 ? "\n  " : "  ") << ScreenName(static_cast<Screen>(i)) << " "
        << r.screenVisits[i] << ", " << r.screenRetraces[i] / 70;
  }
  out << "\nattempts " << r.attempts << ", frames played " << r.playFrames << "\n";
  for (int level = 1; level <= gameplay::kLevelCount; ++level) {
    out << "  level " << level << ": " << r.attemptsPerLevel[level] << " attempts";
    for (std::size_t k = 0; k < 4; ++k)
      out << ", " << kResults[k] << " " << r.resultsPerLevel[level][k];
    out << "\n";
  }
  std::array<std::int64_t, 4> results{};
  for (int level = 1; level <= gameplay::kLevelCount; ++level) {
    for (std::size_t k = 0; k < 4; ++k) results[k] += r.resultsPerLevel[level][k];
  }
  out << "results: lost " << results[0] << ", won " << results[1] << ", aborted " << results[2]
      << ", killed " << results[3] << "\n";
  out << "ammunition spent: machine gun " << r.ammoSpent[0] << ", bomb " << r.ammoSpent[1]
      << ", mine " << r.ammoSpent[2] << ", gun " << r.ammoSpent[3] << "\n";
  const PlayerCounts& p = r.player;
  out << "input: " << p.keys << " keys, " << p.clicks << " clicks, " << p.drags << " drags, "
      << p.validCodes << " level codes, " << p.invalidCodes << " wrong codes, " << p.pauses
      << " pauses, " << p.chords << " inspector chords (" << r.inspectorOpenings << " openings, "
      << p.inspectorEdits << " field edits), " << p.aimedShots << " aimed shots, " << p.giveUps
      << " attempts given up, " << p.unsticks << " unknown-screen escapes\n";
  out << "sound: " << r.soundBlocksInPlay << " audible blocks in play, " << r.soundBlocksOnTitle
      << " elsewhere\n";
  out << "slowest game second: " << r.longestWallPerGameSecond << " s of wall time\n";
  out << "memory (game s: VmRSS kB, VmHWM kB, heap in use bytes):\n";
  for (const MemorySample& m : r.memory) {
    out << "  " << static_cast<long long>(m.gameSeconds) << ": " << m.vmRssKb << ", " << m.vmHwmKb
        << ", " << m.heapInUseBytes << "\n";
  }
  const std::vector<std::string> missing = MissingCoverage(r);
  out << "not reached:";
  for (const std::string& m : missing) out << " " << m << ";";
  out << (missing.empty() ? " nothing\n" : "\n");
  out << "failures: " << r.failures.size() << "\n";
  for (const Failure& f : r.failures) {
    out << "  " << f.kind << " (run " << f.run << ", retrace " << f.retrace << ", "
        << ScreenName(f.screen) << "): " << f.message << "\n";
  }
  return out.str();
}

}  // namespace gubbos::soak
