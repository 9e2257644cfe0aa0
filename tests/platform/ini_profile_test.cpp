// SPDX-License-Identifier: MIT
#include "platform/ini_profile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "support/temp_folder.h"

namespace ornalume {
namespace {

// Tests IniProfile, which reads and edits INI text in the dialect the test names after the private
// profile functions. ParseIniInteger reads numbers, and Find and the typed Read calls look up
// values. Set and Bytes edit one line while every other byte stays as it was. WriteIniString
// applies the same edit to a file on disk. Each table pairs an input with the result it must give,
// and the PrintTo overloads label failing cases.
struct IntegerCase {
  const char* text;
  int32_t expected;  // with the fallback -7
};

void PrintTo(const IntegerCase& c, std::ostream* os) {
  *os << '"' << c.text << '"';
}

class ParseIniIntegerTest : public ::testing::TestWithParam<IntegerCase> {};

TEST_P(ParseIniIntegerTest, ReadsTheDialectsIntegerSyntax) {
  EXPECT_EQ(ParseIniInteger(GetParam().text, -7), GetParam().expected);
}

// An optional sign and leading blanks are allowed before decimal digits or hex after 0x, $ or a
// bare x. Trailing text, even one blank, makes the value malformed. The range is 32-bit signed:
// 2147483648 and 0x80000000 fall back to -7, while -2147483648 and -0x80000000 give INT32_MIN.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParseIniIntegerTest,
    ::testing::Values(IntegerCase{"0", 0}, IntegerCase{"42", 42}, IntegerCase{"  42", 42},
                      IntegerCase{"+42", 42}, IntegerCase{"-42", -42}, IntegerCase{"0x1", 1},
                      IntegerCase{"0X1f", 31}, IntegerCase{"$FF", 255}, IntegerCase{"x10", 16},
                      IntegerCase{"X10", 16}, IntegerCase{"-$10", -16}, IntegerCase{"2147483647", 2147483647},
                      IntegerCase{"-2147483648", INT32_MIN}, IntegerCase{"2147483648", -7},
                      IntegerCase{"0x80000000", -7}, IntegerCase{"-0x80000000", INT32_MIN},
                      IntegerCase{"99999999999999999999", -7}, IntegerCase{"", -7}, IntegerCase{"-", -7},
                      IntegerCase{"0x", -7}, IntegerCase{"$", -7}, IntegerCase{"12px", -7},
                      IntegerCase{"abc", -7}, IntegerCase{"true", -7}, IntegerCase{"1 2", -7},
                      IntegerCase{"42 ", -7}, IntegerCase{"0xG", -7}, IntegerCase{"--1", -7}));

// One fixture that exercises the dialect's lookup rules together.
constexpr std::string_view kDialect =
    "; comment line\r\n"
    "orphan=before any section\r\n"
    "[Info]\r\n"
    "  Direction = 1 \r\n"
    "direction=2\r\n"
    "type = 'transparent'\r\n"
    "quoted=\"a b\"\r\n"
    "mismatched=\"a'\r\n"
    "empty=\r\n"
    "blankquotes=\"\"\r\n"
    "noequals\r\n"
    "[ skin ]\n"
    "FILE=frame.png\n"
    "[Info]\n"
    "later=from the second Info section\n";

struct LookupCase {
  const char* section;
  const char* key;
  const char* expected;  // nullptr: missing
};

class IniLookupTest : public ::testing::TestWithParam<LookupCase> {};

TEST_P(IniLookupTest, FindsValuesAsThePrivateProfileFunctionsDo) {
  // Each case parses a fresh profile from kDialect, so no case sees another's state.
  IniProfile ini{std::string(kDialect)};
  std::optional<std::string> value = ini.Find(GetParam().section, GetParam().key);
  if (GetParam().expected == nullptr) {
    // gtest evaluates the streamed message only when the check fails, which is exactly when value
    // holds something, so the dereference is reached only then.
    EXPECT_FALSE(value.has_value()) << *value;
  } else {
    // ASSERT ends the case here when the value is missing, before the dereference below.
    ASSERT_TRUE(value.has_value());
    EXPECT_EQ(*value, GetParam().expected);
  }
}

// The repeated direction=2 in the same section loses to the first entry. The Make section does not
// exist at all.
INSTANTIATE_TEST_SUITE_P(
    Cases, IniLookupTest,
    ::testing::Values(LookupCase{"Info", "direction", "1"},        // first occurrence, blanks trimmed
                      LookupCase{"INFO", "DIRECTION", "1"},        // names ignore case
                      LookupCase{"Info", "type", "transparent"},   // single quotes stripped
                      LookupCase{"Info", "quoted", "a b"},         // double quotes stripped
                      LookupCase{"Info", "mismatched", "\"a'"},    // only a matching pair is stripped
                      LookupCase{"Info", "empty", nullptr},        // empty counts as missing
                      LookupCase{"Info", "blankquotes", nullptr},  // so do empty quotes
                      LookupCase{"Info", "noequals", nullptr},     // a line without '=' is no entry
                      LookupCase{"Info", "orphan", nullptr},       // keys before any section belong nowhere
                      LookupCase{"Skin", "file", "frame.png"},     // section name trimmed, LF endings
                      LookupCase{"Info", "later", nullptr},        // only the first section of a name counts
                      LookupCase{"Make", "file", nullptr}));

TEST(IniProfileTest, SeesAtMost2047CharactersOfAValue) {
  // The 3000-character value must be cut to kIniValueLimit characters, 2047 by the test's name.
  IniProfile ini("[S]\nk=" + std::string(3000, 'v') + "\n");
  EXPECT_EQ(ini.ReadString("S", "k", "").size(), kIniValueLimit);
}

TEST(IniProfileTest, TypedReadsFallBackOnMissingAndMalformedValues) {
  // n has trailing text and so is malformed, m is hex, b is a nonzero integer and w is a word.
  IniProfile ini("[S]\nn=12px\nm=0x1\nb=2\nw=true\n");
  EXPECT_EQ(ini.ReadInteger("S", "n", 5), 5);
  EXPECT_EQ(ini.ReadInteger("S", "m", 5), 1);
  EXPECT_EQ(ini.ReadInteger("S", "none", 5), 5);
  // A nonzero integer reads as true. For text such as "true", ReadBool returns whatever fallback
  // is passed, as the two reads of w show.
  EXPECT_TRUE(ini.ReadBool("S", "b", false));
  EXPECT_FALSE(ini.ReadBool("S", "w", false));
  EXPECT_TRUE(ini.ReadBool("S", "w", true));
  // A missing section gives the fallback string.
  EXPECT_EQ(ini.ReadString("T", "n", "dflt"), "dflt");
}

// name labels the case in gtest output through PrintTo; before is the starting text and after the
// exact bytes expected.
struct SetCase {
  const char* name;
  const char* before;
  const char* after;  // after Set("Velt Info", "Love", "1")
};

void PrintTo(const SetCase& c, std::ostream* os) {
  *os << c.name;
}

class IniSetTest : public ::testing::TestWithParam<SetCase> {};

TEST_P(IniSetTest, ChangesOnlyTheKeysLine) {
  IniProfile ini{std::string(GetParam().before)};
  // Every case sets the same key, so the cases differ only in their starting text.
  ini.Set("Velt Info", "Love", "1");
  EXPECT_EQ(ini.Bytes(), GetParam().after);
}

// An empty file gets the section and key with CRLF. An existing key is rewritten under its first
// spelling, LOVE, without its blanks, and later copies or other sections are left alone. A new key
// goes after the section's last entry, ahead of blank lines. The added break follows the file's
// own style, LF or CRLF, and is CRLF when there is none to follow. A trailing bare CR is not taken
// as a break, so CRLF is appended after it.
INSTANTIATE_TEST_SUITE_P(
    Cases, IniSetTest,
    ::testing::Values(SetCase{"EmptyFile", "", "[Velt Info]\r\nLove=1\r\n"},
                      SetCase{"ReplacesFirstOccurrenceKeepingItsSpelling",
                              "[velt info]\nDispName=x\n LOVE = 0 \nLove=0\n[Other]\nLove=0\n",
                              "[velt info]\nDispName=x\nLOVE=1\nLove=0\n[Other]\nLove=0\n"},
                      SetCase{"AddsAtEndOfSectionBeforeBlankLines",
                              "[Velt Info]\r\nDispName=x\r\n\r\n[Other]\r\na=b\r\n",
                              "[Velt Info]\r\nDispName=x\r\nLove=1\r\n\r\n[Other]\r\na=b\r\n"},
                      SetCase{"AddsSectionAtEndOfFileWithoutFinalBreak", "[Other]\na=b",
                              "[Other]\na=b\n[Velt Info]\nLove=1\n"},
                      SetCase{"SectionIsLastLineWithoutBreak", "[Velt Info]", "[Velt Info]\r\nLove=1\r\n"},
                      SetCase{"LastLineEndsInBareCarriageReturn", "[Velt Info]\r\nDispName=x\r",
                              "[Velt Info]\r\nDispName=x\r\r\nLove=1\r\n"},
                      SetCase{"KeepsOtherBytesExactly",
                              "junk \xff\xfe line\n[Velt Info]\n;c\nDispName=\xbd\xf0\n",
                              "junk \xff\xfe line\n[Velt Info]\n;c\nDispName=\xbd\xf0\nLove=1\n"}));

TEST(IniProfileTest, ValueWithLineBreakStaysOnOneLine) {
  IniProfile ini;
  // The line break in the value is written as a blank, so the text after it never becomes an entry
  // of its own.
  ini.Set("S", "k", "a\nb=c");
  EXPECT_EQ(ini.ReadString("S", "k", ""), "a b=c");
  EXPECT_EQ(ini.Find("S", "b"), std::nullopt);
}

// WriteIniString returns IniWriteError::None on success. It rewrites an existing file with the key
// added and creates a missing file with CRLF breaks. A missing folder gives CannotWrite.
TEST(WriteIniStringTest, CreatesUpdatesAndReportsFailure) {
  testing::TempFolder temp;
  const std::string path = temp.Write("side.KFX", "[Velt Info]\r\nDispName=Gold\r\n");
  ASSERT_EQ(WriteIniString(path, "Velt Info", "Love", "1"), IniWriteError::None);
  EXPECT_EQ(temp.Read("side.KFX"), "[Velt Info]\r\nDispName=Gold\r\nLove=1\r\n");

  ASSERT_EQ(WriteIniString(temp.Path("new.KFX"), "Velt Info", "DispName", "N"), IniWriteError::None);
  EXPECT_EQ(temp.Read("new.KFX"), "[Velt Info]\r\nDispName=N\r\n");

  EXPECT_EQ(WriteIniString(temp.Path("missing/x.KFX"), "S", "k", "v"), IniWriteError::CannotWrite);
  if (geteuid() != 0) {  // root writes anywhere
    // With the folder at 0500, the write must fail and the file must keep the content from the
    // first write.
    ASSERT_EQ(chmod(temp.Folder().c_str(), 0500), 0);
    EXPECT_EQ(WriteIniString(path, "Velt Info", "Love", "0"), IniWriteError::CannotWrite);
    // Write permission is restored so the folder and its file can be removed afterwards.
    chmod(temp.Folder().c_str(), 0700);
    EXPECT_EQ(temp.Read("side.KFX"), "[Velt Info]\r\nDispName=Gold\r\nLove=1\r\n");
  }
}

}  // namespace
}  // namespace ornalume
