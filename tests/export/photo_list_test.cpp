// SPDX-License-Identifier: MIT
#include "app/photo_list.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/paths.h"

namespace ornalume {
namespace {

int PlainCompare(const std::string& a, const std::string& b) {
  return a.compare(b);
}

PhotoList ListOf(std::initializer_list<std::pair<const char*, const char*>> rows) {
  PhotoList list;
  for (const auto& [path, result] : rows) {
    list.AddPhotoRow(path);
    list.Row(list.Count() - 1).ResultText = result;
  }
  return list;
}

TEST(PhotosNotListed, SkipsEverySpellingOfAListedFileAndRepeatsWithinTheBatch) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::path(TempFolder()) / ("ornalume_listed_" + std::to_string(::getpid()));
  fs::create_directories(dir / "sub");
  for (const char* name : {"a.jpg", "b.jpg", "c.jpg"}) {
    std::ofstream(dir / name) << name;
  }
  fs::create_symlink(dir / "a.jpg", dir / "link.jpg");
  const std::string d = dir.string() + "/";
  PhotoList list;
  list.AddPhotoRow(d + "a.jpg");
  int skipped = -1;
  const std::vector<std::string> fresh = PhotosNotListed(
      list, {d + "sub/../a.jpg", d + "b.jpg", d + "link.jpg", d + "b.jpg", d + "c.jpg", d + "gone.jpg"},
      skipped);
  EXPECT_EQ(fresh, (std::vector<std::string>{d + "b.jpg", d + "c.jpg", d + "gone.jpg"}));
  EXPECT_EQ(skipped, 3);
  EXPECT_EQ(SkippedPhotosText(3), "已跳过3个已在列表中的照片");
  EXPECT_EQ(SkippedPhotosText(0), "");
  fs::remove_all(dir);
}

TEST(PhotoList, AddSplitsFolderAndFileName) {
  PhotoList list;
  const PhotoRow& row = list.AddPhotoRow("/pics/holiday/IMG 1.jpg");
  EXPECT_EQ(row.Folder, "/pics/holiday/");
  EXPECT_EQ(row.FileName, "IMG 1.jpg");
  EXPECT_FALSE(row.Entry.HasSettings);
  const PhotoRow& empty = list.AddPhotoRow("");
  EXPECT_EQ(empty.Folder, "");
  EXPECT_EQ(empty.FileName, "");
  const PhotoRow& bare = list.AddPhotoRow("bare.png");
  EXPECT_EQ(bare.Folder, "");
  EXPECT_EQ(bare.FileName, "bare.png");
  EXPECT_EQ(list.Count(), 3);
}

TEST(PhotoList, RemoveSelectsTheSameIndexOrTheNewLast) {
  PhotoList list = ListOf({{"/a", ""}, {"/b", ""}, {"/c", ""}});
  EXPECT_EQ(list.Remove(2), 1);
  EXPECT_EQ(list.Remove(0), 0);
  EXPECT_EQ(list.Row(0).FileName, "b");
  EXPECT_EQ(list.Remove(0), -1);
  EXPECT_TRUE(list.Empty());
}

TEST(PhotoList, CompactKeepsTheSelectedUnsavedRow) {
  PhotoList list = ListOf({{"/p/A", "v"}, {"/p/B", ""}, {"/p/C", ""}});
  const auto result = list.Compact(2, PlainCompare);
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(result.select, 1);
  EXPECT_TRUE(result.sameAsBefore);
  EXPECT_EQ(list.Row(result.select).FileName, "C");
}

TEST(PhotoList, CompactMovesFromASavedSelectedRowToTheNextInPathOrder) {
  PhotoList list = ListOf({{"/p/A", ""}, {"/p/B", "v"}, {"/p/C", "载入图片失败"}});
  const auto result = list.Compact(1, PlainCompare);
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(list.Row(result.select).FileName, "C");
  EXPECT_FALSE(result.sameAsBefore);
}

TEST(PhotoList, CompactFallsBackToTheLastRowAndEmptiesCleanly) {
  PhotoList list = ListOf({{"/p/A", ""}, {"/p/B", ""}, {"/p/C", "v"}});
  auto result = list.Compact(2, PlainCompare);  // nothing sorts at or after C
  EXPECT_EQ(result.select, 1);
  EXPECT_EQ(list.Row(result.select).FileName, "B");

  PhotoList saved = ListOf({{"/p/A", "v"}, {"/p/B", "v"}});
  result = saved.Compact(0, PlainCompare);
  EXPECT_TRUE(saved.Empty());
  EXPECT_EQ(result.select, -1);

  PhotoList unselected = ListOf({{"/p/A", "v"}, {"/p/B", ""}});
  result = unselected.Compact(-1, PlainCompare);
  EXPECT_EQ(unselected.Count(), 1);
  EXPECT_EQ(result.select, -1);
}

TEST(PhotoList, FrameChoiceKeepsWhatTheWindowShows) {
  const ShownPhotoSettings shown{4, 1, 2, 0, false};
  PhotoEntry own;
  own.HasSettings = true;
  own.RotateIndex = 3;
  own.Frame = 2;
  own.Logo.LogoIndex = 1;
  own.Logo.LogoPos = 5;
  struct Case {
    const char* name;
    PhotoEntry before;
    ShownPhotoSettings shown;
    bool photoShown;
    PhotoEntry after;
  };
  const Case cases[] = {
      {"shown photo without settings takes all it shows", {}, shown, true, {true, 1, 4, 2, 0, false}},
      {"photo with settings changes its frame only", own, shown, true, {true, 3, 4, 1, 5, true}},
      {"unloaded photo keeps only the choice", {}, shown, false, {false, 0, 4, 0, 7, true}},
      {"the root takes the settings away",
       own,
       {kFrameUnassigned, 1, 2, 0, false},
       true,
       {false, 3, kFrameUnassigned, 1, 5, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PhotoEntry e = c.before;
    ChooseFrameForPhoto(e, c.shown, c.photoShown);
    EXPECT_EQ(e.HasSettings, c.after.HasSettings);
    EXPECT_EQ(e.RotateIndex, c.after.RotateIndex);
    EXPECT_EQ(e.Frame, c.after.Frame);
    EXPECT_EQ(e.Logo.LogoIndex, c.after.Logo.LogoIndex);
    EXPECT_EQ(e.Logo.LogoPos, c.after.Logo.LogoPos);
    EXPECT_EQ(e.Logo.LogoInPic, c.after.Logo.LogoInPic);
  }
}

}  // namespace
}  // namespace ornalume
