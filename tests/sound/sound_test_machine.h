// A headless machine whose files are bytes in memory (or, failing that, files of one
// directory), and which records what the sound code asks of the voice device and the lock.
#pragma once

#include <cstdint>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/headless/headless_machine.h"
#include "platform/machine.h"

namespace gubbos::soundtest {

// How a file misbehaves.
struct FileFault {
  // size() claims this many more bytes than the file delivers.
  std::uint64_t claimsExtra = 0;
  // A read that reaches this offset reports an I/O error.
  std::optional<std::size_t> errorAt;
};

class ByteFile : public platform::File {
 public:
  ByteFile(std::span<const std::uint8_t> bytes, FileFault fault = {})
      : bytes_(bytes), fault_(fault) {}
  std::uint64_t size() const override { return bytes_.size() + fault_.claimsExtra; }
  std::int64_t read(std::span<std::uint8_t> out) override {
    std::size_t n = std::min(out.size(), bytes_.size() - pos_);
    if (fault_.errorAt && pos_ + n > *fault_.errorAt) {
      if (pos_ >= *fault_.errorAt) return -1;
      n = *fault_.errorAt - pos_;
    }
    std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(pos_), n, out.begin());
    pos_ += n;
    return static_cast<std::int64_t>(n);
  }

 private:
  std::span<const std::uint8_t> bytes_;
  FileFault fault_;
  std::size_t pos_ = 0;
};

class SoundTestMachine : public platform::HeadlessMachine {
 public:
  SoundTestMachine() : HeadlessMachine(platform::HeadlessOptions{}) {}

  // Files by name; a name not here is looked for in diskDir when that is set.
  std::map<std::string, std::vector<std::uint8_t>, std::less<>> files;
  std::map<std::string, FileFault, std::less<>> faults;
  std::string diskDir;

  std::vector<std::vector<std::uint8_t>> played;
  int stops = 0;
  int closes = 0;
  int lockDepth = 0;
  int locksTaken = 0;
  std::uint8_t mode = platform::kModeText;

  std::unique_ptr<platform::File> openFile(std::string_view name) override {
    auto it = files.find(name);
    if (it == files.end() && !diskDir.empty()) {
      std::ifstream in(diskDir + "/" + std::string(name), std::ios::binary);
      if (in) {
        it = files
                 .emplace(std::string(name),
                          std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {}))
                 .first;
      }
    }
    if (it == files.end()) return nullptr;
    auto fault = faults.find(name);
    return std::make_unique<ByteFile>(it->second,
                                      fault == faults.end() ? FileFault{} : fault->second);
  }
  void setVideoMode(std::uint8_t m) override { mode = m; }
  std::uint8_t videoMode() const override { return mode; }
  bool voiceOpen() override { return true; }
  void voicePlay(std::span<const std::uint8_t> samples) override {
    played.emplace_back(samples.begin(), samples.end());
  }
  void voiceStop() override { ++stops; }
  void voiceClose() override { ++closes; }
  void tickLock() override {
    ++lockDepth;
    ++locksTaken;
  }
  void tickUnlock() override { --lockDepth; }
};

}  // namespace gubbos::soundtest
