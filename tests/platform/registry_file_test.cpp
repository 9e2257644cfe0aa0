// SPDX-License-Identifier: MIT
#include "platform/registry_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "support/temp_folder.h"
#include "support/unprivileged.h"

namespace ornalume {
namespace {

using namespace std::string_literals;

// Tests RegistryDocument, a REGEDIT4-style text of HKEY_CURRENT_USER keys holding dword and string
// values, and RegistryFile, which keeps one such document on disk. Parse and Serialize round-trip
// values, and FindValue matches key and value names in any case and gives null when a value is
// absent. DamagedLines counts the lines Parse could not use. RegistryFile::Write returns an empty
// string on success and a message otherwise, keeps the other values, sets a damaged file aside
// before rewriting it, and leaves a file it cannot use as it was.
constexpr std::string_view kKey = "Software\\Velt\\Ornalume";

TEST(RegistryDocumentTest, RoundTripsTypesAndEscapes) {
  RegistryDocument doc;
  doc.SetValue(kKey, "Quality", uint32_t{95});
  // The text carries a backslash, quotes, a newline and non-ASCII characters, all of which must
  // survive escaping.
  doc.SetValue(kKey, "Path", std::string("C:\\照片\\\"q\"\nnext"));
  // An empty value name stands for the key's default value.
  doc.SetValue(kKey, "", std::string("default value"));
  // Leading and trailing backslashes of a key are dropped, as the later lookup under
  // Software\\Other shows.
  doc.SetValue("\\Software\\Other\\", "Big", uint32_t{0xFFFFFFFF});
  const std::string text = doc.Serialize();
  // A dword is written as eight lowercase hex digits: 95 becomes 0000005f.
  EXPECT_NE(text.find("[HKEY_CURRENT_USER\\Software\\Velt\\Ornalume]\n\"Quality\"=dword:0000005f\n"),
            std::string::npos)
      << text;

  RegistryDocument back = RegistryDocument::Parse(text);
  EXPECT_EQ(back.DamagedLines(), 0);
  ASSERT_NE(back.FindValue(kKey, "quality"), nullptr);  // names ignore case
  EXPECT_EQ(std::get<uint32_t>(back.FindValue(kKey, "quality")->data), 95u);
  EXPECT_EQ(std::get<std::string>(back.FindValue("\\software\\velt\\ornalume", "PATH")->data),
            "C:\\照片\\\"q\"\nnext");
  EXPECT_EQ(std::get<std::string>(back.FindValue(kKey, "")->data), "default value");
  EXPECT_EQ(std::get<uint32_t>(back.FindValue("Software\\Other", "Big")->data), 0xFFFFFFFFu);
}

TEST(RegistryDocumentTest, DamagedLinesAreSkippedAndReadableValuesSurvive) {
  // The s suffix builds a std::string that keeps the embedded NUL byte of the last line.
  const std::string text =
      "garbage header\n"
      "[HKEY_CURRENT_USER\\Software\\Velt\\Ornalume]\r\n"
      "\"Good\"=dword:00000010\r\n"
      "\"NoClose=dword:1\n"
      "\"BadHex\"=dword:xyz\n"
      "\"TooLong\"=dword:123456789\n"
      "\"Binary\"=hex:01,02\n"
      "\"BadEscape\"=\"a\\qb\"\n"
      "\"Trailing\"=\"a\" junk\n"
      "; a comment is fine\n"
      "\"Text\"=\"kept\"\n"
      "[HKEY_LOCAL_MACHINE\\Software]\n"
      "\"Foreign\"=dword:00000001\n"
      "[HKEY_CURRENT_USER\\Software\\Velt\\Ornalume\n"
      "\"AfterBadSection\"=dword:00000001\n"
      "\xff\xfe\x00 binary"s;
  RegistryDocument doc = RegistryDocument::Parse(text);
  // The twelve are the garbage line, the six malformed values, the foreign hive's header and
  // value, the unclosed section header, the value after it and the binary tail. The comment and
  // the well-formed lines are not counted.
  EXPECT_EQ(doc.DamagedLines(), 12);
  EXPECT_EQ(std::get<uint32_t>(doc.FindValue(kKey, "Good")->data), 16u);
  EXPECT_EQ(std::get<std::string>(doc.FindValue(kKey, "Text")->data), "kept");
  EXPECT_EQ(doc.FindValue(kKey, "BadHex"), nullptr);
  // A value under a broken section header is not filed under the key before it.
  EXPECT_EQ(doc.FindValue(kKey, "AfterBadSection"), nullptr);
}

TEST(RegistryFileTest, WriteCreatesFolderAndKeepsOtherValues) {
  testing::TempFolder temp;
  // The Velt folder does not exist yet; Write must create it.
  RegistryFile file(temp.Path("Velt/Ornalume.reg"));
  ASSERT_EQ(file.Write(kKey, "A", uint32_t{1}), "");
  ASSERT_EQ(file.Write(kKey, "B", std::string("two")), "");
  // Value names match in any case, so "a" overwrites A and the first spelling stays.
  ASSERT_EQ(file.Write(kKey, "a", uint32_t{3}), "");  // same value, other spelling
  // The whole file is the REGEDIT4 header, a blank line, then the key with its values in the order
  // they were first written.
  EXPECT_EQ(
      temp.Read("Velt/Ornalume.reg"),
      "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Velt\\Ornalume]\n\"A\"=dword:00000003\n\"B\"=\"two\"\n");
  // The settings file must not be readable by other users.
  EXPECT_EQ(std::filesystem::status(file.Path()).permissions() & std::filesystem::perms::others_read,
            std::filesystem::perms::none);
}

TEST(RegistryFileTest, DamagedFileIsKeptAsideBeforeTheFirstRewrite) {
  testing::TempFolder temp;
  // The %%% line is what makes the file damaged.
  const std::string damaged = "REGEDIT4\n[HKEY_CURRENT_USER\\Software\\Velt\\Ornalume]\n\"Old\"=\"x\"\n%%%\n";
  temp.Write("Ornalume.reg", damaged);
  RegistryFile file(temp.Path("Ornalume.reg"));
  ASSERT_EQ(file.Write(kKey, "New", uint32_t{7}), "");

  std::string aside;
  for (const auto& entry : std::filesystem::directory_iterator(temp.Folder())) {
    // The kept copy carries a suffix after "damaged-", so it is found by its prefix.
    if (entry.path().filename().string().starts_with("Ornalume.reg.damaged-"))
      aside = entry.path().string();
  }
  ASSERT_FALSE(aside.empty());
  EXPECT_EQ(temp.Read(std::filesystem::path(aside).filename().string()), damaged);
  // The rewritten file parses cleanly and still holds the old readable value beside the new one.
  RegistryDocument now = file.Load();
  EXPECT_EQ(now.DamagedLines(), 0);
  EXPECT_EQ(std::get<std::string>(now.FindValue(kKey, "Old")->data), "x");
  EXPECT_EQ(std::get<uint32_t>(now.FindValue(kKey, "New")->data), 7u);
}

TEST(RegistryFileTest, DefaultPathFollowsXdgConfigHome) {
  testing::TempFolder temp;
  testing::ScopedConfigHome home(temp.Path("cfg"));
  // The default path is the config home set for this scope plus Velt/Ornalume.reg.
  EXPECT_EQ(DefaultRegistryFilePath(), temp.Path("cfg") + "/Velt/Ornalume.reg");
}

TEST(RegistryFileTest, ASettingsFileThatCannotBeUsedIsNeitherHangingNorReplaced) {
  namespace fs = std::filesystem;
  const std::string stored =
      "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Velt\\Ornalume]\n\"A\"=dword:00000001\n";
  struct Case {
    const char* what;
    std::function<void(const std::string& path)> make;
    std::function<bool(const std::string& path)> unchanged;
  };
  // Each case makes one unusable settings path, and unchanged checks that the path is still as it
  // was made.
  const Case cases[] = {
      {"a folder in its place", [](const std::string& p) { fs::create_directories(p + "/inner"); },
       [](const std::string& p) { return fs::is_directory(p + "/inner"); }},
      {"a FIFO in its place", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); },
       [](const std::string& p) { return fs::is_fifo(p); }},
      // Sparse: two gigabytes that take no room on disk.
      {"a 2 GB file",
       [](const std::string& p) {
         std::ofstream(p).close();
         // off_t{2} << 30 is 2147483648 bytes, 2 GiB.
         ASSERT_EQ(::truncate(p.c_str(), off_t{2} << 30), 0);
       },
       [](const std::string& p) { return fs::file_size(p) == uintmax_t{2} << 30; }},
      {"a read-only file",
       [&](const std::string& p) {
         std::ofstream(p) << stored;
         ::chmod(p.c_str(), 0444);
       },
       [&](const std::string& p) { return RegistryFile(p).Load().Serialize() == stored; }},
      {"a config folder that is a file",
       [](const std::string& p) {
         // A file where the Velt folder should be makes the settings path impossible to create.
         fs::remove(fs::path(p).parent_path());
         std::ofstream(fs::path(p).parent_path()) << "x";
       },
       [](const std::string& p) { return fs::is_regular_file(fs::path(p).parent_path()); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::TempFolder temp;
    const std::string path = temp.Path("Velt/Ornalume.reg");
    // (an unwritable config folder: RegistryFileTest.AnUnwritableConfigFolderLosesNothing)
    fs::create_directories(temp.Path("Velt"));
    c.make(path);
    RegistryFile file(path);
    // Reading returns at once with the defaults (or what a readable file holds).
    EXPECT_EQ(file.Load().FindValue(kKey, "B"), nullptr);
    // Write must fail with a message in every case.
    EXPECT_NE(file.Write(kKey, "B", uint32_t{2}), "");
    EXPECT_TRUE(c.unchanged(path));
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(temp.Folder()))
      names.push_back(entry.path().filename().string());
    // Nothing but Velt is left in the temp folder: no backup or temporary beside it.
    EXPECT_EQ(names, std::vector<std::string>{"Velt"});
    // The inner check is skipped in the last case, where Velt is a file.
    if (fs::is_directory(temp.Path("Velt"))) {
      for (const auto& entry : fs::directory_iterator(temp.Path("Velt")))
        EXPECT_EQ(entry.path().filename().string(), "Ornalume.reg") << "nothing left beside it";
    }
  }
}

TEST(RegistryFileTest, AnUnwritableConfigFolderLosesNothing) {
  testing::TempFolder temp;
  const std::string stored =
      "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Velt\\Ornalume]\n\"A\"=dword:00000001\n";
  temp.Write("Velt/Ornalume.reg", stored);
  const std::string folder = temp.Path("Velt");
  // The check runs through RunsUnprivileged, since a privileged process could write into the 0555
  // folder anyway.
  EXPECT_TRUE(testing::RunsUnprivileged(temp.Path(""), [&] {
    ::chmod(folder.c_str(), 0555);
    RegistryFile file(folder + "/Ornalume.reg");
    // The failed Write must not lose what was stored, so A must still load.
    const bool kept = file.Write(kKey, "B", uint32_t{2}) != "" && file.Load().FindValue(kKey, "A") != nullptr;
    ::chmod(folder.c_str(), 0755);
    return kept;
  }));
  EXPECT_EQ(temp.Read("Velt/Ornalume.reg"), stored);
  // Exactly one entry remains in the folder, so no temporary or damaged copy was left.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()),
            1);
}

}  // namespace
}  // namespace ornalume
