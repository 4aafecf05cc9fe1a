// The one DOS file opener of every machine: names of the data folder whatever their case, no
// paths, only regular files, and each failure with its DOS error number.
#include "platform/common/dos_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/runtime_error.h"
#include "support/headless_run.h"

namespace gubbos::platform {
namespace {

namespace fs = std::filesystem;
using gubbos::testing::ScratchDir;

// Fills a scratch folder with plain files, two names that differ only in case, folders, a pipe and
// two broken links, then opens names there through OpenDosFile and checks either the bytes read or
// the DOS error. The constructor runs again before each TEST_F, so every test starts from a newly
// written set. The bing.smp and Bing.smp pair needs a case-sensitive file system; elsewhere the
// second write would replace the first. The error texts and the errno mapping are tested without
// the folder.
struct DosFiles : ::testing::Test {
  DosFiles() {
    // Each stream is a temporary that closes at the end of its statement, so the contents are
    // written out before a test opens the file.
    std::ofstream(dir.path() / "KNIRK.SMP") << "sample";
    std::ofstream(dir.path() / "bing.smp") << "bing";
    std::ofstream(dir.path() / "Bing.smp") << "other";
    fs::create_directory(dir.path() / "hark.smp");
    fs::create_directory(dir.path() / "sub");
    std::ofstream(dir.path() / "sub" / "pistol.smp") << "pistol";
    mkfifo((dir.path() / "oh-oh.smp").c_str(), 0644);
    // The link names itself, so resolving it loops and never reaches a file; the next one resolves
    // to a name that doesn't exist. The two must give different DOS errors.
    fs::create_symlink("plystre.smp", dir.path() / "plystre.smp");
    fs::create_symlink("nowhere.smp", dir.path() / "dangling.smp");
  }
  std::string folder() const { return dir.path().string(); }
  ScratchDir dir;
};

TEST_F(DosFiles, FindsANameWhateverItsCaseAndPrefersItsOwnSpelling) {
  struct Case {
    const char* name;
    const char* content;
  };
  // BING.SMP matches neither spelling exactly, and the expected pick is Bing.smp, the first of the
  // two in byte order.
  for (const Case& c :
       {Case{"knirk.smp", "sample"}, Case{"KNIRK.SMP", "sample"}, Case{"Knirk.Smp", "sample"},
        Case{"bing.smp", "bing"}, Case{"Bing.smp", "other"}, Case{"BING.SMP", "other"}}) {
    DosOpen opened = OpenDosFile(folder(), c.name);
    ASSERT_NE(opened.file, nullptr) << c.name;
    const std::string content(c.content);
    EXPECT_EQ(opened.file->size(), content.size()) << c.name;
    std::array<std::uint8_t, 16> buffer{};
    ASSERT_EQ(opened.file->read(buffer), static_cast<std::int64_t>(content.size())) << c.name;
    EXPECT_EQ(std::string(buffer.begin(), buffer.begin() + content.size()), content) << c.name;
    // A read at the end of the file gives 0, not an error.
    EXPECT_EQ(opened.file->read(buffer), 0) << c.name;
  }
}

TEST_F(DosFiles, EachFailureHasItsDosErrorNumber) {
  struct Case {
    const char* name;
    int error;
    const char* what;
  };
  for (const Case& c : {
           Case{"missing.smp", kErrorFileNotFound, "no such file"},
           Case{"dangling.smp", kErrorFileNotFound, "a link to nothing"},
           Case{"hark.smp", kErrorFileAccessDenied, "a folder"},
           Case{"oh-oh.smp", kErrorFileAccessDenied, "a pipe, which would wait for a writer"},
           Case{"plystre.smp", kErrorPathNotFound, "a link to itself"},
           Case{"sub/pistol.smp", kErrorFileNotFound, "a path"},
           Case{"../KNIRK.SMP", kErrorFileNotFound, "a way out of the folder"},
           Case{"", kErrorFileNotFound, "no name"},
           Case{".", kErrorFileNotFound, "the folder itself"},
       }) {
    // sub/pistol.smp does exist, so its error shows that the path itself is refused.
    const DosOpen opened = OpenDosFile(folder(), c.name);
    EXPECT_EQ(opened.file, nullptr) << c.what;
    EXPECT_EQ(opened.error, c.error) << c.what;
  }
}

TEST_F(DosFiles, AFileWithoutReadPermissionIsAccessDenied) {
  fs::permissions(dir.path() / "KNIRK.SMP", fs::perms::none);
  // Root can read a file with no permission bits, so the open would succeed and the expectations
  // below would fail.
  if (::access((dir.path() / "KNIRK.SMP").c_str(), R_OK) == 0)
    GTEST_SKIP() << "this user reads files whatever their permissions";
  const DosOpen opened = OpenDosFile(folder(), "knirk.smp");
  EXPECT_EQ(opened.file, nullptr);
  EXPECT_EQ(opened.error, kErrorFileAccessDenied);
}

TEST(OpenErrorText, SaysWhatEachNumberMeans) {
  EXPECT_EQ(OpenErrorText(kErrorFileNotFound), "file not found");
  EXPECT_EQ(OpenErrorText(kErrorPathNotFound), "path not found");
  EXPECT_EQ(OpenErrorText(kErrorTooManyOpenFiles), "too many open files");
  EXPECT_EQ(OpenErrorText(kErrorFileAccessDenied), "file access denied");
  EXPECT_EQ(OpenErrorText(kErrorDriveNotReady), "drive not ready");
  // EMFILE means the process has run out of file descriptors, and EIO is a device error.
  EXPECT_EQ(DosOpenError(EMFILE), kErrorTooManyOpenFiles);
  EXPECT_EQ(DosOpenError(EIO), kErrorDriveNotReady);
}

}  // namespace
}  // namespace gubbos::platform
