// The run-time library's way out after an I/O error on an opened file or an exhausted heap:
// back to text mode, one line naming what failed, and the error's number as exit code.
#pragma once

#include <string>
#include <string_view>

#include "platform/machine.h"

namespace gubbos::platform {

// Error numbers, as the DOS run-time library numbers them.
inline constexpr int kErrorFileNotFound = 2;
inline constexpr int kErrorReadPastEnd = 100;
inline constexpr int kErrorDiskRead = 101;
inline constexpr int kErrorHeapOverflow = 203;

[[noreturn]] inline void RunTimeError(Machine& machine, int code, std::string_view what) {
  if (machine.videoMode() != kModeText) machine.setVideoMode(kModeText);
  std::string line = "Runtime error " + std::to_string(code) + ": ";
  line += what;
  line += "\n";
  machine.consoleWrite(line);
  throw ProgramExit{code};
}

}  // namespace gubbos::platform
