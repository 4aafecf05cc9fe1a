// DOS file access as every machine gives it: a name of the data folder, found whatever the case
// of its spelling on disk, never a path; only regular files, opened without waiting, so that
// a pipe or a device under a data file's name cannot hang the game.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/machine.h"

namespace gubbos::platform {

struct DosOpen {
  std::unique_ptr<File> file;
  int error = 0;  // the DOS error number when there is no file
};

// givingUp is asked whenever a system call was interrupted (by a signal); when it says so the
// call is not tried again and the open or read fails.
DosOpen OpenDosFile(const std::string& folder, std::string_view name,
                    const std::function<bool()>& givingUp = {});

// The DOS error number for a system's errno from opening a file.
int DosOpenError(int systemError);

// The folder as a player would find it: absolute, without "." steps.
std::string FolderForPeople(const std::string& folder);

}  // namespace gubbos::platform
