// SPDX-License-Identifier: MIT
#include "app/photo_list.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace ornalume
