/*
 * Opens a file of one folder by its DOS name and reads it through POSIX calls, with failures to
 * open reported as DOS error numbers. OpenDosFile checks the name, lets EntryFor find the spelling
 * on disk, tests the file before and after opening it, and hands the descriptor to a PosixFile.
 * The givingUp callback goes along, so that later reads obey it too.
 */
#include "platform/common/dos_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/common/dos_names.h"

#ifndef O_BINARY
// Where the system lacks one of these flags, 0 lets it be ORed in without effect.
#define O_BINARY 0
#endif
#ifndef O_CLOEXEC
#define O_CLOEXEC 0
#endif
#ifndef O_NONBLOCK
#define O_NONBLOCK 0
#endif
#ifndef O_NOCTTY
#define O_NOCTTY 0
#endif

namespace gubbos::platform {
namespace {

namespace fs = std::filesystem;

// Owns the descriptor and closes it once, which is why copying is deleted. The size is the one
// found at opening and is not refreshed.
class PosixFile final : public File {
 public:
  PosixFile(int fd, std::uint64_t size, std::function<bool()> givingUp)
      : fd_(fd), size_(size), givingUp_(std::move(givingUp)) {}
  ~PosixFile() override { ::close(fd_); }
  PosixFile(const PosixFile&) = delete;
  PosixFile& operator=(const PosixFile&) = delete;

  std::uint64_t size() const override { return size_; }

  // Keeps reading until the span is full, so a count short of it means the end of the file. An
  // error gives -1 even if some bytes had already arrived.
  std::int64_t read(std::span<std::uint8_t> out) override {
    std::size_t done = 0;
    while (done < out.size()) {
      const auto got = ::read(fd_, out.data() + done, static_cast<unsigned>(out.size() - done));
      if (got < 0) {
        // Without a callback an interrupted read is always tried again.
        if (errno == EINTR && !(givingUp_ && givingUp_())) continue;
        return -1;
      }
      if (got == 0) break;
      done += static_cast<std::size_t>(got);
    }
    return static_cast<std::int64_t>(done);
  }

 private:
  int fd_;
  std::uint64_t size_;
  std::function<bool()> givingUp_;
};

// The entry of the folder that a DOS name means: its own spelling when that is there, else
// the first spelling of it in another case, in name order so that the choice is always the same.
std::string EntryFor(const std::string& folder, const std::string& name) {
  std::error_code error;
  // symlink_status does not follow links, so a dangling link counts as present and the later stat
  // reports the failure.
  if (fs::exists(fs::symlink_status(fs::path(folder) / name, error))) return name;
  std::vector<std::string> matches;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    std::string candidate = it->path().filename().string();
    if (SameIgnoringCase(candidate, name)) matches.push_back(std::move(candidate));
  }
  // The name goes back unchanged, so stat fails with ENOENT and the caller gets "file not found".
  if (matches.empty()) return name;
  return *std::min_element(matches.begin(), matches.end());
}

}  // namespace

int DosOpenError(int systemError) {
  switch (systemError) {
    case ENOENT:
      return kErrorFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return kErrorPathNotFound;
    case EMFILE:
    case ENFILE:
      return kErrorTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
    case ETXTBSY:
      return kErrorFileAccessDenied;
    // This also covers EINTR, which arrives here when givingUp ended the retries.
    default:
      return kErrorDriveNotReady;
  }
}

DosOpen OpenDosFile(const std::string& folder, std::string_view name,
                    const std::function<bool()>& givingUp) {
  if (!PlainName(name)) return {nullptr, kErrorFileNotFound};
  const std::string path = (fs::path(folder) / EntryFor(folder, std::string(name))).string();
  // Looked at before it is opened: opening a pipe or a device may wait for ever.
  struct stat before {};
  while (::stat(path.c_str(), &before) != 0) {
    if (errno != EINTR || (givingUp && givingUp())) return {nullptr, DosOpenError(errno)};
  }
  if (!S_ISREG(before.st_mode)) return {nullptr, kErrorFileAccessDenied};
  int fd;
  // O_NONBLOCK keeps the open from hanging should a pipe have taken the file's place since stat;
  // it is cleared once the file proves regular.
  while ((fd = ::open(path.c_str(), O_RDONLY | O_BINARY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY)) < 0) {
    if (errno != EINTR || (givingUp && givingUp())) return {nullptr, DosOpenError(errno)};
  }
  // It may have been swapped for something else in between.
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return {nullptr, kErrorFileAccessDenied};
  }
#ifndef _WIN32
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
#endif
  // The size comes from the open descriptor, not from the earlier look at the path. PosixFile
  // closes fd from here on.
  return {std::make_unique<PosixFile>(fd, static_cast<std::uint64_t>(st.st_size), givingUp), 0};
}

std::string FolderForPeople(const std::string& folder) {
  std::error_code error;
  const fs::path absolute = fs::absolute(folder, error);
  if (error) return folder;
  std::string text = absolute.lexically_normal().string();
  // Normalising "data/." leaves a trailing slash, which is dropped; the length test keeps a bare
  // "/" whole.
  if (text.size() > 1 && (text.back() == '/' || text.back() == '\\')) text.pop_back();
  return text;
}

}  // namespace gubbos::platform
