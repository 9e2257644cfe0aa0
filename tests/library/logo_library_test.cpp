// SPDX-License-Identifier: MIT
#include "library/logo_library.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/collation.h"
#include "support/temp_folder.h"

namespace ornalume {
namespace {

// Tests the logo list and how stored logo choices are resolved against it. ListLogos scans a
// folder for .png files in any case, skipping other files and folders. It puts a "无" entry with an
// empty file first and orders the rest through Collation. ResolveLogoDefaults maps the list length
// and the stored index and position to a LogoChoice.
TEST(LogoLibraryTest, ListsNoneThenLogosSortedIgnoringCaseWithRealPaths) {
  testing::TempFolder temp;
  // note.txt and the folder dir.png must not be listed, so the four PNG files plus the leading
  // entry give five.
  for (const char* name : {"b.png", "A.PNG", "c.Png", "note.txt", "中.png"})
    temp.Write(name, "x");
  std::filesystem::create_directory(temp.Path("dir.png"));
  Collation collation;
  std::vector<LogoEntry> logos = ListLogos(temp.Folder(), collation);
  ASSERT_EQ(logos.size(), 5u);
  // The "无" entry comes first, then 中 ahead of the Latin names under this collation, then A, b and
  // c regardless of case.
  const char* names[] = {"无", "中", "A", "b", "c"};
  for (size_t i = 0; i < logos.size(); ++i)
    EXPECT_EQ(logos[i].name, names[i]);
  EXPECT_EQ(logos[0].file, "");
  // file is the folder joined with the name as spelled on disk, so the mixed-case c.Png is kept.
  EXPECT_EQ(logos[4].file, temp.Folder() + "c.Png");

  // A missing folder is not an error: the list still holds the "无" entry alone.
  std::vector<LogoEntry> none = ListLogos(temp.Path("missing/"), collation);
  ASSERT_EQ(none.size(), 1u);
  EXPECT_EQ(none[0].name, "无");
}

// entries counts the list including the "无" entry; logo and pos are the stored values, and the
// expected pair is what must come back.
struct DefaultsCase {
  int entries;
  int32_t logo, pos;
  int32_t expected_logo, expected_pos;
};

class ResolveLogoDefaultsTest : public ::testing::TestWithParam<DefaultsCase> {};

TEST_P(ResolveLogoDefaultsTest, ResolvesStoredValuesAgainstTheList) {
  const DefaultsCase& c = GetParam();
  // The last argument is false, and the test requires LogoInPic to come back false as well.
  const LogoChoice d = ResolveLogoDefaults(c.entries, c.logo, c.pos, false);
  EXPECT_EQ(d.LogoIndex, c.expected_logo);
  EXPECT_EQ(d.LogoPos, c.expected_pos);
  EXPECT_FALSE(d.LogoInPic);
}

// With three entries, a stored logo of -1 picks index 1, the first real logo, and with only "无" it
// picks 0. An index past the end clamps to the last entry, so 9 of 3 gives 2. Logo -2 with
// position 8 gives no selection at all. Logo 0 with position -1 keeps both values.
INSTANTIATE_TEST_SUITE_P(Cases, ResolveLogoDefaultsTest,
                         ::testing::Values(DefaultsCase{3, -1, 7, 1, 7},    // first run with logos
                                           DefaultsCase{1, -1, 7, 0, 7},    // first run without logos
                                           DefaultsCase{3, 2, 0, 2, 0},     // stored values in range
                                           DefaultsCase{3, 9, 7, 2, 7},     // past the end: last entry
                                           DefaultsCase{1, 5, 7, 0, 7},     // past the end of "无" alone
                                           DefaultsCase{3, -2, 8, -1, -1},  // out of range: no selection
                                           DefaultsCase{3, 0, -1, 0, -1}));

}  // namespace
}  // namespace ornalume
