// SPDX-License-Identifier: MIT
#include "app/preset_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "app/photo_look_settings.h"
#include "app/settings_store.h"
#include "platform/collation.h"
#include "support/temp_folder.h"

namespace ornalume {
namespace {

// Tests preset files. CapturePreset reads export and look values from a settings store into a
// Preset; PresetText and ParsePresetText turn it into a [Preset] section and back. ApplyPreset
// writes it into another store and reports what does not fit. The logo list supplies the names by
// which a store's logo index becomes a LogoFile. Further tests check parse errors by line, which
// preset names are refused, and that saving, listing and deleting stay within the library's preset
// folder.
const std::vector<std::string> kLogos = {"Badge", "Wordmark"};

// Every value a preset holds, set in one store, captured, written, read and applied to another
// store: the second store then reads as the first did.
TEST(PresetFileTest, StoreValuesRoundTripThroughTheText) {
  testing::TempFolder temp;
  const std::string outFolder = temp.Folder() + "输出/";
  std::filesystem::create_directories(outFolder);
  TZTRegistryControl from(temp.Path("from.reg"));
  from.WriteInteger("", "Logo", 2);
  from.WriteInteger("", "LogoPos", 3);
  from.WriteBool("", "OnPic", false);
  from.WriteBool("", "AutoOrient", false);
  from.WriteInteger("", "LogoScale", 20);
  // Leading, trailing and tab blanks in the template must survive the round trip.
  from.WriteString("", "TextTemplate", "  {Model}\t{FNumber} ");
  from.WriteInteger("", "TextPos", 8);
  from.WriteInteger("", "TextColour", 0x123456);
  // Two lines with a non-ASCII value and a backslash exercise the escaping of multi-line text.
  from.WriteString("", "FieldOverrides", "Model=相机\nLens=a\\b");
  from.WriteInteger("", "ExtIndex", 7);
  from.WriteInteger("", "WebPQuality", 61);
  from.WriteInteger("", "NWidth", 1234);
  // The folder exists, because ApplyPreset reports and skips a save folder that does not, as the
  // next test shows.
  from.WriteString("", "FileSavePath01", outFolder);
  from.WriteInteger("", "JPEGQuality", 500);  // shown by the dialog as 100
  from.WriteInteger("", "AspectType", 9);     // shown as its default
  from.WriteBool("", "KeepWideGamut", true);
  from.WriteInteger("", "MetadataMode", 1);

  const Preset captured = CapturePreset(from, kLogos);
  const PresetParse parsed = ParsePresetText(PresetText(captured));
  ASSERT_TRUE(parsed.preset) << parsed.error;
  EXPECT_EQ(*parsed.preset, captured);
  // Capture applies the dialog's clamps: 500 is held in the preset as 100, and the out-of-range
  // AspectType as 0.
  EXPECT_EQ(std::get<int32_t>(*captured.Find("JPEGQuality")), 100);
  EXPECT_EQ(std::get<int32_t>(*captured.Find("AspectType")), 0);
  // Logo index 2 is captured as the second name in kLogos with .png appended.
  EXPECT_EQ(std::get<std::string>(*captured.Find("LogoFile")), "Wordmark.png");

  TZTRegistryControl to(temp.Path("to.reg"));
  // An empty list means nothing was skipped.
  EXPECT_TRUE(ApplyPreset(*parsed.preset, to, kLogos).empty());
  EXPECT_EQ(ReadPhotoLook(to), ReadPhotoLook(from));
  // Applying maps LogoFile back to index 2, and the preset's save folder to FileSavePath01.
  EXPECT_EQ(to.ReadInteger("", "Logo", -1), 2);
  EXPECT_EQ(to.ReadInteger("", "LogoPos", -1), 3);
  EXPECT_FALSE(to.ReadBool("", "OnPic", true));
  EXPECT_EQ(to.ReadInteger("", "ExtIndex", 0), 7);
  EXPECT_EQ(to.ReadInteger("", "WebPQuality", 0), 61);
  EXPECT_EQ(to.ReadInteger("", "NWidth", 0), 1234);
  EXPECT_EQ(to.ReadString("", "FileSavePath01", ""), outFolder);
  EXPECT_TRUE(to.ReadBool("", "KeepWideGamut", false));
  EXPECT_EQ(to.ReadInteger("", "MetadataMode", 0), 1);
  // Capturing the second store gives the same preset, so capture and apply undo each other for
  // these values.
  EXPECT_EQ(CapturePreset(to, kLogos), captured);
}

// A preset from another machine: its logo list and folders differ. What does not fit here is told
// and leaves the store's value alone; the rest is applied.
TEST(PresetFileTest, ForeignLogoAndFolderAreToldAndSkipped) {
  testing::TempFolder temp;
  const PresetParse parsed =
      ParsePresetText("[Preset]\nLogoFile=Other.png\nFileSavePath=/no/such/folder/\nLogoScale=10\n");
  ASSERT_TRUE(parsed.preset) << parsed.error;
  TZTRegistryControl store(temp.Path("s.reg"));
  store.WriteInteger("", "Logo", 1);
  store.WriteString("", "FileSavePath01", "/kept/");
  // Other.png is not in kLogos and the folder does not exist, giving one problem each.
  const std::vector<std::string> problems = ApplyPreset(*parsed.preset, store, kLogos);
  EXPECT_EQ(problems.size(), 2u);
  // Both skipped values keep what the store had, while LogoScale from the same preset is still
  // written.
  EXPECT_EQ(store.ReadInteger("", "Logo", -1), 1);
  EXPECT_EQ(store.ReadString("", "FileSavePath01", ""), "/kept/");
  EXPECT_EQ(store.ReadInteger("", "LogoScale", 0), 10);
}

TEST(PresetFileTest, BadLinesAreNamedByNumber) {
  struct Case {
    const char* text;
    const char* fault;
  };
  // ExtIndex allows 0 to 13 and TextSize 5 to 500. NWidth rejects 0 and a value past 32 bits.
  // LogoFile needs the .png extension and no folder part. A repeated key is reported at its second
  // line.
  const Case cases[] = {
      {"", "第 1 行: 不是预设文件"},
      {"[Other]\nExtIndex=1\n", "第 2 行: 不是预设文件"},
      {"[Preset]\nVersion=2\n", "第 2 行: 预设的格式版本 2"},
      {"[Preset]\nExtIndex=14\n", "第 2 行: \"ExtIndex\" 应为 0 到 13 的整数"},
      {"[Preset]\n; c\nTextSize=4\n", "第 3 行: \"TextSize\" 应为 5 到 500"},
      {"[Preset]\nAutoOrient=yes\n", "第 2 行: \"AutoOrient\" 应为 0 或 1"},
      {"[Preset]\nLogoFile=Badge\n", "第 2 行: \"LogoFile\" 应为"},
      {"[Preset]\nLogoFile=../x.png\n", "第 2 行: \"LogoFile\" 应为"},
      {"[Preset]\nNWidth=0\n", "第 2 行: \"NWidth\""},
      {"[Preset]\nNWidth=99999999999\n", "第 2 行: \"NWidth\""},
      {"[Preset]\nextindex=1\nExtIndex=2\n", "第 3 行: 键 \"ExtIndex\" 出现了两次"},
      {"[Preset]\nTextTemplate=a\\\n", "第 2 行: \"TextTemplate\" 的值里有无效的"},
      {"[Preset]\n[Preset]\n", "第 2 行: 节 \"Preset\" 出现了两次"},
      {"[Preset]\nnonsense\n", "第 2 行: 不是 \"键=值\""},
      {"[Preset\n", "第 1 行: 节的名称"},
      {"[Preset]\nTextTemplate=\xC0\xAF\n", "第 2 行: 不是 UTF-8"},
  };
  for (const Case& c : cases) {
    const PresetParse parsed = ParsePresetText(c.text);
    EXPECT_FALSE(parsed.preset) << c.text;
    // Only the start of each message is compared.
    EXPECT_EQ(parsed.error.rfind(c.fault, 0), 0u) << c.text << " gave " << parsed.error;
  }
  // Unknown keys and sections are passed over; keys match regardless of case; numbers may stand
  // between blanks, texts keep theirs.
  const PresetParse read = ParsePresetText(
      "\xEF\xBB\xBF[other]\nExtIndex=99\n[ preset ]\r\nextindex = 4 \r\nFuture=1\nTextTemplate= a \n");
  ASSERT_TRUE(read.preset) << read.error;
  // Only the two known keys in [Preset] are kept; Future is dropped.
  EXPECT_EQ(read.preset->values.size(), 2u);
  EXPECT_EQ(std::get<int32_t>(*read.preset->Find("ExtIndex")), 4);
  // A text value keeps the blanks around it, while the number above was trimmed.
  EXPECT_EQ(std::get<std::string>(*read.preset->Find("TextTemplate")), " a ");
}

TEST(PresetFileTest, NamesThatCouldLeaveTheFolderAreRefused) {
  // Refused names: empty, dot names, separators, a leading dot, control characters, device names
  // with or without an extension, a colon or question mark, a trailing dot or blank, and bytes
  // that are not UTF-8.
  for (const char* bad : {"", "..", ".", "a/b", "a\\b", "../x", "x..y", ".hidden", "tab\there", "a\x7F",
                          "CON", "nul.txt", "com1", "LPT9", "a:b", "a?", "trailing.", "trailing ", "\xFF"}) {
    EXPECT_NE(PresetNameFault(bad), "") << bad;
    // A refused name yields no path at all.
    EXPECT_EQ(PresetPath("/lib/", bad), "") << bad;
  }
  // Device names are matched whole, so con-test and COM10 pass.
  for (const char* good : {"婚礼", "Web 1080", "con-test", "COM10", "a.b"})
    EXPECT_EQ(PresetNameFault(good), "") << good;
  // 201 characters are already too long.
  EXPECT_EQ(PresetNameFault(std::string(201, 'a')), "预设名称太长");
}

TEST(PresetFileTest, SaveListDeleteStayInsideThePresetFolder) {
  testing::TempFolder temp;
  const std::string library = temp.Folder();
  Preset preset;
  preset.values.push_back({"ExtIndex", 4});
  EXPECT_EQ(SavePreset(library, "婚礼", preset), "");
  EXPECT_EQ(SavePreset(library, "Alpha", preset), "");
  // A name with a folder part is refused, and nothing lands at escape.ini in the library folder.
  EXPECT_NE(SavePreset(library, "../escape", preset), "");
  EXPECT_FALSE(std::filesystem::exists(temp.Path("escape.ini")));
  // A link planted under a preset's name is not written through.
  const std::string outside = temp.Write("outside.txt", "keep");
  // Linked.ini is a symbolic link to a file outside the preset folder.
  ASSERT_EQ(symlink(outside.c_str(), (PresetFolderOf(library) + "Linked.ini").c_str()), 0);
  // Saving under that name fails instead of writing through the link, so the outside file keeps
  // its text.
  EXPECT_NE(SavePreset(library, "Linked", preset), "");
  EXPECT_EQ(temp.Read("outside.txt"), "keep");

  const Collation collation;
  std::vector<std::string> listed = ListPresets(library, collation);
  // Sorted so this check does not depend on the collation's order.
  std::sort(listed.begin(), listed.end());
  // The link is still listed under its name.
  EXPECT_EQ(listed, (std::vector<std::string>{"Alpha", "Linked", "婚礼"}));
  const PresetParse read = ReadPresetFile(PresetPath(library, "婚礼"));
  ASSERT_TRUE(read.preset) << read.error;
  EXPECT_EQ(*read.preset, preset);
  EXPECT_EQ(DeletePreset(library, "婚礼"), "");
  // Deleting a name that is already gone is an error.
  EXPECT_NE(DeletePreset(library, "婚礼"), "");
  // Unsorted, the collation also puts Alpha before Linked.
  EXPECT_EQ(ListPresets(library, collation), (std::vector<std::string>{"Alpha", "Linked"}));
}

}  // namespace
}  // namespace ornalume
