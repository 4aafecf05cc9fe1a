// Which screen the program shows, told from the frame buffer and a few facts a player could
// see (music playing, the game running its timer hook).
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "platform/machine.h"

namespace gubbos::soak {

enum class Screen : std::uint8_t {
  Text,          // text mode: before the graphics start and after shutdown
  Logo,          // the intro's slide-in and fade
  Title,         // main menu with scroller and music
  CodeEntry,     // "Enter a level code"
  LevelIntro,    // dark blue level screen, waiting for the button
  Play,          // the frame loop runs
  Inspector,     // debug inspector open over the view
  Stalled,       // play frozen: pause, a button held, a press waited out
  Result,        // lost, won (levels 1-9) or aborted
  Killed,        // level 10 lost to enemy fire, pulsing red
  Final,         // level 10 won
  Instructions,  // first information screen
  Contact,       // second information screen
  Transition,    // anything in between: set-up, fades, picture loading
};
inline constexpr std::size_t kScreenCount = 14;

std::string_view ScreenName(Screen screen);

struct ScreenFacts {
  std::span<const std::uint8_t, platform::kScreenBytes> pixels;
  std::uint8_t videoMode = platform::kModeText;
  bool musicPlaying = false;    // the title loop's music is on
  bool timerInstalled = false;  // an attempt's frame loop is set up
  bool attemptEnding = false;   // the attempt has its result and is winding down
  bool framesStalled = false;   // the frame count has not moved for a while
  bool titleSeenThisRun = false;
};

Screen ClassifyScreen(const ScreenFacts& facts);

// True when the debug inspector's window is on the screen.
bool InspectorWindowShown(std::span<const std::uint8_t, platform::kScreenBytes> pixels);

}  // namespace gubbos::soak
