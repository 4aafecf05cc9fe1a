// fuzz_seeds DATA_DIR OUT_DIR: the forge's real files as the first inputs of each fuzzer, in
// the form each takes them (a picture behind the two bytes of its place, a sample behind the
// byte that says how its file behaves, the tune as it is), and a short session of driver calls.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::vector<char> Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

bool Write(const fs::path& path, const std::string& prefix, const std::vector<char>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << prefix;
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s DATA_DIR OUT_DIR\n", argv[0]);
    return 2;
  }
  const fs::path data = argv[1], out = argv[2];
  for (const char* target : {"grf_reader", "sample_loader", "music_reader", "voice_driver"}) {
    fs::remove_all(out / target);
    fs::create_directories(out / target);
  }
  int written = 0;
  for (const auto& entry : fs::directory_iterator(data)) {
    const std::string name = entry.path().filename().string();
    const std::string ext = Lower(entry.path().extension().string());
    bool ok = true;
    if (ext == ".grf") {
      ok = Write(out / "grf_reader" / name, std::string(2, '\0'), Read(entry.path()));
    } else if (ext == ".smp") {
      ok = Write(out / "sample_loader" / name, std::string(1, '\0'), Read(entry.path()));
    } else if (ext == ".fmf") {
      ok = Write(out / "music_reader" / name, "", Read(entry.path()));
    } else {
      continue;
    }
    if (!ok) {
      std::fprintf(stderr, "cannot write the seed of %s\n", name.c_str());
      return 1;
    }
    ++written;
  }
  // Open, set the status word, play a block, let a tick pass, stop, play, close.
  const std::vector<char> session{3, 0x15, 6, char(0x88), 6, char(0x80), 9};
  if (!Write(out / "voice_driver" / "session", "", session) || written == 0) {
    std::fprintf(stderr, "no seeds made from %s\n", data.string().c_str());
    return 1;
  }
  return 0;
}
