// SPDX-License-Identifier: MIT
#include "app/settings_store.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "app/photo_look_settings.h"
#include "app/settings_table.h"
#include "support/temp_folder.h"

namespace ornalume {
namespace {

// Tests TZTRegistryControl, a settings store that keeps values in a REGEDIT4-style text file under
// the user's config folder, together with the settings table behind it. The fixture points
// XDG_CONFIG_HOME at a temporary folder before the store is built and sets the base key, so every
// test uses config/Velt/Ornalume.reg there. Succeeded tells whether the last call found or wrote
// its value. The tests cover reads without a file, reading back without caching, type errors,
// damaged files and unwritable folders. They also cover sub-key paths, text-watermark and
// field-override values, and the table's names, defaults and clamps.
class SettingsStoreTest : public ::testing::Test {
 protected:
  SettingsStoreTest() : home_(temp_.Path("config")) { store_.SetBaseKey(std::string(kOrnalumeBaseKey)); }

  std::string File() const { return temp_.Path("config/Velt/Ornalume.reg"); }

  testing::TempFolder temp_;
  testing::ScopedConfigHome home_;
  TZTRegistryControl store_;  // made after XDG_CONFIG_HOME points into temp_
};

TEST_F(SettingsStoreTest, UsesTheConfigFolderAndCreatesNothingOnRead) {
  EXPECT_EQ(store_.SettingsFile(), File());
  EXPECT_TRUE(store_.Succeeded());
  // Every value of the table reads its default without a file.
  for (const SettingInfo& info : AllSettings()) {
    // Recent-list entries have no plain name; their first number is written with two digits, as
    // name01.
    std::string name = info.recent_count > 0 ? std::string(info.name) + "01" : std::string(info.name);
    switch (info.type) {
      case SettingType::Bool:
        EXPECT_EQ(store_.ReadBool("", name, info.default_number != 0), info.default_number != 0) << name;
        break;
      case SettingType::Integer:
        EXPECT_EQ(store_.ReadInteger("", name, info.default_number), info.default_number) << name;
        break;
      case SettingType::Text:
        EXPECT_EQ(store_.ReadString("", name, "dflt"), "dflt") << name;
        break;
    }
    // A read that finds no value leaves Succeeded false.
    EXPECT_FALSE(store_.Succeeded()) << name;
  }
  // Reads never create the folder.
  EXPECT_FALSE(std::filesystem::exists(temp_.Path("config/Velt")));

  store_.WriteInteger("", "JPEGQuality", 80);
  EXPECT_TRUE(store_.Succeeded());
  EXPECT_EQ(temp_.Read("config/Velt/Ornalume.reg"),
            "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Velt\\Ornalume]\n\"JPEGQuality\"=dword:00000050\n");
}

TEST_F(SettingsStoreTest, ReadsBackWhatWasWrittenWithoutCaching) {
  store_.WriteBool("", "OnPic", false);
  store_.WriteInteger("", "Logo", -1);
  store_.WriteString("", "AddFilePath", "");
  EXPECT_FALSE(store_.ReadBool("", "OnPic", true));
  EXPECT_EQ(store_.ReadInteger("", "Logo", 5), -1);
  EXPECT_EQ(store_.ReadString("", "AddFilePath", "dflt"), "");  // an existing empty text is a value
  EXPECT_TRUE(store_.Succeeded());

  // Another writer changes the file between two reads: the second read sees it.
  TZTRegistryControl other;
  other.SetBaseKey(std::string(kOrnalumeBaseKey));
  other.WriteInteger("", "Logo", 3);
  EXPECT_EQ(store_.ReadInteger("", "Logo", 5), 3);

  // Any non-zero DWORD reads as true.
  temp_.Write("config/Velt/Ornalume.reg",
              "REGEDIT4\n[HKEY_CURRENT_USER\\Software\\Velt\\Ornalume]\n\"OnPic\"=dword:00000005\n");
  EXPECT_TRUE(store_.ReadBool("", "OnPic", false));
}

TEST_F(SettingsStoreTest, WrongTypeIsAnErrorNamingTheValue) {
  // A text stored under an integer's name, and an integer under a text's name.
  store_.WriteString("", "NWidth", "wide");
  store_.WriteInteger("", "AddFilePath", 1);
  try {
    store_.ReadInteger("", "NWidth", 800);
    FAIL() << "no error";
  } catch (const SettingsTypeError& e) {
    EXPECT_STREQ(e.what(), "Invalid data type for 'NWidth'");
  }
  // A failed typed read also leaves Succeeded false.
  EXPECT_FALSE(store_.Succeeded());
  EXPECT_THROW(store_.ReadBool("", "NWidth", true), SettingsTypeError);
  EXPECT_THROW(store_.ReadString("", "AddFilePath", ""), SettingsTypeError);
}

TEST_F(SettingsStoreTest, DamagedFileKeepsReadableValuesAndIsKeptAside) {
  // NWidth holds 0x400, which reads as 1024; NHeight's dword is not hex, and the last line is
  // binary junk.
  temp_.Write("config/Velt/Ornalume.reg",
              "REGEDIT4\n[HKEY_CURRENT_USER\\Software\\Velt\\Ornalume]\n\"NWidth\"=dword:00000400\n"
              "\"NHeight\"=dword:zz\n\x01\x02\x03\n");
  EXPECT_EQ(store_.ReadInteger("", "NWidth", 800), 1024);
  // The unreadable value reads as its default.
  EXPECT_EQ(store_.ReadInteger("", "NHeight", 600), 600);
  // Writing rewrites the file with the readable values and sets the damaged copy aside.
  store_.WriteInteger("", "NHeight", 768);
  EXPECT_TRUE(store_.Succeeded());
  EXPECT_EQ(store_.ReadInteger("", "NWidth", 800), 1024);
  EXPECT_EQ(store_.ReadInteger("", "NHeight", 600), 768);
  int aside = 0;
  for (const auto& e : std::filesystem::directory_iterator(temp_.Path("config/Velt"))) {
    // Counts the copies set aside, whose names start with the settings file's name followed by
    // damaged-.
    aside += e.path().filename().string().starts_with("Ornalume.reg.damaged-");
  }
  // Exactly one copy, although the file was read twice before the write.
  EXPECT_EQ(aside, 1);
}

TEST_F(SettingsStoreTest, WriteThatCannotBeDoneIsSkippedSilently) {
  // A file in place of the Velt folder makes the write impossible.
  temp_.Write("config/Velt", "a file where the folder should be");
  store_.WriteInteger("", "NWidth", 1);
  EXPECT_FALSE(store_.Succeeded());
  // Nothing was stored, so the default comes back.
  EXPECT_EQ(store_.ReadInteger("", "NWidth", 800), 800);
}

TEST_F(SettingsStoreTest, SubKeysAreSeparateKeys) {
  store_.WriteInteger("Sub", "N", 1);
  EXPECT_EQ(store_.ReadInteger("", "N", 0), 0);
  // Sub-key names match across case and ignore surrounding backslashes.
  EXPECT_EQ(store_.ReadInteger("\\sub\\", "N", 0), 1);
}

struct KeyPathCase {
  const char* base;
  const char* sub;
  const char* expected;
};

class FullKeyPathTest : public ::testing::TestWithParam<KeyPathCase> {};

TEST_P(FullKeyPathTest, JoinsBaseAndSubKey) {
  TZTRegistryControl store("unused");
  store.SetBaseKey(GetParam().base);
  // Joined paths begin with one backslash, end with none and collapse doubled backslashes; an
  // empty base and sub, or only backslashes, give the empty string.
  EXPECT_EQ(store.FullKeyPath(GetParam().sub), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, FullKeyPathTest,
                         ::testing::Values(KeyPathCase{"\\Software\\Velt\\Ornalume", "",
                                                       "\\Software\\Velt\\Ornalume"},
                                           KeyPathCase{"\\Software\\Velt\\Ornalume\\", "\\\\Sub\\",
                                                       "\\Software\\Velt\\Ornalume\\Sub"},
                                           KeyPathCase{"", "", ""}, KeyPathCase{"\\\\", "\\", ""},
                                           KeyPathCase{"", "\\A\\B\\", "\\A\\B"},
                                           KeyPathCase{"Software", "Sub", "\\Software\\Sub"}));

TEST_F(SettingsStoreTest, TextWatermarkAndFieldTextsRoundTrip) {
  // Nothing stored: no text, and the defaults the window shows.
  PhotoLook look = ReadPhotoLook(store_);
  EXPECT_FALSE(look.Text.Active());
  EXPECT_EQ(look.Text, TextMark{});
  EXPECT_TRUE(look.Fields.empty());

  TextMark mark;
  mark.Template = "{Model} · {Lens}";
  mark.Position = kTextTiled;
  mark.SizePercent = 2.5;
  // The first colour component is the lowest byte, so {0x56, 0x34, 0x12} is stored as 0x123456.
  mark.Colour = {0x56, 0x34, 0x12};
  mark.Opacity = 35;
  mark.Bold = true;
  mark.Shadow = false;
  WriteTextMark(store_, mark);
  EXPECT_EQ(store_.ReadInteger("", "TextColour", 0), 0x123456);
  EXPECT_EQ(ReadTextMark(store_), mark);

  // An empty override (ISO) is kept as a value of its own.
  FieldOverrides fields{{"Lens", "Helios 44-2"}, {"Model", "Zenit-E = 1965"}, {"ISO", ""}};
  store_.WriteString("", "FieldOverrides", FieldOverrideLines(fields));
  EXPECT_EQ(ReadFieldOverrides(store_), fields);
  // Lines written by hand: any case, spaces, Windows line ends, and a line naming no field.
  EXPECT_EQ(ParseFieldOverrideLines("lensmodel = Jupiter-9\r\nShutter=1/8\n\nmake=KMZ"),
            (FieldOverrides{{"Lens", "Jupiter-9"}, {"Make", "KMZ"}}));

  // Values out of range count as the defaults.
  store_.WriteInteger("", "TextPos", 12);
  store_.WriteInteger("", "TextSize", 9999);
  store_.WriteInteger("", "TextOpacity", -3);
  const TextMark read = ReadTextMark(store_);
  // TextPos 12 lies beyond the table's 0 to 8 and reads as the default, kBottomRight.
  EXPECT_EQ(read.Position, kBottomRight);
  // 9999 becomes the table's default 30, which reads as SizePercent 3.0.
  EXPECT_EQ(read.SizePercent, 3.0);
  EXPECT_EQ(read.Opacity, 80);
}

TEST(SettingsTableTest, FindsNamesAndAppliesClamps) {
  // The table holds 41 entries.
  EXPECT_EQ(AllSettings().size(), 41u);
  EXPECT_EQ(FindSetting("AutoOrient")->default_number, 1);
  EXPECT_EQ(FindSetting("TruePreview")->type, SettingType::Bool);
  EXPECT_EQ(FindSetting("LogoScale")->default_number, 0);
  // Names are found regardless of case.
  ASSERT_TRUE(FindSetting("jpegquality"));
  EXPECT_EQ(FindSetting("JPEGQuality")->default_number, 95);
  // Numbered names run from 01 to 10 with two digits: FileSavePath01 and RecentName10 are found,
  // while 11, 1, 00 and the bare name are not.
  EXPECT_EQ(FindSetting("RecentName10")->type, SettingType::Text);
  EXPECT_TRUE(FindSetting("FileSavePath01"));
  EXPECT_FALSE(FindSetting("FileSavePath11"));
  EXPECT_FALSE(FindSetting("FileSavePath1"));
  EXPECT_FALSE(FindSetting("FileSavePath00"));
  EXPECT_FALSE(FindSetting("FileSavePath"));
  EXPECT_FALSE(FindSetting("Unknown"));
  // Some clamps replace an out-of-range value with the default rather than the nearest limit, so
  // ExtIndex 14 and -1 both give 1.
  EXPECT_EQ(ApplySimpleClamp(SettingClamp::ExtIndex, 14), 1);
  EXPECT_EQ(ApplySimpleClamp(SettingClamp::ExtIndex, -1), 1);
  EXPECT_EQ(ApplySimpleClamp(SettingClamp::ExtIndex, 13), 13);
  EXPECT_EQ(FindSetting("MaxSizeKB")->default_number, 1024);
  EXPECT_EQ(FindSetting("webplossless")->type, SettingType::Bool);
  // Quality, PngLevel, AvifSpeed and SizeLimit clamp to their nearest limit instead.
  EXPECT_EQ(ApplySimpleClamp(SettingClamp::Quality, 0), 1);
  EXPECT_EQ(ApplySimpleClamp(SettingClamp::Quality, 101), 100);
  EXPECT_EQ(ApplySimpleClamp(SettingClamp::PngLevel, 10), 9);
  EXPECT_EQ(ApplySimpleClamp(SettingClamp::AvifSpeed, -1), 0);
  EXPECT_EQ(ApplySimpleClamp(SettingClamp::SizeLimit, 0), 1);
  // LogoPosition 8 falls back to -1, LogoScale above 100 or below 0 to 0, TextPosition 9 to 7,
  // TextSize 4 to 30, Percent 101 to 80, and Colour -1 to 0xFFFFFF.
  EXPECT_EQ(ApplySimpleClamp(SettingClamp::LogoPosition, 8), -1);
  EXPECT_EQ(ApplySimpleClamp(SettingClamp::LogoScale, 100), 100);
  EXPECT_EQ(ApplySimpleClamp(SettingClamp::LogoScale, 101), 0);
  EXPECT_EQ(ApplySimpleClamp(SettingClamp::LogoScale, -5), 0);
  EXPECT_EQ(ApplySimpleClamp(SettingClamp::TextPosition, 8), 8);
  EXPECT_EQ(ApplySimpleClamp(SettingClamp::TextPosition, 9), 7);
  EXPECT_EQ(ApplySimpleClamp(SettingClamp::TextSize, 4), 30);
  EXPECT_EQ(ApplySimpleClamp(SettingClamp::TextSize, 500), 500);
  EXPECT_EQ(ApplySimpleClamp(SettingClamp::Percent, 101), 80);
  EXPECT_EQ(ApplySimpleClamp(SettingClamp::Colour, -1), 0xFFFFFF);
  // For a height of 1000, the pane is kept between 74 and 700.
  EXPECT_EQ(ClampPaneHeight(10, 1000), 74);
  EXPECT_EQ(ClampPaneHeight(900, 1000), 700);
  EXPECT_EQ(ClampPaneHeight(200, 1000), 200);
}

}  // namespace
}  // namespace ornalume
