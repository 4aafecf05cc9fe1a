// Runs the whole game on the headless machine: an input script in, screenshots, dumps, sound
// and a log out.
#include <charconv>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/headless/headless_machine.h"
#include "platform/headless/headless_run.h"

namespace {

// Printed on stdout with exit code 0 for --help, and on stderr with exit code 2 after a bad
// option. The branches in main do the actual parsing, so a new option needs both a branch there
// and a line here.
constexpr const char* kUsage = R"(usage: gubbos-headless [options]
Runs the game on a machine with virtual time and no window.
  --data DIR      current directory of the run (default: .)
  --frames N      end the run after N retraces of virtual time, the way closing the window ends
                  the program (normal shutdown, closing line, exit code 0)
  --shot N:FILE   the screen as shown at retrace N, as a PNG (repeatable)
  --shot-size WxH the shots' size, each pixel repeated to fill it (default 320x200; 1280x960
                  shows the picture at the 4:3 of a monitor)
  --dump N:FILE   the frame buffer (64 000 bytes) then the DAC (768 bytes of 6-bit components)
                  as they are at retrace N, raw (repeatable)
  --log FILE      the console text; then one line per attempt "result LEVEL NAME" (NAME one of
                  Lost Won Aborted Killed); "exit CODE" last
  --seed S        the random generator's seed instead of the time of day
  --script FILE   the input script
  --wav FILE      what a listener would have heard, 8000 Hz unsigned 8-bit mono WAV
  --no-mouse      no mouse driver;  --no-vga  the display test answers false;  --no-sound  no sound card
  --level N       play level N's attempt directly after start-up, log its result, shut down
  --fail-read NAME:K   a read of file NAME that reaches past byte K fails (I/O error) (repeatable)
  --short-read NAME:K  file NAME ends after K bytes although its size says more (repeatable)
Shots and dumps are taken at the start of retrace N, before the game draws the next frame.
A run that waits with no input left, no --frames and nothing else to come ends as if the window
were closed, 10 minutes of virtual time after its last input.
Input script, one event a line, '#' starts a comment, N the retrace (1/70 s):
  N mouse X Y        pointer at screen pixel (X, Y), 0-319 and 0-199
  N down | N up      left button pressed / released
  N key NAME         esc enter backspace space f1 f2 left right up down, a-z (A-Z: with shift), 0-9
  N type TEXT        the characters of TEXT, one key per retrace from N on
  N hold NAME...     hold lshift rshift ctrl alt; N release NAME... lets them go
Exit code: the program's; 2 for bad options or a bad script; 70 when the program let the end
of the run escape.
)";

// Thrown by the parsing helpers below and by main's own checks; main's catch turns it into a
// message, the usage text and exit code 2.
struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Reads a whole number in decimal, or in hexadecimal after 0x, and accepts lo and hi themselves.
// The entire text has to be digits: "0x1F" gives 31, while "12x" is refused because the parse
// stops before the end.
template <typename T>
T Number(std::string_view text, std::string_view what, T lo, T hi) {
  T value{};
  int base = 10;
  // A bare "0x" is too short to match, so it is read as decimal, stops at the x and is refused.
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    text.remove_prefix(2);
    base = 16;
  }
  // from_chars reports a value that does not fit T as an error instead of wrapping, so "300" for
  // an 8-bit level is refused before the range is even looked at.
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < lo ||
      value > hi) {
    throw UsageError("bad " + std::string(what) + " '" + std::string(text) + "'");
  }
  return value;
}

// The side that holds the number decides which colon counts, so the name on the other side may
// contain colons itself. With the number first, "100:a:b.png" gives "100" and "a:b.png"; with it
// last, "a:b:512" gives "a:b" and "512". An empty half is refused.
std::pair<std::string, std::string> SplitAtColon(std::string_view text, std::string_view what,
                                                 bool numberFirst) {
  std::size_t colon = numberFirst ? text.find(':') : text.rfind(':');
  if (colon == std::string_view::npos || colon == 0 || colon + 1 == text.size()) {
    throw UsageError(std::string(what) + " wants " + (numberFirst ? "N:FILE" : "NAME:BYTES") +
                     ", not '" + std::string(text) + "'");
  }
  return {std::string(text.substr(0, colon)), std::string(text.substr(colon + 1))};
}

// Binary mode keeps the bytes as they are, line ends included. A file that can not be opened
// counts as a usage error, and an empty one gives an empty string.
std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw UsageError("cannot read " + path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

// Handles the whole command line before a machine exists: options describes the machine, plan
// describes what to feed it and what to record. An error in either ends with code 2 and nothing
// run.
int main(int argc, char** argv) {
  using namespace gubbos::platform;
  HeadlessOptions options;
  HeadlessRunPlan plan;
  try {
    for (int i = 1; i < argc; ++i) {
      std::string arg = argv[i];
      std::string value;
      // Both "--opt VALUE" and "--opt=VALUE".
      bool inlineValue = false;
      // Only an argument that starts with "--" is split, and at its first '=', so
      // "--shot=70:a=b.png" keeps "70:a=b.png" as its value.
      if (auto eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
        value = arg.substr(eq + 1);
        arg = arg.substr(0, eq);
        inlineValue = true;
      }
      // Moves i past the value it returns, so a branch must call it just once. The following
      // argument is taken as it stands, even when it begins with "--".
      auto next = [&]() -> std::string {
        if (inlineValue) return value;
        if (i + 1 >= argc) throw UsageError(arg + " needs a value");
        return argv[++i];
      };
      // Options without a value call this so that "--no-mouse=1" is refused instead of having its
      // value silently dropped.
      auto flag = [&] {
        if (inlineValue) throw UsageError(arg + " takes no value");
      };
      if (arg == "--help" || arg == "-h") {
        std::fputs(kUsage, stdout);
        return 0;
      } else if (arg == "--data") {
        options.dataDir = next();
      } else if (arg == "--frames") {
        options.endAtRetrace = Number<std::int64_t>(next(), "frame count", 0, 1000000000000LL);
      } else if (arg == "--shot" || arg == "--dump") {
        auto [n, file] = SplitAtColon(next(), arg, true);
        auto retrace = Number<std::int64_t>(n, "retrace", 0, 1000000000000LL);
        (arg == "--shot" ? plan.shots : plan.dumps).emplace_back(retrace, file);
      } else if (arg == "--shot-size") {
        // Needs a name of its own because the string views passed to Number point into it.
        const std::string size = next();
        const auto x = size.find('x');
        if (x == std::string::npos) throw UsageError("--shot-size wants WxH, not '" + size + "'");
        // "1280x960" is cut at the first x into 1280 and 960. A second x ends up in the height,
        // where Number refuses it.
        plan.shotWidth = Number<int>(std::string_view(size).substr(0, x), "width", 1, 8192);
        plan.shotHeight = Number<int>(std::string_view(size).substr(x + 1), "height", 1, 8192);
      } else if (arg == "--log") {
        plan.logPath = next();
      } else if (arg == "--seed") {
        options.seed = Number<std::uint32_t>(next(), "seed", 0, 0xFFFFFFFFu);
      } else if (arg == "--script") {
        plan.script = ReadText(next());
      } else if (arg == "--wav") {
        plan.wavPath = next();
      } else if (arg == "--no-mouse") {
        flag();
        options.mouse = false;
      } else if (arg == "--no-vga") {
        flag();
        options.vga = false;
      } else if (arg == "--no-sound") {
        flag();
        options.sound = false;
      } else if (arg == "--level") {
        plan.level = Number<std::uint8_t>(next(), "level", 1, 10);
      } else if (arg == "--fail-read" || arg == "--short-read") {
        auto [name, bytes] = SplitAtColon(next(), arg, false);
        FileFault fault;
        fault.name = name;
        fault.kind = arg == "--fail-read" ? FileFault::Kind::IoError : FileFault::Kind::Short;
        // The upper limit is the largest 64-bit value, so only from_chars can find a count too
        // big.
        fault.afterBytes = Number<std::uint64_t>(bytes, "byte count", 0, ~std::uint64_t{0});
        options.fileFaults.push_back(fault);
      } else {
        throw UsageError("unknown option '" + arg + "'");
      }
    }
    // A bad script is a usage error: found before anything runs.
    ParseInputScript(plan.script);
  } catch (const std::exception& e) {
    // The catch takes any std::exception, so a parse error that is not a UsageError still gives
    // the same message and code.
    std::fprintf(stderr, "gubbos-headless: %s\n\n%s", e.what(), kUsage);
    return 2;
  }

  HeadlessMachine machine(options);
  HeadlessRunResult result = RunHeadless(machine, plan);
  // Flushed before the notes go to stderr, so the console text comes first when both streams end
  // up in one place.
  std::fputs(machine.console().c_str(), stdout);
  std::fflush(stdout);
  for (const std::string& note : result.notes) {
    std::fprintf(stderr, "gubbos-headless: %s\n", note.c_str());
  }
  return result.exitCode;
}
