// SPDX-License-Identifier: MIT
#include "app/job_file.h"

#include <gtest/gtest.h>

#include "app/keyed_text.h"
#include "support/temp_folder.h"

namespace ornalume {
namespace {

// Tests the job file, which stores the photo list as one [photo] section per row under a header
// line, with escaped key=value lines. A fixed catalogue of two frames and a list of two logos
// serve as the library, and frame and logo references index them from 1. The tests turn a
// PhotoList into a job with JobFromList, write and read it, and add it back with AddJobToList.
// ParseJobText is checked for each error it reports by line number. Opening a job reports missing
// photos and any choices the library lacks.
FrameSkin Skin(std::string def, std::string name) {
  FrameSkin skin;
  skin.DefFile = std::move(def);
  skin.DispName = std::move(name);
  return skin;
}

const FrameCatalogue& Catalogue() {
  // Static, so every test shares one catalogue; frame ref 1 is FilmStrip.INI and 2 is Gold.INI.
  static const FrameCatalogue catalogue({Skin("FilmStrip.INI", "Film Strip"), Skin("Gold.INI", "Gold")});
  return catalogue;
}
const std::vector<std::string> kLogos = {"Badge", "Wordmark"};

// Builds an entry holding its own settings: rotation index, frame, logo, logo position and whether
// the logo sits in the picture (false is written as logo-on=border).
PhotoEntry Own(int rotation, FrameRef frame, LogoRef logo, LogoPosition pos, bool inPic) {
  return PhotoEntry{true, rotation, frame, LogoChoice{logo, pos, inPic}};
}

TEST(EscapedValueTest, EveryByteComesBack) {
  std::string all;
  // All 256 byte values in one string, so every byte must survive the escape.
  for (int b = 0; b < 256; ++b)
    all += static_cast<char>(b);
  // Besides all bytes: a UTF-8 path with a backslash and a newline, a cut-off UTF-8 sequence, and
  // the empty string.
  for (const std::string& raw : {all, std::string("照片 b\\c\n"), std::string("\xE6\x97"), std::string()}) {
    const std::string escaped = EscapeValue(raw);
    EXPECT_EQ(escaped.find('\n'), std::string::npos);
    // Escaped text is valid UTF-8 even when the raw bytes are not, so it can sit in a UTF-8 file.
    EXPECT_TRUE(IsWellFormedUtf8(escaped));
    EXPECT_EQ(UnescapeValue(escaped), raw);
  }
  // A lone backslash, an unknown escape, a short hex escape and a non-hex one each fail to
  // unescape.
  for (const char* bad : {"\\", "a\\q", "\\x4", "\\xZZ"})
    EXPECT_FALSE(UnescapeValue(bad)) << bad;
}

// The list as the window holds it, through a file and back into a fresh list: paths below the
// job's folder (non-ASCII ones included) are written relative, others absolute, and every choice
// comes back as it was.
TEST(JobFileTest, ListRoundTripsThroughTheFile) {
  testing::TempFolder temp;
  const std::string jobFolder = temp.Folder() + "jobs/";
  struct Case {
    std::string path;
    PhotoEntry entry;
    std::string writtenPath;  // as the file names it
  };
  // Rows: a default entry under the folder, a non-ASCII subfolder, an absolute path outside the
  // folder, a path whose backslash is written doubled and whose tab is written as \t, and one more
  // under the folder.
  const std::vector<Case> cases = {
      {jobFolder + "a.jpg", PhotoEntry{}, "path=a.jpg"},
      {jobFolder + "子目录/照片 b.jpg", Own(1, kFrameNone, kLogoNoSelection, -1, true),
       "path=子目录/照片 b.jpg"},
      {temp.Folder() + "elsewhere/c.jpg", Own(3, 2, 2, 0, false),
       "path=" + temp.Folder() + "elsewhere/c.jpg"},
      {"/other\\dir/tab\there.jpg", Own(2, kFrameUnassigned, kLogoNone, 7, true),
       "path=/other\\\\dir/tab\\there.jpg"},
      {jobFolder + "d.jpg", Own(0, 1, 1, 5, true), "path=d.jpg"},
  };
  PhotoList list;
  for (const Case& c : cases) {
    list.AddPhotoRow(c.path);
    // AddPhotoRow appends, so the newest row is at Count() - 1, where its entry is replaced.
    list.Row(list.Count() - 1).Entry = c.entry;
  }
  const std::string jobPath = jobFolder + "作业.ornalume";
  std::filesystem::create_directories(jobFolder);
  ASSERT_EQ(WriteJobFile(jobPath, JobFromList(list, Catalogue(), kLogos)), "");
  const std::string text = temp.Read("jobs/作业.ornalume");
  // The header line must open the file.
  EXPECT_EQ(text.rfind("VeltOrnalume job 1\n", 0), 0u);
  for (const Case& c : cases)
    EXPECT_NE(text.find("\n" + c.writtenPath + "\n"), std::string::npos) << c.writtenPath;
  // The third row's choices: frame 2 is written by its definition file name, logo 2 as
  // Wordmark.png, position 0, and a logo outside the picture as border.
  EXPECT_NE(text.find("frame=Gold.INI\nlogo=Wordmark.png\nlogo-position=0\nlogo-on=border\n"),
            std::string::npos);

  const JobParse read = ReadJobFile(jobPath);
  ASSERT_TRUE(read.job) << read.error;
  PhotoList back;
  // false keeps photos that do not exist on disk; none of these paths exist, yet all five rows
  // must come back.
  const JobOpening opening = AddJobToList(*read.job, back, Catalogue(), kLogos, false);
  EXPECT_TRUE(opening.problems.empty());
  ASSERT_EQ(back.Count(), static_cast<int>(cases.size()));
  for (size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(back.Row(static_cast<int>(i)).FullPath(), cases[i].path);
    // Entries without their own settings are checked only for that flag.
    EXPECT_EQ(back.Row(static_cast<int>(i)).Entry.HasSettings, cases[i].entry.HasSettings);
    if (cases[i].entry.HasSettings) {
      const PhotoEntry& e = back.Row(static_cast<int>(i)).Entry;
      EXPECT_EQ(e.RotateIndex, cases[i].entry.RotateIndex) << i;
      EXPECT_EQ(e.Frame, cases[i].entry.Frame) << i;
      EXPECT_EQ(e.Logo, cases[i].entry.Logo) << i;
    }
  }
  // Row 1 has kFrameNone and shows the no-frame text, while row 2's frame 2 shows the skin's
  // display name.
  EXPECT_EQ(back.Row(1).FrameText, "(无)");
  EXPECT_EQ(back.Row(2).FrameText, "Gold");
}

TEST(JobFileTest, BadLinesAreNamedByNumber) {
  struct Case {
    const char* text;
    const char* fault;  // the start of the error; nullptr when the text is read
  };
  // Numbers take no blanks, so "rotation= 1" fails. Keys match across case, so Path after path is
  // a duplicate. A section without a path is reported at its own [photo] line.
  const Case cases[] = {
      {"", "第 1 行: 不是任务文件"},
      {"VeltOrnalume jobs 1\n", "第 1 行: 不是任务文件"},
      {"VeltOrnalume job 2\n", "第 1 行: 任务文件的格式版本 2"},
      {"VeltOrnalume job 1\npath=a.jpg\n", "第 2 行: \"键=值\" 出现在第一个 [photo] 之前"},
      {"VeltOrnalume job 1\n[photo]\npath=a.jpg\nrotation=4\n", "第 4 行: rotation"},
      {"VeltOrnalume job 1\n[photo]\npath=a.jpg\nrotation= 1\n", "第 4 行: rotation"},
      {"VeltOrnalume job 1\n[photo]\n\nrotation=1\n[photo]\npath=b\n", "第 2 行: 这张照片没有"},
      {"VeltOrnalume job 1\n[photo]\npath=a\nframe=Gold\n", "第 4 行: frame"},
      {"VeltOrnalume job 1\n[photo]\npath=a\nframe=../x.ini\n", "第 4 行: frame 只写"},
      {"VeltOrnalume job 1\n[photo]\npath=a\nlogo=Badge\n", "第 4 行: logo"},
      {"VeltOrnalume job 1\n[photo]\npath=a\nlogo-position=8\n", "第 4 行: logo-position"},
      {"VeltOrnalume job 1\n[photo]\npath=a\nlogo-on=frame\n", "第 4 行: logo-on"},
      {"VeltOrnalume job 1\n[photo]\npath=a\npath=b\n", "第 4 行: 键 \"path\" 在同一张照片里出现了两次"},
      {"VeltOrnalume job 1\n[photo]\npath=a\\q\n", "第 3 行: 键 \"path\" 的值里有无效的"},
      {"VeltOrnalume job 1\n[photo]\npath=\n", "第 3 行: 照片的路径是空的"},
      {"VeltOrnalume job 1\n[photo]\npath=\\x00\n", "第 3 行: 照片的路径里有空字符"},
      {"VeltOrnalume job 1\n[photo]\npath=\xFF\n", "第 3 行: 不是 UTF-8 文本"},
      {"VeltOrnalume job 1\n[photo\n", "第 2 行: 节的名称"},
      {"VeltOrnalume job 1\n[photo]\njunk\n", "第 3 行: 不是 \"键=值\""},
      {"VeltOrnalume job 1\n[photo]\npath=a\nPath=b\n", "第 4 行: 键 \"path\" 在同一张照片里出现了两次"},
      // Read: unknown keys and sections of a later version, comments, CR LF, a byte-order mark,
      // names in other case.
      {"\xEF\xBB\xBFVeltOrnalume job 1\r\n# c\r\n[Photo]\r\nPATH=a\r\ncolour=red\r\n[album]\r\nname=x\r\n",
       nullptr},
  };
  for (const Case& c : cases) {
    // Relative paths resolve against the given folder, so the accepted case reads path=a as
    // /jobs/a.
    const JobParse parsed = ParseJobText(c.text, "/jobs/");
    if (c.fault == nullptr) {
      ASSERT_TRUE(parsed.job) << parsed.error;
      ASSERT_EQ(parsed.job->Photos.size(), 1u);
      EXPECT_EQ(parsed.job->Photos[0].Path, "/jobs/a");
      // A section holding only a path has no settings of its own.
      EXPECT_FALSE(parsed.job->Photos[0].HasSettings);
      continue;
    }
    EXPECT_FALSE(parsed.job) << c.text;
    // Only the start of the error is compared: the line number and the first words.
    EXPECT_EQ(parsed.error.rfind(c.fault, 0), 0u) << c.text << " gave " << parsed.error;
  }
}

TEST(JobFileTest, OpeningTellsMissingPhotosAndUnknownChoices) {
  testing::TempFolder temp;
  // Only here.jpg exists; gone.jpg is never created.
  const std::string here = temp.Write("here.jpg", "x");
  const std::string text =
      "VeltOrnalume job 1\n[photo]\npath=here.jpg\nframe=Gone.ini\nlogo=Gone.png\n"
      "[photo]\npath=gone.jpg\n[photo]\npath=here.jpg\nframe=gold.ini\nlogo=Badge.PNG\n";
  const JobParse parsed = ParseJobText(text, temp.Folder());
  ASSERT_TRUE(parsed.job) << parsed.error;

  PhotoList list;
  // true skips photos missing on disk and lists them in missingPhotos instead.
  const JobOpening skipping = AddJobToList(*parsed.job, list, Catalogue(), kLogos, true);
  EXPECT_EQ(skipping.added, 2);
  EXPECT_EQ(skipping.missingPhotos, std::vector<std::string>{temp.Folder() + "gone.jpg"});
  // Each problem names the photo's path as written and the choice the library lacks, frame before
  // logo.
  EXPECT_EQ(skipping.problems, (std::vector<std::string>{"here.jpg: 边框库中没有边框 \"Gone.ini\"",
                                                         "here.jpg: Logo 库中没有 \"Gone.png\""}));
  // The unknown frame is drawn at random as for a photo without a frame, the unknown logo is none.
  EXPECT_EQ(list.Row(0).Entry.Frame, kFrameUnassigned);
  EXPECT_EQ(list.Row(0).Entry.Logo.LogoIndex, kLogoNone);
  // Frame definitions match regardless of ASCII case, as the catalogue reads them; logo names as
  // shown, only the extension's case is free.
  EXPECT_EQ(list.Row(1).Entry.Frame, 2);
  EXPECT_EQ(list.Row(1).Entry.Logo.LogoIndex, 1);
  EXPECT_TRUE(ListHoldsOwnChoices(list));

  PhotoList keeping;
  // Keeping missing photos adds all three sections, with the missing one in its place between the
  // others.
  EXPECT_EQ(AddJobToList(*parsed.job, keeping, Catalogue(), kLogos, false).added, 3);
  EXPECT_EQ(keeping.Row(1).FullPath(), temp.Folder() + "gone.jpg");
}

}  // namespace
}  // namespace ornalume
