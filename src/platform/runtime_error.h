// The run-time library's way out after an I/O error on an opened file or an exhausted heap:
// back to text mode, one line naming what failed, and the error's number as exit code.
#pragma once

#include <string>
#include <string_view>

#include "platform/machine.h"

namespace gubbos::platform {

// Error numbers, as the DOS run-time library numbers them (those of opening a file are with
// the machine's files).
inline constexpr int kErrorReadPastEnd = 100;
inline constexpr int kErrorDiskRead = 101;
inline constexpr int kErrorHeapOverflow = 203;
// Anything else that failed underneath the program: a system resource, a thread.
inline constexpr int kErrorUnhandled = 217;

// What a failed open's error number means, as the report words it.
inline std::string_view OpenErrorText(int code) {
  switch (code) {
    case kErrorFileNotFound:
      return "file not found";
    case kErrorPathNotFound:
      return "path not found";
    case kErrorTooManyOpenFiles:
      return "too many open files";
    case kErrorFileAccessDenied:
      return "file access denied";
    default:
      return "drive not ready";
  }
}

// The line under a report that says which file it was and where it was looked for.
inline std::string FileWhereLine(const Machine& machine, std::string_view name) {
  std::string line = "File ";
  line += name;
  const std::string folder = machine.fileFolder();
  if (!folder.empty()) {
    line += ", looked for in ";
    line += folder;
  }
  return line;
}

// detail, when given, is one more line under the first.
[[noreturn]] inline void RunTimeError(Machine& machine, int code, std::string_view what,
                                      std::string_view detail = {}) {
  if (machine.videoMode() != kModeText) machine.setVideoMode(kModeText);
  std::string line = "Runtime error " + std::to_string(code) + ": ";
  line += what;
  line += "\n";
  if (!detail.empty()) {
    line += detail;
    line += "\n";
  }
  machine.consoleWrite(line);
  throw ProgramExit{code};
}

}  // namespace gubbos::platform
