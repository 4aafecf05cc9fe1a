/*
 * Opens a data file of the current directory and hands it out as a File over a POSIX descriptor.
 * OpenDosFile turns away names that PlainName rejects, tries the exact spelling, and only then
 * scans the directory for one that differs in case. Both attempts go through OpenExact, and the
 * PosixFile it makes owns the descriptor until destroyed.
 */
#include "platform/sdl/dos_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <system_error>

#include "platform/common/dos_names.h"

namespace gubbos::platform::sdl {
namespace {

class PosixFile final : public File {
 public:
  PosixFile(int fd, std::uint64_t size) : fd_(fd), size_(size) {}
  ~PosixFile() override { ::close(fd_); }
  PosixFile(const PosixFile&) = delete;
  PosixFile& operator=(const PosixFile&) = delete;

  std::uint64_t size() const override { return size_; }

  // A single ::read may return less than asked before the end of the file, hence the loop. An
  // error gives -1 even when earlier rounds have already filled part of out.
  std::int64_t read(std::span<std::uint8_t> out) override {
    std::size_t done = 0;
    while (done < out.size()) {
      const ssize_t got = ::read(fd_, out.data() + done, out.size() - done);
      if (got < 0) {
        if (errno == EINTR) continue;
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
};

std::unique_ptr<File> OpenExact(const std::string& path) {
  int fd;
  do {
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return nullptr;
  struct stat st {};
  // Opening a directory read-only succeeds, so only this check turns it away.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return nullptr;
  }
  return std::make_unique<PosixFile>(fd, static_cast<std::uint64_t>(st.st_size));
}

}  // namespace

std::unique_ptr<File> OpenDosFile(std::string_view name) {
  // A DOS name in the current directory: no paths, no empty names.
  if (!PlainName(name)) return nullptr;
  const std::string exact(name);
  if (auto file = OpenExact(exact)) return file;
  std::error_code error;
  std::filesystem::directory_iterator it(".", error);
  for (; !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
    const std::string candidate = it->path().filename().string();
    if (candidate != exact && SameIgnoringCase(candidate, exact)) {
      // A match that cannot be opened does not end the scan; another spelling may still work.
      if (auto file = OpenExact(candidate)) return file;
    }
  }
  return nullptr;
}

}  // namespace gubbos::platform::sdl
