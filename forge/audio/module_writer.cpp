/*
 * Serialises a song front to back into one byte vector: signature, title, settings, instrument
 * headers, play order, then pattern cells and sample data. Headers and order stay plain, while the
 * title has one KeyStream and the cells and samples share another. That second stream runs on from
 * the first cell into the samples, so changing the order of writing changes the scrambled bytes.
 */
#include "audio/module_writer.h"

#include <algorithm>
#include <stdexcept>

#include "sound/scramble_keys.h"

namespace gubbos::forge {
namespace {

// Keeps its place in the key between calls, so many short calls scramble like one long one.
// MusicKey[0] is the key's length, and the position wraps from there to 1.
class KeyStream {
 public:
  void apply(std::uint8_t* bytes, std::size_t count) {
    for (std::size_t n = 0; n < count; ++n) {
      bytes[n] ^= sound::MusicKey[k_];
      if (++k_ > sound::MusicKey[0]) k_ = 1;
    }
  }

 private:
  std::size_t k_ = 1;
};

void PutWord(std::vector<std::uint8_t>& out, std::uint16_t value) {
  out.push_back(static_cast<std::uint8_t>(value & 0xFF));
  out.push_back(static_cast<std::uint8_t>(value >> 8));
}

}  // namespace

std::array<std::uint8_t, 4> EncodeCell(const ModuleCell& cell) {
  if (cell.note > 49 || cell.instrument > 31 || cell.effect > 15 || cell.volume > 64) {
    throw std::invalid_argument("cell out of range");
  }
  // The volume is (byte 2 >> 1) + (byte 1 & 7), and byte 2's low nibble is the effect, so the
  // effect's upper three bits count towards the volume; the rest goes into the two free
  // fields. 127 and more is the largest sum, which leaves the volume alone.
  const int wanted = cell.volume == ModuleCell::kKeepVolume ? 127 : cell.volume;
  // Volume 64 with effect 5 leaves 64 - 2 = 62, so high is 7 and low is 6. Byte 2 becomes 0x75,
  // and (0x75 >> 1) + 6 = 58 + 6 gives 64 again.
  const int rest = wanted - (cell.effect >> 1);
  // Effect 5 alone adds 2, so it cannot go with volume 0 or 1. Negative volumes other than
  // kKeepVolume end here too.
  if (rest < 0) throw std::invalid_argument("volume too low for this effect");
  const int high = std::min(rest / 8, 15);
  const int low = std::min(rest - high * 8, 7);
  return {cell.note, static_cast<std::uint8_t>((cell.instrument << 3) | low),
          static_cast<std::uint8_t>((high << 4) | cell.effect), cell.parameter};
}

std::vector<std::uint8_t> WriteModule(const ModuleSong& song) {
  // The fixed-size title and order arrays below rely on these limits when they are filled.
  if (song.instruments.size() > 31 || song.patterns.size() > 64 || song.order.size() > 127 ||
      song.title.size() > 20) {
    throw std::invalid_argument("song too large for the format");
  }
  std::vector<std::uint8_t> out;
  const std::string identification = "Flumox music file\x1A";
  out.insert(out.end(), identification.begin(), identification.end());

  KeyStream titleKey;
  // The zero padding is scrambled with the text; the plain length byte in front tells where the
  // title ends.
  std::array<std::uint8_t, 20> title{};
  std::copy(song.title.begin(), song.title.end(), title.begin());
  titleKey.apply(title.data(), title.size());
  out.push_back(static_cast<std::uint8_t>(song.title.size()));
  out.insert(out.end(), title.begin(), title.end());

  out.push_back(song.tempo);
  out.push_back(static_cast<std::uint8_t>(song.patterns.size()));
  out.push_back(song.masterVolume);

  // The header table has a fixed 31 entries, so missing instruments are written with default
  // settings and a data size of 0.
  for (std::size_t n = 0; n < 31; ++n) {
    const ModuleInstrument none{};
    const ModuleInstrument& in = n < song.instruments.size() ? song.instruments[n] : none;
    if (in.name.size() > 12 || in.data.size() > 0xFFFE) {
      throw std::invalid_argument("instrument too large for the format");
    }
    std::array<std::uint8_t, 12> name{};
    std::copy(in.name.begin(), in.name.end(), name.begin());
    out.insert(out.end(), name.begin(), name.end());
    PutWord(out, in.rate);
    out.push_back(in.volume);
    PutWord(out, in.loopEnd);
    PutWord(out, in.loopStart);
    PutWord(out, static_cast<std::uint16_t>(in.data.size()));
  }

  std::array<std::uint8_t, 128> order{};
  order.fill(255);
  std::copy(song.order.begin(), song.order.end(), order.begin());
  out.insert(out.end(), order.begin(), order.end());

  // Starts at the beginning of the key again, however far the title moved its own stream.
  KeyStream key;
  for (const ModulePattern& pattern : song.patterns) {
    for (const ModuleRow& row : pattern) {
      for (const ModuleCell& cell : row) {
        std::array<std::uint8_t, 4> bytes = EncodeCell(cell);
        key.apply(bytes.data(), bytes.size());
        out.insert(out.end(), bytes.begin(), bytes.end());
      }
    }
  }
  for (const ModuleInstrument& in : song.instruments) {
    std::vector<std::uint8_t> bytes = in.data;
    // Long samples are stored plain and do not move the key.
    if (bytes.size() <= 32768) key.apply(bytes.data(), bytes.size());
    out.insert(out.end(), bytes.begin(), bytes.end());
  }
  return out;
}

}  // namespace gubbos::forge
