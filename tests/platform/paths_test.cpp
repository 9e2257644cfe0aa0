// SPDX-License-Identifier: MIT
#include "platform/paths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

namespace ornalume {
namespace {

// Tests the path helpers. NormalizeFolderPath trims blanks and control characters and ends a
// non-empty folder in one separator. StripExtension drops the last extension of the final name.
// The executable and temp folders end in kFolderSeparator. FileIdentity gives one key for every
// spelling of a file.
struct TextCase {
  const char* input;
  const char* expected;
};

void PrintTo(const TextCase& c, std::ostream* os) {
  *os << '"' << c.input << '"';
}

class NormalizeFolderPathTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(NormalizeFolderPathTest, TrimsAndEndsInOneSeparator) {
  EXPECT_EQ(NormalizeFolderPath(GetParam().input), GetParam().expected);
}

// Control characters are trimmed like blanks, as \x01 and \x1f show. Empty or all-blank input
// stays empty rather than becoming a lone separator, and "/" stays as it is.
INSTANTIATE_TEST_SUITE_P(Cases, NormalizeFolderPathTest,
                         ::testing::Values(TextCase{"", ""}, TextCase{"   ", ""}, TextCase{" \t\n", ""},
                                           TextCase{"  /photos  ", "/photos/"},
                                           TextCase{"/photos/", "/photos/"}, TextCase{"/", "/"},
                                           TextCase{"\x01/a b\x1f", "/a b/"}));

class StripExtensionTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(StripExtensionTest, RemovesLastExtensionOfTheName) {
  EXPECT_EQ(StripExtension(GetParam().input), GetParam().expected);
}

// Only the last dot of the final component counts: "a.b.INI" keeps "a.b" and a dot in the folder
// dir.d is ignored. A name that is all extension, ".INI", becomes empty, and surrounding blanks
// are trimmed first.
INSTANTIATE_TEST_SUITE_P(Cases, StripExtensionTest,
                         ::testing::Values(TextCase{"", ""}, TextCase{"Wood 01.INI", "Wood 01"},
                                           TextCase{"a.b.INI", "a.b"}, TextCase{".INI", ""},
                                           TextCase{"name.", "name"}, TextCase{"  Gold.png ", "Gold"},
                                           TextCase{"scan", "scan"}, TextCase{"dir.d/scan", "dir.d/scan"},
                                           TextCase{"dir.d/scan.jpg", "dir.d/scan"}));

// back() needs a non-empty string, so both folders must also be non-empty.
TEST(Folders, ExecutableAndTempFoldersEndInSeparator) {
  EXPECT_EQ(ExecutableFolder().back(), kFolderSeparator);
  EXPECT_EQ(TempFolder().back(), kFolderSeparator);
}

TEST(FileIdentity, EverySpellingOfOneFileIsOneFile) {
  namespace fs = std::filesystem;
  // The process id keeps concurrent runs from sharing a folder.
  const fs::path dir = fs::path(TempFolder()) / ("ornalume_identity_" + std::to_string(::getpid()));
  fs::create_directories(dir / "sub");
  std::ofstream(dir / "a.jpg") << "a";
  std::ofstream(dir / "b.jpg") << "b";
  fs::create_hard_link(dir / "a.jpg", dir / "hard.jpg");
  fs::create_symlink(dir / "a.jpg", dir / "soft.jpg");
  const std::string a = FileIdentity((dir / "a.jpg").string());
  // A hard link, a symlink and a path through sub/.. must all give the identity of a.jpg.
  for (const fs::path& same : {dir / "hard.jpg", dir / "soft.jpg", dir / "sub" / ".." / "a.jpg"}) {
    EXPECT_EQ(FileIdentity(same.string()), a) << same;
  }
  EXPECT_NE(FileIdentity((dir / "b.jpg").string()), a);
  // A path that does not exist yet is known by its resolved spelling.
  EXPECT_EQ(FileIdentity((dir / "sub" / ".." / "new.jpg").string()),
            FileIdentity((dir / "new.jpg").string()));
  // Two missing paths with different names must still differ.
  EXPECT_NE(FileIdentity((dir / "new.jpg").string()), FileIdentity((dir / "other.jpg").string()));
  // The folder was made by hand under TempFolder(), so it is removed by hand.
  fs::remove_all(dir);
}

}  // namespace
}  // namespace ornalume
