/*
 * Tests the reading of GRF pictures: header, optional palette, raw and packed rows, clipping,
 * early ends and disk errors. The first tests build bytes with GrfBytes and decode them into a
 * plain 320 x 200 array, or load them by name from a machine holding its files in memory. Later
 * ones load real files through a headless machine that can inject faults, and compare the result
 * with the forge's encoder and decoder. The in-memory fixture prefills pixels and palette with
 * marker values, so that data left alone can be told from data written, colour 0 included.
 */
#include "graphics/image.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "graphics/grf_bytes.h"
#include "graphics/recording_machine.h"

namespace gubbos::graphics {
namespace {

using testing::GrfBytes;

// Pictures counted against this value must not contain it. The full-size one stays at colours up
// to 200, below 0xEE (238).
constexpr std::uint8_t kUntouched = 0xEE;

class ImageTest : public ::testing::Test {
 protected:
  // Sets two markers, kUntouched for pixels and 0x2A for palette bytes, and points the display's
  // DrawTarget at the array so that LoadGrf draws there too.
  ImageTest() {
    target.fill(kUntouched);
    image.LastPalette.fill(0x2A);
    display.DrawTarget = target.data();
  }

  // Components stay in 0 to 63 and start at the seed. The seeds used here never give 0x2A as the
  // first byte, so looking at LastPalette[0] is enough to see whether a palette was taken.
  static Palette PaletteOf(std::uint8_t seed) {
    Palette palette;
    for (std::size_t k = 0; k < palette.size(); ++k)
      palette[k] = static_cast<std::uint8_t>((k + seed) % 64);
    return palette;
  }
  // Calls DecodeGrf directly, without DrawTarget. The result tells whether the header was
  // accepted, not whether the rows were complete: a cut file still gives true.
  bool Decode(const std::vector<std::uint8_t>& bytes, std::int16_t x = 0, std::int16_t y = 0) {
    MemoryFile file(bytes);
    return DecodeGrf(machine, file, x, y, target.data(), image.LastPalette);
  }
  std::uint8_t At(int x, int y) const { return target[static_cast<std::size_t>(y * 320 + x)]; }
  // Complements At: At proves single pixels, while this count proves that no others were written.
  int CountNot(std::uint8_t colour) const {
    int n = 0;
    for (auto p : target) n += p != colour;
    return n;
  }

  testing::RecordingMachine machine;
  Display display{machine};
  Image image{display};
  std::array<std::uint8_t, 64000> target{};
};

TEST_F(ImageTest, PaletteOnlyWithVersionTwoAndMarkerFF) {
  struct Case {
    char version;
    std::uint8_t marker;
    bool palette;
  };
  for (const Case c : {Case{'1', 0xFF, false}, Case{'1', 0x0F, false}, Case{'2', 0x0F, false},
                       Case{'2', 0xFF, true}}) {
    // The fixture's constructor runs once per test and not per case, so both markers are renewed
    // here.
    target.fill(kUntouched);
    image.LastPalette.fill(0x2A);
    const Palette palette = PaletteOf(5);
    GrfBytes grf(c.version, 3, 1, c.marker, c.palette ? &palette : nullptr);
    grf.Raw({1, 2, 3});
    EXPECT_TRUE(Decode(grf.bytes));
    // The rows begin right after the header when there is no palette.
    EXPECT_EQ(At(0, 0), 1) << c.version << " " << int{c.marker};
    EXPECT_EQ(At(2, 0), 3);
    EXPECT_EQ(At(3, 0), kUntouched);
    Palette unchanged;
    unchanged.fill(0x2A);
    // Only version 2 with marker 0xFF replaces the palette. In the other three cases the old one
    // must survive whole.
    EXPECT_EQ(image.LastPalette, c.palette ? palette : unchanged);
  }
}

TEST_F(ImageTest, BadHeadersAreSkippedSilently) {
  const Palette palette = PaletteOf(1);
  std::vector<std::vector<std::uint8_t>> files;
  for (const auto& header : {std::vector<std::uint8_t>{'B', 'W', '2'},
                             {'b', 'V', '2'},
                             {'B', 'V', '3'},
                             {'B', 'V', '0'}}) {
    GrfBytes grf('2', 2, 1, 0xFF, &palette);
    // Overwrites just the letters and the version, so the rest of the file stays valid and the
    // header alone must cause the refusal.
    std::copy(header.begin(), header.end(), grf.bytes.begin());
    grf.Raw({1, 2});
    files.push_back(grf.bytes);
  }
  // Values around the two accepted markers, 0x0F and 0xFF.
  for (const std::uint8_t marker : {0x00, 0x0E, 0x10, 0xFE}) {
    GrfBytes grf('2', 2, 1, marker, &palette);
    files.push_back(grf.Raw({1, 2}).bytes);
  }
  const std::vector<std::uint8_t> whole = GrfBytes('2', 2, 1, 0xFF, &palette).Raw({1, 2}).bytes;
  // Prefixes of 0 to 7 bytes, each ending inside the eight-byte header.
  for (std::size_t n = 0; n < 8; ++n)
    files.emplace_back(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(n));

  for (const auto& bytes : files) {
    // A refused file must leave pixels and palette alone as well as return false.
    EXPECT_FALSE(Decode(bytes));
    EXPECT_EQ(CountNot(kUntouched), 0);
    EXPECT_EQ(image.LastPalette[0], 0x2A);
  }
}

TEST_F(ImageTest, OnePackedRunFillsAWholeRow) {
  GrfBytes grf('1', 320, 1, 0x0F);
  // 320 needs both length bytes (0x40, 0x01). A reader using only the low byte would stop after 64
  // pixels.
  grf.Packed({{9, 320}});
  EXPECT_TRUE(Decode(grf.bytes));
  for (int x = 0; x < 320; ++x) EXPECT_EQ(At(x, 0), 9);
  EXPECT_EQ(At(0, 1), kUntouched);
}

TEST_F(ImageTest, PackedRowsCutRunsAtTheRightEdgeAndRowsAreIndependent) {
  // Width 5: run lengths 0 (nothing), 2, 10 (cut at column 4); the next row starts fresh.
  GrfBytes grf('1', 5, 3, 0x0F);
  // The empty run writes nothing, the next fills columns 0 and 1 with colour 1, and the run of 10
  // fills columns 2 to 4 with colour 2. Its other seven pixels are dropped and must not spill into
  // the next row.
  grf.Packed({{3, 0}, {1, 2}, {2, 10}});
  grf.Raw({5, 6, 7, 8, 9}, 'R');
  grf.Packed({{4, 5}});
  EXPECT_TRUE(Decode(grf.bytes, 10, 20));
  const std::uint8_t row0[] = {1, 1, 2, 2, 2};
  const std::uint8_t row1[] = {5, 6, 7, 8, 9};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(At(10 + i, 20), row0[i]);
    EXPECT_EQ(At(10 + i, 21), row1[i]);
    EXPECT_EQ(At(10 + i, 22), 4);
  }
  EXPECT_EQ(At(15, 20), kUntouched);
  EXPECT_EQ(At(9, 20), kUntouched);
  // Five columns by three rows, so nothing outside the picture was touched.
  EXPECT_EQ(CountNot(kUntouched), 15);
}

TEST_F(ImageTest, ColourZeroIsWrittenAndAnyTypeByteButPIsRaw) {
  // Marker 0xFF brings no palette in version 1, so the rows start at byte 8 here too.
  GrfBytes grf('1', 2, 4, 0xFF);
  // Even a lower-case 'p' means raw. Only the capital letter starts a packed row.
  grf.Raw({0, 0}, 0x00).Raw({0, 7}, 0xFF).Raw({7, 0}, 'p').Packed({{0, 2}});
  EXPECT_TRUE(Decode(grf.bytes));
  EXPECT_EQ(At(0, 0), 0);
  EXPECT_EQ(At(1, 1), 7);
  EXPECT_EQ(At(0, 2), 7);
  EXPECT_EQ(At(1, 3), 0);
  // All 2 x 4 pixels count as written, those of colour 0 included, since they replaced the marker.
  EXPECT_EQ(CountNot(kUntouched), 8);
}

TEST_F(ImageTest, FullPictureFillsTargetAndShortOneLeavesTheRest) {
  std::vector<std::uint8_t> row(320);
  GrfBytes full('1', 320, 200, 0x0F);
  for (int r = 0; r < 200; ++r) {
    for (int x = 0; x < 320; ++x)
      row[static_cast<std::size_t>(x)] = static_cast<std::uint8_t>(1 + (x + r) % 200);
    // Odd rows are raw and even rows are two runs, so the decoder has to switch kind at each row.
    if (r % 2)
      full.Raw(row);
    else
      full.Packed({{static_cast<std::uint8_t>(r), 100}, {static_cast<std::uint8_t>(r + 1), 220}});
  }
  EXPECT_TRUE(Decode(full.bytes));
  EXPECT_EQ(CountNot(kUntouched), 64000);
  // Row 1 is raw, so column 5 holds 1 + (5 + 1) % 200 = 7. Row 2 is packed and changes from colour
  // 2 to 3 at column 100.
  EXPECT_EQ(At(5, 1), 1 + 6);
  EXPECT_EQ(At(99, 2), 2);
  EXPECT_EQ(At(100, 2), 3);
  // Machine reads were all whole blocks except the last.
  target.fill(kUntouched);
  GrfBytes small('1', 320, 150, 0x0F);
  for (int r = 0; r < 150; ++r) small.Packed({{1, 320}});
  EXPECT_TRUE(Decode(small.bytes));
  EXPECT_EQ(CountNot(kUntouched), 320 * 150);
  EXPECT_EQ(At(0, 150), kUntouched);
}

TEST_F(ImageTest, OnlyPixelsInsideTheTargetAreWritten) {
  // 6 x 3 at (-2, -1), (317, 198) and far away, raw and packed rows.
  GrfBytes grf('1', 6, 3, 0x0F);
  // At (-2, -1) the first row lies above the target but must still be read, or the next record
  // would start in the wrong place. The packed row covers columns -2 to 3 as 7 7 7 8 8 8, leaving
  // one 7 and three 8s visible. With four 9s below, that makes 8 pixels.
  grf.Raw({1, 2, 3, 4, 5, 6}).Packed({{7, 3}, {8, 3}}).Raw({9, 9, 9, 9, 9, 9});
  EXPECT_TRUE(Decode(grf.bytes, -2, -1));
  EXPECT_EQ(At(0, 0), 7);
  EXPECT_EQ(At(1, 0), 8);
  EXPECT_EQ(At(3, 0), 8);
  EXPECT_EQ(At(4, 0), kUntouched);
  EXPECT_EQ(At(3, 1), 9);
  EXPECT_EQ(CountNot(kUntouched), 8);
  target.fill(kUntouched);
  // Columns 317 to 319 of rows 198 and 199 are inside, giving 3 x 2 = 6 pixels; the third row
  // falls below the target.
  EXPECT_TRUE(Decode(grf.bytes, 317, 198));
  EXPECT_EQ(At(317, 198), 1);
  EXPECT_EQ(At(319, 198), 3);
  EXPECT_EQ(At(317, 199), 7);
  EXPECT_EQ(At(319, 199), 7);
  EXPECT_EQ(CountNot(kUntouched), 6);
  target.fill(kUntouched);
  // Positions wholly left, right, below and above. The file is still accepted, though nothing is
  // drawn.
  for (const auto& [x, y] :
       {std::pair{-200, 0}, std::pair{400, 0}, std::pair{0, 300}, std::pair{0, -50}}) {
    EXPECT_TRUE(Decode(grf.bytes, static_cast<std::int16_t>(x), static_cast<std::int16_t>(y)));
  }
  EXPECT_EQ(CountNot(kUntouched), 0);
}

TEST_F(ImageTest, FileEndingEarlyKeepsTheRowsDrawn) {
  GrfBytes grf('1', 4, 3, 0x0F);
  grf.Raw({1, 1, 1, 1}).Packed({{2, 4}}).Raw({3, 3, 3, 3});
  const std::vector<std::uint8_t> whole = grf.bytes;
  // Cut inside the third row, inside the packed run, and right after the first row.
  for (const std::size_t keep : {whole.size() - 2, std::size_t{8 + 5 + 2}, std::size_t{8 + 5}}) {
    target.fill(kUntouched);
    EXPECT_TRUE(Decode({whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(keep)}));
    EXPECT_EQ(At(3, 0), 1);
  }
  target.fill(kUntouched);
  // With 20 bytes the third row has its type and two pixels, so columns 0 and 1 are drawn and
  // column 2 is not.
  EXPECT_TRUE(Decode({whole.begin(), whole.end() - 2}));
  EXPECT_EQ(At(3, 1), 2);
  EXPECT_EQ(At(1, 2), 3);
  EXPECT_EQ(At(2, 2), kUntouched);
}

TEST_F(ImageTest, TruncatedPaletteIsNotTaken) {
  const Palette palette = PaletteOf(3);
  GrfBytes grf('2', 1, 1, 0xFF, &palette);
  // Keeps 500 bytes of palette, fewer than a whole one. The header is valid, so the result is
  // true, but a partial palette must not replace the old one.
  grf.bytes.resize(8 + 500);
  EXPECT_TRUE(Decode(grf.bytes));
  EXPECT_EQ(image.LastPalette[0], 0x2A);
}

// Endless runs of length 0 end with the file; an absurd width makes the far corner wrap to
// the left of the picture, so its rows hold no pixels.
TEST_F(ImageTest, PathologicalHeadersEnd) {
  // A run of length 0 does not move the column, so the row can never fill up and only the end of
  // the file stops the loop.
  GrfBytes zeros('1', 32767, 2, 0x0F);
  zeros.bytes.push_back('P');
  zeros.bytes.resize(zeros.bytes.size() + 3 * 100000, 0);  // colour 0, length 0, for ever
  EXPECT_TRUE(Decode(zeros.bytes));
  EXPECT_EQ(CountNot(kUntouched), 0);

  // 65535 reads as -1 in a signed 16-bit number, which puts the last column at 0 - 1 - 1 = -2,
  // before the first.
  GrfBytes wide('1', 65535, 3, 0x0F);
  wide.Raw({}).Packed({}).Raw({});
  wide.Packed({{5, 1}});  // a fourth row record that is never read
  EXPECT_TRUE(Decode(wide.bytes));
  EXPECT_EQ(CountNot(kUntouched), 0);

  GrfBytes tall('1', 1, 65535, 0x0F);
  tall.Raw({5});
  EXPECT_TRUE(Decode(tall.bytes, 0, 0));  // rows 0..-2: none
  EXPECT_EQ(CountNot(kUntouched), 0);

  // A size of 0 x 0 is still a valid header and decodes to nothing.
  GrfBytes empty('1', 0, 0, 0x0F);
  EXPECT_TRUE(Decode(empty.bytes));
  EXPECT_EQ(CountNot(kUntouched), 0);
}

TEST_F(ImageTest, LoadGrfDrawsIntoDrawTargetReadingWholeBlocks) {
  const Palette palette = PaletteOf(9);
  GrfBytes grf('2', 320, 200, 0xFF, &palette);
  std::vector<std::uint8_t> row(320, 44);
  for (int r = 0; r < 200; ++r) grf.Raw(row);
  // The machine serves this entry as a file that logs the size of the reads asked for.
  machine.files["PIC.GRF"] = grf.bytes;
  image.LoadGrf(0, 0, "PIC.GRF");
  EXPECT_EQ(CountNot(44), 0);
  EXPECT_EQ(image.LastPalette, palette);
  ASSERT_FALSE(machine.reads.empty());
  // The last read also asks for 4096 bytes although less is left. The file has 8 + 768 + 200 * 321
  // = 64976 bytes, which takes 16 reads.
  for (const std::size_t size : machine.reads) EXPECT_EQ(size, 4096u);
  EXPECT_EQ(machine.reads.size(), (grf.bytes.size() + 4095) / 4096);
}

TEST_F(ImageTest, MissingFileChangesNothingAndSecondPaletteWins) {
  // A name the machine cannot open is ignored: no exit, no pixels and no palette change.
  image.LoadGrf(0, 0, "NONE.GRF");
  EXPECT_EQ(CountNot(kUntouched), 0);
  EXPECT_EQ(image.LastPalette[5], 0x2A);

  const Palette first = PaletteOf(1), second = PaletteOf(2);
  machine.files["A.GRF"] = GrfBytes('2', 1, 1, 0xFF, &first).Raw({1}).bytes;
  machine.files["B.GRF"] = GrfBytes('2', 1, 1, 0xFF, &second).Raw({2}).bytes;
  machine.files["C.GRF"] = GrfBytes('1', 1, 1, 0xFF).Raw({3}).bytes;
  image.LoadGrf(0, 0, "A.GRF");
  image.LoadGrf(0, 0, "B.GRF");
  EXPECT_EQ(image.LastPalette, second);
  image.LoadGrf(0, 0, "C.GRF");  // no palette: the last one stays
  EXPECT_EQ(image.LastPalette, second);
  EXPECT_EQ(At(0, 0), 3);
}

TEST_F(ImageTest, ReadErrorEndsTheProgramWithDiskReadError) {
  GrfBytes grf('1', 320, 200, 0x0F);
  std::vector<std::uint8_t> row(320, 1);
  for (int r = 0; r < 200; ++r) grf.Raw(row);
  // Two blocks of 4096 arrive and the third read reports an error.
  testing::LoggingFile file(grf.bytes, 8192);
  // Entering graphics mode first gives the later check for text mode something to prove.
  machine.setVideoMode(platform::kModeGraphics);
  try {
    DecodeGrf(machine, file, 0, 0, target.data(), image.LastPalette);
    FAIL() << "no exit";
  } catch (const platform::ProgramExit& exit) {
    EXPECT_EQ(exit.code, 101);
  }
  EXPECT_EQ(machine.videoMode(), platform::kModeText);
  EXPECT_NE(machine.console().find("101"), std::string::npos);
  // 8192 / 321 is 25, and 25 whole rows end at byte 8 + 25 * 321 = 8033, so row 24 had arrived
  // complete.
  EXPECT_EQ(At(0, 8192 / 321 - 1), 1);  // the rows read before the error stay
}

}  // namespace
}  // namespace gubbos::graphics

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

#include "grf_codec.h"
#include "platform/headless/headless_machine.h"
#include "support/scratch_dir.h"

namespace gubbos::graphics {
namespace {

// A file that cannot be opened gives an empty vector, which the caller has to check for. Binary
// mode keeps the bytes unchanged on platforms that translate line ends.
std::vector<std::uint8_t> ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// What the forge writes is what the game reads: random pictures with long and short runs.
TEST(GrfWithForge, EncodedPicturesDecodeExactly) {
  // The fixed seed gives the same pictures on each run, so a failing round can be repeated.
  std::mt19937 random(7);
  for (int round = 0; round < 4; ++round) {
    std::vector<std::uint8_t> pixels(64000);
    for (std::size_t k = 0; k < pixels.size();) {
      // Round 0 has runs of 1 to 3 pixels and the others 1 to 400. Runs ignore row ends and can be
      // longer than a row of 320, so the encoder has to divide them.
      const std::size_t run = random() % (round == 0 ? 3 : 400) + 1;
      const auto colour = static_cast<std::uint8_t>(random());
      for (std::size_t i = 0; i < run && k < pixels.size(); ++i) pixels[k++] = colour;
    }
    forge::Palette palette;
    for (auto& component : palette) component = static_cast<std::uint8_t>(random() % 64);
    const auto bytes = forge::EncodeGrf(320, 200, pixels, palette);
    platform::HeadlessMachine machine;
    std::array<std::uint8_t, 64000> target{};
    Palette last{};
    MemoryFile file(bytes);
    ASSERT_TRUE(DecodeGrf(machine, file, 0, 0, target.data(), last));
    EXPECT_TRUE(std::equal(target.begin(), target.end(), pixels.begin())) << round;
    EXPECT_EQ(last, palette);
  }
}

// Writes a real file of 100 raw rows, row r in colour r + 1, to a scratch folder. A pixel on the
// screen thus shows which row it came from.
class HeadlessImageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = scratch.path();
    std::vector<std::uint8_t> row(320);
    GrfBytes grf('1', 320, 100, 0x0F);
    for (int r = 0; r < 100; ++r) {
      std::fill(row.begin(), row.end(), static_cast<std::uint8_t>(r + 1));
      grf.Raw(row);
    }
    // The temporary stream closes at the end of the statement, so the file is complete before a
    // machine opens it.
    std::ofstream(dir / "rows.grf", std::ios::binary)
        .write(reinterpret_cast<const char*>(grf.bytes.data()),
               static_cast<std::streamsize>(grf.bytes.size()));
  }
  // Sets one fault at `after` bytes. The fault name is in capitals while the file on disk and the
  // load call use small letters, so these tests also rely on names matching regardless of case.
  platform::HeadlessOptions Options(platform::FileFault::Kind kind, std::uint64_t after) {
    platform::HeadlessOptions options;
    options.dataDir = dir.string();
    options.fileFaults.push_back({"ROWS.GRF", kind, after});
    return options;
  }
  gubbos::testing::ScratchDir scratch;
  std::filesystem::path dir;
};

TEST_F(HeadlessImageTest, ReadErrorOnTheDiskEndsWithCode101) {
  // The file has 8 + 100 * 321 = 32108 bytes, so the error falls in the middle of the rows.
  platform::HeadlessMachine machine(Options(platform::FileFault::Kind::IoError, 10000));
  Display display(machine);
  Image image(display);
  display.EnterGraphicsMode();
  try {
    image.LoadGrf(0, 0, "rows.grf");
    FAIL() << "no exit";
  } catch (const platform::ProgramExit& exit) {
    EXPECT_EQ(exit.code, 101);
  }
  EXPECT_EQ(machine.videoMode(), platform::kModeText);
}

TEST_F(HeadlessImageTest, FileEndingEarlyKeepsItsRows) {
  // Leaves ten whole rows, then the type byte and 99 pixels of the eleventh. Row 10 is therefore
  // drawn in columns 0 to 98 and stays 0 from column 99.
  platform::HeadlessMachine machine(Options(platform::FileFault::Kind::Short, 8 + 321 * 10 + 100));
  Display display(machine);
  Image image(display);
  image.LoadGrf(0, 0, "rows.grf");
  const auto screen = machine.screen();
  EXPECT_EQ(screen[9 * 320 + 319], 10);
  EXPECT_EQ(screen[10 * 320 + 98], 11);
  EXPECT_EQ(screen[10 * 320 + 99], 0);
  EXPECT_EQ(screen[11 * 320], 0);
}

// The forge's sprite sheet loads onto the screen as the forge drew it.
TEST(GrfWithForge, SpriteSheetLoadsFromTheDataFolder) {
  const std::string path = std::string(GUBBOS_DATA_DIR) + "/gubbos.grf";
  const auto bytes = ReadWhole(path);
  // Stops here if the sheet is missing, so that the comparison below does not run on nothing.
  ASSERT_FALSE(bytes.empty()) << path;
  forge::DecodedGrf plain;
  // The forge's own decoder supplies the expected pixels and palette, independently of the game's
  // reader.
  ASSERT_TRUE(forge::DecodeGrfPlain(bytes, plain));
  platform::HeadlessOptions options;
  options.dataDir = GUBBOS_DATA_DIR;
  platform::HeadlessMachine machine(options);
  Display display(machine);
  Image image(display);
  image.LoadGrf(0, 0, "gubbos.grf");
  EXPECT_TRUE(std::equal(plain.pixels.begin(), plain.pixels.end(), machine.screen().begin()));
  EXPECT_EQ(image.LastPalette, plain.palette);
}

}  // namespace
}  // namespace gubbos::graphics
