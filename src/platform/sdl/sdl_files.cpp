// The SDL machine's DOS: its files, the time of day and the console.
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>

#include "platform/common/dos_files.h"
#include "platform/sdl/host_system.h"
#include "platform/sdl/sdl_machine.h"

namespace gubbos::platform::sdl {

std::unique_ptr<File> SdlMachine::openFile(std::string_view name) {
  // A shutdown asked for before or while the file is opened ends the load instead.
  service();
  DosOpen opened = OpenDosFile(".", name, [] { return host::Interrupted(); });
  if (!opened.file) {
    openError_ = opened.error;
    service();
  }
  return std::move(opened.file);
}

std::string SdlMachine::fileFolder() const { return FolderForPeople("."); }

TimeOfDay SdlMachine::timeOfDay() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  const std::tm local = host::LocalTime(seconds);
  const auto sinceSecond = now - std::chrono::system_clock::from_time_t(seconds);
  const auto hundredths =
      std::chrono::duration_cast<std::chrono::milliseconds>(sinceSecond).count() / 10;
  return {static_cast<std::uint8_t>(local.tm_hour), static_cast<std::uint8_t>(local.tm_min),
          static_cast<std::uint8_t>(std::min<int>(local.tm_sec, 59)),
          static_cast<std::uint8_t>(std::clamp<std::int64_t>(hundredths, 0, 99))};
}

void SdlMachine::consoleWrite(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
  if (windowEverOpened_ && mode_ == kModeText) exitText_.append(text);
}

std::string SdlMachine::exitMessage(int exitCode) const {
  if (!windowEverOpened_ || exitText_.empty()) return "";
  // A normal end prints the closing line and then an empty line; anything else is a report.
  if (exitCode == 0 && exitText_.ends_with("\n\n")) return "";
  std::string text = exitText_;
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

void SdlMachine::reportExit(int exitCode) {
  const std::string text = exitMessage(exitCode);
  // A player who asked to leave has seen enough.
  if (text.empty() || !videoReal_ || host::Interrupted()) return;
  // The game is over: only the message stays on the screen, and a signal ends both.
  host::EndOnInterrupt();
  if (window_) SDL_HideWindow(window_);
  SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Gubbos", text.c_str(), nullptr);
}

}  // namespace gubbos::platform::sdl
