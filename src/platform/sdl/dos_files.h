// DOS file access in the current directory. DOS names are case-blind; the files on disk may
// be spelt in either case, so a name that is not found is looked up again ignoring case.
#pragma once

#include <memory>
#include <string_view>

#include "platform/machine.h"

namespace gubbos::platform::sdl {

// Null when the file cannot be opened for reading (or is not a regular file).
std::unique_ptr<File> OpenDosFile(std::string_view name);

}  // namespace gubbos::platform::sdl
