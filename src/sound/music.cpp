#include "sound/music.h"

#include <algorithm>

#include "sound/scramble_keys.h"

namespace gubbos::sound {

const std::array<std::uint16_t, 50> PitchTable{
    0,   50,  53,  57,  60,  63,  68,  71,  75,  79,  84,  89,  94,  100, 105, 113, 120,
    125, 135, 142, 150, 159, 168, 177, 187, 200, 210, 226, 240, 250, 270, 284, 300, 318,
    336, 354, 374, 400, 420, 452, 480, 500, 540, 568, 600, 636, 672, 708, 748, 800};

std::uint16_t RowLength(std::uint8_t tempo) { return static_cast<std::uint16_t>(tempo * 9 + 100); }

namespace {

constexpr std::size_t kHeldPatterns = 64;
constexpr std::uint8_t kOrderEnd = 255;
constexpr std::uint8_t kChannelOff = 255;
constexpr std::uint16_t kNoLoop = 0xFFFF;
// Samples this long are stored plain in the file.
constexpr std::uint16_t kLongestScrambled = 32768;
// Beyond the block's 457 samples the last pair of a call reaches one more, and each row
// boundary in a block may put the rest one sample later; at most five boundaries fit.
constexpr std::size_t kClearedSamples = BlockSamples + 6;

// Rows of an order entry that names no pattern read as cells of zeros: no note, volume 0.
constexpr Pattern kSilentPattern{};

// Reads from the music file; the first failed or short read makes every later one fail.
class Reader {
 public:
  explicit Reader(platform::File* file) : file_(file), ok_(file != nullptr) {}

  bool read(std::span<std::uint8_t> out) {
    std::size_t got = 0;
    while (ok_ && got < out.size()) {
      const std::int64_t n = file_->read(out.subspan(got));
      if (n <= 0) ok_ = false;
      got += static_cast<std::size_t>(std::max<std::int64_t>(n, 0));
    }
    return ok_;
  }
  std::uint8_t byte() {
    std::uint8_t b = 0;
    read(std::span(&b, 1));
    return b;
  }
  std::uint16_t word() {
    std::array<std::uint8_t, 2> b{};
    read(b);
    return static_cast<std::uint16_t>(b[0] | (b[1] << 8));
  }
  bool ok() const { return ok_; }

 private:
  platform::File* file_;
  bool ok_;
};

// The music key stream; position k runs 1..30 and starts again at 1.
class KeyStream {
 public:
  void apply(std::span<std::uint8_t> bytes) {
    for (std::uint8_t& b : bytes) {
      b ^= MusicKey[k_];
      if (++k_ > MusicKey[0]) k_ = 1;
    }
  }

 private:
  std::size_t k_ = 1;
};

std::uint8_t NextOrderPosition(const MusicModule& module, std::uint8_t orderPosition) {
  // A list without an end mark wraps after its last entry.
  const unsigned next = orderPosition + 1u;
  if (next >= module.OrderList.size() || module.OrderList[next] == kOrderEnd) return 0;
  return static_cast<std::uint8_t>(next);
}

}  // namespace

Music::Music(platform::Machine& m, Voice& v) : machine(m), voice(v) {}

void Music::InitMusic() {
  FreeMusic();
  Module.OrderList.fill(kOrderEnd);
  for (std::size_t c = 1; c <= 4; ++c) {
    Channels[c] = MusicChannel{};
    Channels[c].instrument = kChannelOff;
    Channels[c].volume = 64;
  }
  Module.MasterVolume = 64;
}

bool Music::LoadMusic(std::string_view fileName) {
  FreeMusic();
  std::unique_ptr<platform::File> file = machine.openFile(fileName);
  Reader in(file.get());
  KeyStream key;

  std::array<std::uint8_t, 18> identification{};
  in.read(identification);

  std::array<std::uint8_t, 21> title{};
  if (!in.read(title)) return false;
  key.apply(std::span(title).subspan(1));
  const std::size_t titleLength = std::min<std::size_t>(title[0], 20);
  Module.MusicTitle.assign(title.begin() + 1, title.begin() + 1 + titleLength);

  Module.Tempo = in.byte();
  Module.PatternCount = in.byte();
  Module.MasterVolume = in.byte();

  for (Instrument& instrument : Module.Instruments) {
    std::array<std::uint8_t, 12> name{};
    in.read(name);
    const auto nameEnd = std::find(name.begin(), name.end(), 0);
    instrument.name.assign(name.begin(), nameEnd);
    instrument.rate = in.word();
    instrument.volume = in.byte();
    instrument.loopEnd = in.word();
    instrument.loopStart = in.word();
    instrument.length = in.word();
  }
  if (!in.read(Module.OrderList)) return false;

  // Patterns past the 64 that are held are still read and descrambled, so that the sample
  // area and its key stream stay where the file has them.
  KeyStream patternKey;
  Pattern pattern{};
  for (unsigned p = 0; p < Module.PatternCount; ++p) {
    if (!in.read(pattern)) return false;
    patternKey.apply(pattern);
    if (Module.Patterns.size() < kHeldPatterns) Module.Patterns.push_back(pattern);
  }

  for (Instrument& instrument : Module.Instruments) {
    if (instrument.length == 0xFFFF) instrument.length = 0;
    instrument.data.assign(instrument.length, 128);
    if (!in.read(instrument.data)) return false;
    if (instrument.length >= 1 && instrument.length <= kLongestScrambled) {
      patternKey.apply(instrument.data);
    }
  }
  return true;
}

void Music::StartMusic() {
  for (std::size_t c = 1; c <= 4; ++c) {
    Channels[c].instrument = kChannelOff;
    Channels[c].volume = 64;
    Cursors[c] = ChannelCursor{};
  }
  const SoundBlock head = TemplateBlock();
  for (std::unique_ptr<SoundBlock>* block : {&MixingBlock, &PlayingBlock}) {
    if (!*block) *block = std::make_unique<SoundBlock>();
    SoundBlock& b = **block;
    std::copy(head.begin(), head.begin() + kBlockSamplesOffset, b.begin());
    std::fill(b.begin() + kBlockSamplesOffset, b.begin() + kBlockSamplesOffset + kBlockSampleCount,
              128);
    b[kBlockSamplesOffset + kBlockSampleCount] = 0;
  }
  CurrentRowLength = RowLength(Module.Tempo);
  StepCounter = 5;
}

void Music::MusicStep() {
  if (!MixingBlock || !PlayingBlock) return;
  if (StepCounter < 1 || StepCounter >= 5) {
    if (voice.VoiceInitResult == 0) {
      voice.VoiceStop();
      voice.VoiceOutput(*MixingBlock);
    }
    std::swap(MixingBlock, PlayingBlock);
    // The block's own 457 samples and the few that a call's last pair can reach beyond them:
    // left as they were, those would pile up the sums of every block and click whenever the
    // output runs a sample long, as one block in seven does at 70 frames a second.
    std::fill_n(MixingBlock->begin() + kBlockSamplesOffset, kClearedSamples, 128);
    StepCounter = 1;
  }
  const std::uint8_t c = StepCounter;
  ChannelCursor& cursor = Cursors[c];

  if (cursor.countdown == 0) {
    ProcessRow(c);
    cursor.countdown = CurrentRowLength;
  }
  CurrentRowLength = RowLength(Module.Tempo);

  // A row boundary in the block: the old row mixes its r samples, the new row goes on from
  // the first sample the old one left unwritten. Mixing goes by pairs, so that is r rounded up
  // to even; starting at r + 1 instead would leave sample r unmixed whenever r is even, a
  // one-sample drop to silence at most row boundaries. Rows shorter than a block put more
  // than one boundary into it; each is handled the same way.
  std::uint16_t target = 0;
  std::uint16_t left = BlockSamples;
  while (cursor.countdown < left) {
    const std::uint16_t r = cursor.countdown;
    MixChannel(target, c, r);
    ProcessRow(c);
    CurrentRowLength = RowLength(Module.Tempo);
    cursor.countdown = CurrentRowLength;
    target = static_cast<std::uint16_t>(target + ((r + 1u) & ~1u));
    left = static_cast<std::uint16_t>(left - r);
  }
  if (target < BlockSamples)
    MixChannel(target, c, static_cast<std::uint16_t>(BlockSamples - target));
  cursor.countdown = static_cast<std::uint16_t>(cursor.countdown - left);

  ++StepCounter;
}

void Music::ProcessRow(std::uint8_t c) {
  if (c < 1 || c > 4) return;
  if (c == 1) {
    JumpPending = false;
    BreakPending = false;
  }
  ChannelCursor& cursor = Cursors[c];
  MusicChannel& channel = Channels[c];

  const std::size_t orderPosition = cursor.orderPosition % Module.OrderList.size();
  const std::uint8_t patternNumber = Module.OrderList[orderPosition];
  const Pattern& pattern =
      patternNumber < Module.Patterns.size() ? Module.Patterns[patternNumber] : kSilentPattern;
  const std::size_t cell = (cursor.row % 64u) * 16u + (c - 1u) * 4u;
  std::uint8_t note = pattern[cell];
  const std::uint8_t index = static_cast<std::uint8_t>((pattern[cell + 1] >> 3) - 1);
  const unsigned vol = (pattern[cell + 2] >> 1) + (pattern[cell + 1] & 7u);
  const std::uint8_t effect = pattern[cell + 2] & 15u;
  const std::uint8_t parameter = pattern[cell + 3];

  // Notes past the pitch table have no pitch; they are taken as no note at all.
  if (note >= PitchTable.size()) note = 0;
  const Instrument* instrument =
      index < Module.Instruments.size() ? &Module.Instruments[index] : nullptr;

  if (note != 0 && instrument != nullptr) channel.volume = instrument->volume;
  if (vol <= 64) channel.volume = static_cast<std::uint8_t>(vol);
  EffectiveVolume[c] = static_cast<std::uint8_t>((channel.volume * Module.MasterVolume) >> 6);

  if (note != 0) {
    channel.instrument = index;
    channel.position = 0;
    channel.slidePeriod = 0;
    channel.slideDirection = 2;
    if (instrument != nullptr) {
      channel.data = instrument->data.data();
      channel.loopEnd = instrument->loopEnd;
      channel.loopStart = instrument->loopStart;
      // Never more than the bytes held, whatever the header said.
      channel.length = static_cast<std::uint16_t>(
          std::min<std::size_t>(instrument->length, instrument->data.size()));
      const std::uint32_t rate = std::uint32_t{instrument->rate} * PitchTable[note] / 100;
      channel.rate = static_cast<std::uint16_t>(std::min<std::uint32_t>(rate, 0xFFFF));
    } else {
      channel.data = nullptr;
      channel.length = 0;
      channel.loopEnd = kNoLoop;
      channel.loopStart = 0;
    }
  }

  switch (effect) {
    case 1:
      Module.Tempo = parameter;
      break;
    case 2:
      JumpPending = true;
      JumpTarget = parameter;
      break;
    case 3:
      BreakPending = true;
      break;
    case 5:
    case 6:
      channel.slidePeriod = static_cast<std::uint8_t>(18 - parameter);
      channel.slideDirection = effect == 5 ? 0 : 1;
      break;
    default:
      break;
  }

  if (++cursor.row >= 64) {
    cursor.row = 0;
    cursor.orderPosition = NextOrderPosition(Module, cursor.orderPosition);
  }

  if (c == 4) {
    if (JumpPending) {
      // A jump past the list or onto its end mark starts the song again.
      const bool named =
          JumpTarget < Module.OrderList.size() && Module.OrderList[JumpTarget] != kOrderEnd;
      for (std::size_t k = 1; k <= 4; ++k) {
        Cursors[k].orderPosition = named ? JumpTarget : 0;
        Cursors[k].row = 0;
      }
    }
    if (BreakPending) {
      for (std::size_t k = 1; k <= 4; ++k) {
        Cursors[k].row = 0;
        Cursors[k].orderPosition = NextOrderPosition(Module, Cursors[k].orderPosition);
      }
    }
  }
}

void Music::MixChannel(std::uint16_t target, std::uint8_t c, std::uint16_t count) {
  if (c < 1 || c > 4 || !MixingBlock) return;
  MusicChannel& channel = Channels[c];
  const std::uint8_t v = EffectiveVolume[c];
  if (channel.instrument == kChannelOff) return;

  // Reads at or past the end of the sample give silence and never leave its bytes.
  const auto sampleAt = [&channel](std::uint32_t q) -> std::uint8_t {
    return q < channel.length && channel.data != nullptr ? channel.data[q] : 128;
  };
  std::uint8_t* out = MixingBlock->data() + kBlockSamplesOffset;
  const auto add = [out, v](std::uint32_t k, std::uint8_t s) {
    if (k < kBlockSampleCount) {
      out[k] = static_cast<std::uint8_t>(out[k] + ((s * v) >> 8) - (v >> 1));
    }
  };

  std::uint8_t counter = channel.slidePeriod;
  std::uint16_t p = channel.position;
  std::uint32_t i = 0;
  do {
    if (channel.slideDirection != 2 && counter == 0) {
      channel.rate = static_cast<std::uint16_t>(channel.slideDirection == 1 ? channel.rate + 1
                                                                            : channel.rate - 1);
      counter = channel.slidePeriod;
    }
    --counter;
    p = static_cast<std::uint16_t>(channel.position + std::uint32_t{channel.rate} * i / 8000);
    std::uint16_t q = p;
    bool mix = true;
    if (p >= channel.length) {
      if (p < channel.loopEnd) {
        mix = false;
      } else {
        q = static_cast<std::uint16_t>(p - channel.loopEnd + channel.loopStart);
      }
    }
    if (mix) {
      add(target + i, sampleAt(q));
      add(target + i + 1, sampleAt(q + 1u));
    }
    i += 2;
  } while (i < count);

  channel.position = p;
  if (channel.position >= channel.loopEnd) channel.position = channel.loopStart;
  if (channel.position >= channel.length && channel.loopEnd == kNoLoop) {
    channel.instrument = kChannelOff;
  }
}

void Music::StopMusic() {
  voice.VoiceStop();
  MixingBlock.reset();
  PlayingBlock.reset();
}

void Music::CloseSound() {
  voice.CloseVoiceDriver();
  FreeMusic();
}

void Music::FreeMusic() {
  // No channel may keep pointing into sample data that is gone.
  for (std::size_t c = 1; c <= 4; ++c) {
    Channels[c].instrument = kChannelOff;
    Channels[c].data = nullptr;
    Channels[c].length = 0;
  }
  Module.Patterns.clear();
  Module.Patterns.shrink_to_fit();
  for (Instrument& instrument : Module.Instruments) {
    instrument.data.clear();
    instrument.data.shrink_to_fit();
    instrument.length = 0;
  }
}

}  // namespace gubbos::sound
