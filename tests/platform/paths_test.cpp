// SPDX-License-Identifier: MIT
#include "platform/paths.h"

#include <gtest/gtest.h>

namespace ornalume {
namespace {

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

INSTANTIATE_TEST_SUITE_P(Cases, NormalizeFolderPathTest,
                         ::testing::Values(TextCase{"", ""}, TextCase{"   ", ""}, TextCase{" \t\n", ""},
                                           TextCase{"  /photos  ", "/photos/"},
                                           TextCase{"/photos/", "/photos/"}, TextCase{"/", "/"},
                                           TextCase{"\x01/a b\x1f", "/a b/"}));

class StripExtensionTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(StripExtensionTest, RemovesLastExtensionOfTheName) {
  EXPECT_EQ(StripExtension(GetParam().input), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, StripExtensionTest,
                         ::testing::Values(TextCase{"", ""}, TextCase{"Wood 01.INI", "Wood 01"},
                                           TextCase{"a.b.INI", "a.b"}, TextCase{".INI", ""},
                                           TextCase{"name.", "name"}, TextCase{"  Gold.png ", "Gold"},
                                           TextCase{"scan", "scan"}, TextCase{"dir.d/scan", "dir.d/scan"},
                                           TextCase{"dir.d/scan.jpg", "dir.d/scan"}));

TEST(Folders, ExecutableAndTempFoldersEndInSeparator) {
  EXPECT_EQ(ExecutableFolder().back(), kFolderSeparator);
  EXPECT_EQ(TempFolder().back(), kFolderSeparator);
}

}  // namespace
}  // namespace ornalume
