// SPDX-License-Identifier: MIT
#include "app/photo_list.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/paths.h"

namespace ornalume {
namespace {

// Compares byte by byte, so Compact's path order here is the plain order of the strings: "/p/A"
// before "/p/B" before "/p/C", with no locale collation involved.
int PlainCompare(const std::string& a, const std::string& b) {
  return a.compare(b);
}

// Sets each row's ResultText right after appending it. The Compact tests show that a row holding
// "v" is dropped, while an empty text or another non-empty text keeps its row.
PhotoList ListOf(std::initializer_list<std::pair<const char*, const char*>> rows) {
  PhotoList list;
  for (const auto& [path, result] : rows) {
    list.AddPhotoRow(path);
    // AddPhotoRow appends at the end, so Count() - 1 is the row just added.
    list.Row(list.Count() - 1).ResultText = result;
  }
  return list;
}

TEST(PhotosNotListed, SkipsEverySpellingOfAListedFileAndRepeatsWithinTheBatch) {
  namespace fs = std::filesystem;
  // The process id in the folder name keeps parallel runs of the suite from sharing files.
  const fs::path dir = fs::path(TempFolder()) / ("ornalume_listed_" + std::to_string(::getpid()));
  fs::create_directories(dir / "sub");
  for (const char* name : {"a.jpg", "b.jpg", "c.jpg"}) {
    std::ofstream(dir / name) << name;
  }
  // The link is a third spelling of the already listed a.jpg, beside the plain path and the
  // "sub/../" path.
  fs::create_symlink(dir / "a.jpg", dir / "link.jpg");
  const std::string d = dir.string() + "/";
  PhotoList list;
  list.AddPhotoRow(d + "a.jpg");
  // Starting at -1 shows that PhotosNotListed writes the count rather than leaving it unset.
  int skipped = -1;
  // Worked through: "sub/../a.jpg" and "link.jpg" both reach the listed a.jpg, and the second
  // "b.jpg" repeats one earlier in this batch, so 3 are skipped. The fresh paths keep their input
  // order. "gone.jpg" does not exist and is still returned.
  const std::vector<std::string> fresh = PhotosNotListed(
      list, {d + "sub/../a.jpg", d + "b.jpg", d + "link.jpg", d + "b.jpg", d + "c.jpg", d + "gone.jpg"},
      skipped);
  EXPECT_EQ(fresh, (std::vector<std::string>{d + "b.jpg", d + "c.jpg", d + "gone.jpg"}));
  EXPECT_EQ(skipped, 3);
  EXPECT_EQ(SkippedPhotosText(3), "已跳过3个已在列表中的照片");
  // A count of zero gives an empty string, not a sentence with 0 in it.
  EXPECT_EQ(SkippedPhotosText(0), "");
  fs::remove_all(dir);
}

TEST(PhotoList, AddSplitsFolderAndFileName) {
  PhotoList list;
  // The folder keeps its trailing slash, and a new row starts without settings.
  const PhotoRow& row = list.AddPhotoRow("/pics/holiday/IMG 1.jpg");
  EXPECT_EQ(row.Folder, "/pics/holiday/");
  EXPECT_EQ(row.FileName, "IMG 1.jpg");
  EXPECT_FALSE(row.Entry.HasSettings);
  // An empty path, or a path with no slash, gives an empty folder. The whole path becomes the file
  // name.
  const PhotoRow& empty = list.AddPhotoRow("");
  EXPECT_EQ(empty.Folder, "");
  EXPECT_EQ(empty.FileName, "");
  const PhotoRow& bare = list.AddPhotoRow("bare.png");
  EXPECT_EQ(bare.Folder, "");
  EXPECT_EQ(bare.FileName, "bare.png");
  EXPECT_EQ(list.Count(), 3);
}

// Remove returns the index to select next. From 3 rows, removing index 2 gives the new last index,
// 1. Removing 0 from 2 rows keeps 0, which now holds "b". Removing the only row gives -1.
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
  // A holds "v" and goes. The selected C moves from index 2 to 1, and sameAsBefore is true because
  // the selected row itself survived.
  const auto result = list.Compact(2, PlainCompare);
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(result.select, 1);
  EXPECT_TRUE(result.sameAsBefore);
  EXPECT_EQ(list.Row(result.select).FileName, "C");
}

TEST(PhotoList, CompactMovesFromASavedSelectedRowToTheNextInPathOrder) {
  PhotoList list = ListOf({{"/p/A", ""}, {"/p/B", "v"}, {"/p/C", "载入图片失败"}});
  // The selected B is dropped. Among the rows left, the first that sorts at or after B by
  // PlainCompare is C, so the selection changes to another row.
  const auto result = list.Compact(1, PlainCompare);
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(list.Row(result.select).FileName, "C");
  EXPECT_FALSE(result.sameAsBefore);
}

TEST(PhotoList, CompactFallsBackToTheLastRowAndEmptiesCleanly) {
  PhotoList list = ListOf({{"/p/A", ""}, {"/p/B", ""}, {"/p/C", "v"}});
  auto result = list.Compact(2, PlainCompare);  // nothing sorts at or after C
  // With C gone and nothing after it, the selection falls back to the last remaining row, B at
  // index 1.
  EXPECT_EQ(result.select, 1);
  EXPECT_EQ(list.Row(result.select).FileName, "B");

  PhotoList saved = ListOf({{"/p/A", "v"}, {"/p/B", "v"}});
  // Every row is dropped, so there is nothing to select and the result is -1.
  result = saved.Compact(0, PlainCompare);
  EXPECT_TRUE(saved.Empty());
  EXPECT_EQ(result.select, -1);

  PhotoList unselected = ListOf({{"/p/A", "v"}, {"/p/B", ""}});
  // With no selection going in, none comes out, even though row B survives.
  result = unselected.Compact(-1, PlainCompare);
  EXPECT_EQ(unselected.Count(), 1);
  EXPECT_EQ(result.select, -1);
}

TEST(PhotoList, FrameChoiceKeepsWhatTheWindowShows) {
  // The fields are Frame 4, RotateIndex 1, then the logo: index 2, position 0, not in the picture.
  // PhotoEntry orders them as HasSettings, RotateIndex, Frame, LogoIndex, LogoPos, LogoInPic.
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
  // A photo with settings changes only Frame, from 2 to 4. An unloaded photo gets Frame 4, and its
  // other fields stay at a default PhotoEntry's values. kFrameUnassigned clears HasSettings but
  // keeps the other fields.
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

// Three rows as the window leaves them: the shown row 0 took the defaults when it was shown, row 1
// was given its own settings earlier, row 2 was never shown.
struct ChoiceFixture {
  PhotoList list = ListOf({{"/p/a", ""}, {"/p/b", ""}, {"/p/c", ""}});
  // Frame 3, rotation 0, then logo 1 at the bottom right in the picture. Row 0 copies these, so it
  // counts as not made by hand.
  ShownPhotoSettings defaults{3, 0, {1, kLogoBottomRight, true}};
  // Differs from the defaults in every field (rotation 2, frame 5, logo 2 at position 0 on the
  // border), so each field can be checked on its own.
  PhotoEntry earlier{true, 2, 5, {2, 0, false}};
  ChoiceFixture() {
    list.Row(0).Entry = {true, defaults.RotateIndex, defaults.Frame, defaults.Logo};
    list.Row(1).Entry = earlier;
  }
};

TEST(PhotoListChoice, AppliesToEverySelectedRowAndOnlyTheChosenFieldOfRowsWithSettings) {
  struct Case {
    PhotoChoice choice;
    ShownPhotoSettings shown;  // the controls after the choice
    PhotoEntry row1;           // what the row given settings earlier ends with
  };
  const ChoiceFixture base;
  const PhotoEntry e = base.earlier;
  const Case cases[] = {
      {PhotoChoice::Frame, {7, 0, base.defaults.Logo}, {true, e.RotateIndex, 7, e.Logo}},
      {PhotoChoice::Rotation, {3, 1, base.defaults.Logo}, {true, 1, e.Frame, e.Logo}},
      {PhotoChoice::LogoName,
       {3, 0, {0, kLogoBottomRight, true}},
       {true, e.RotateIndex, e.Frame, {0, 0, false}}},
      {PhotoChoice::LogoPos, {3, 0, {1, 4, true}}, {true, e.RotateIndex, e.Frame, {2, 4, false}}},
      {PhotoChoice::LogoInPic,
       {3, 0, {1, kLogoBottomRight, false}},
       {true, e.RotateIndex, e.Frame, {2, 0, false}}},
  };
  for (const Case& c : cases) {
    ChoiceFixture f;
    // The selection holds a duplicate 1 and an out-of-range 9, which ChoiceRows drops. Row 0 is
    // the shown row, and its photo loaded.
    f.list.ApplyChoice({2, 0, 1, 1, 9}, 0, c.choice, c.shown, true, f.defaults);
    const PhotoEntry& shown = f.list.Row(0).Entry;
    EXPECT_EQ(shown.Frame, c.shown.Frame);
    EXPECT_EQ(shown.RotateIndex, c.shown.RotateIndex);
    EXPECT_EQ(shown.Logo, c.shown.Logo);
    const PhotoEntry& r1 = f.list.Row(1).Entry;
    EXPECT_EQ(r1.Frame, c.row1.Frame) << static_cast<int>(c.choice);
    EXPECT_EQ(r1.RotateIndex, c.row1.RotateIndex) << static_cast<int>(c.choice);
    EXPECT_EQ(r1.Logo, c.row1.Logo) << static_cast<int>(c.choice);
    // The row never shown takes the defaults, and then the choice.
    const PhotoEntry& r2 = f.list.Row(2).Entry;
    EXPECT_TRUE(r2.HasSettings);
    EXPECT_EQ(r2.Frame, c.choice == PhotoChoice::Frame ? 7 : f.defaults.Frame);
    EXPECT_EQ(r2.RotateIndex, c.choice == PhotoChoice::Rotation ? 1 : 0);
    // The shown logo differs from the defaults only in the chosen logo field, so "defaults then
    // choice" yields the shown logo in every case.
    EXPECT_EQ(r2.Logo, c.shown.Logo);
  }
}

TEST(PhotoListChoice, RowsOutsideTheSelectionAndTheTreeRootKeepTheRules) {
  ChoiceFixture f;
  // Only row 2 is selected: row 1's settings stay as they were.
  f.list.ApplyChoice({2}, 2, PhotoChoice::Frame, {4, 0, f.defaults.Logo}, true, f.defaults);
  EXPECT_EQ(f.list.Row(1).Entry.Frame, 5);
  EXPECT_EQ(f.list.Row(2).Entry.Frame, 4);
  // The root takes the settings of every selected row away, shown or not.
  f.list.ApplyChoice({0, 1, 2}, 0, PhotoChoice::Frame, {kFrameUnassigned, 0, f.defaults.Logo}, true,
                     f.defaults);
  for (int row = 0; row < 3; ++row) {
    EXPECT_FALSE(f.list.Row(row).Entry.HasSettings) << row;
  }
  // A shown row whose photo did not load keeps only the frame, as with one row selected.
  f.list.ApplyChoice({0, 1}, 0, PhotoChoice::Frame, {6, 0, f.defaults.Logo}, false, f.defaults);
  EXPECT_FALSE(f.list.Row(0).Entry.HasSettings);
  EXPECT_EQ(f.list.Row(0).Entry.Frame, 6);
  EXPECT_TRUE(f.list.Row(1).Entry.HasSettings);
  // Drops indices outside [0, Count()) and duplicates, and returns the rest in ascending order.
  EXPECT_EQ(f.list.ChoiceRows({3, -1, 2, 0, 2}), (std::vector<int>{0, 2}));
}

TEST(PhotoListChoice, MadeByHandMeansDifferentFromWhatThePhotoWouldTakeAnyway) {
  const ShownPhotoSettings defaults{3, 0, {1, kLogoBottomRight, true}};
  struct Case {
    PhotoEntry entry;
    bool byHand;
  } cases[] = {
      {{false, 2, 9, {2, 0, false}}, false},               // no settings: nothing to lose
      {{true, 0, 3, {1, kLogoBottomRight, true}}, false},  // took the defaults when shown
      {{true, 0, 4, {1, kLogoBottomRight, true}}, true},   // another frame
      {{true, 3, 3, {1, kLogoBottomRight, true}}, true},   // turned
      {{true, 0, 3, {0, kLogoBottomRight, true}}, true},   // no logo
      {{true, 0, 3, {1, 0, true}}, true},                  // logo elsewhere
      {{true, 0, 3, {1, kLogoBottomRight, false}}, true},  // logo on the border
  };
  for (const Case& c : cases) {
    // A row counts as made by hand only when it has settings and at least one field differs from
    // the defaults.
    EXPECT_EQ(MadeByHand(c.entry, defaults), c.byHand)
        << c.entry.Frame << " " << c.entry.RotateIndex << " " << c.entry.Logo.LogoIndex;
  }
  // Without a logo its position and placement mean nothing.
  const ShownPhotoSettings noLogo{3, 0, {0, kLogoBottomRight, true}};
  // Both entries have logo index 0, so the position 0 and the border placement are not compared.
  EXPECT_FALSE(MadeByHand({true, 0, 3, {0, 0, false}}, noLogo));

  PhotoList list = ListOf({{"/p/a", ""}, {"/p/b", ""}});
  list.Row(0).Entry = {true, 0, 3, defaults.Logo};
  // Row 1 has no settings yet, and row 0 equals the defaults.
  EXPECT_FALSE(list.HasChoicesMadeByHand(defaults));
  list.Row(1).Entry = {true, 1, 3, defaults.Logo};
  EXPECT_TRUE(list.HasChoicesMadeByHand(defaults));
}

TEST(PhotoList, RemoveRowsSelectsWhereTheFirstOfThemWas) {
  PhotoList list = ListOf({{"/a", ""}, {"/b", ""}, {"/c", ""}, {"/d", ""}, {"/e", ""}});
  // Out-of-range 7 and the repeated 1 are ignored, so b and d go. The result is the lowest removed
  // index, 1, which now holds c.
  EXPECT_EQ(list.RemoveRows({3, 1, 1, 7}), 1);
  ASSERT_EQ(list.Count(), 3);
  EXPECT_EQ(list.Row(0).FileName, "a");
  EXPECT_EQ(list.Row(1).FileName, "c");
  EXPECT_EQ(list.Row(2).FileName, "e");
  EXPECT_EQ(list.RemoveRows({2}), 1);  // the last row went: the new last
  // An empty set removes nothing and returns -1, not the current selection.
  EXPECT_EQ(list.RemoveRows({}), -1);
  EXPECT_EQ(list.Count(), 2);
  EXPECT_EQ(list.RemoveRows({0, 1}), -1);
  EXPECT_TRUE(list.Empty());
}

TEST(PhotoList, SettingsTextNamesFrameLogoAndRotation) {
  FrameSkin wood;
  wood.DefFile = "Wood01.INI";
  wood.DispName = "胡桃木";
  // The catalogue holds a single frame, so frame 1 refers to Wood01.INI and prints its DispName.
  const FrameCatalogue catalogue({wood});
  const std::vector<std::string> logos{"无", "Badge"};
  // Logo index 1 prints "Badge" from the logos vector. Index 0 prints the name alone, with no
  // position or placement. kFrameNone and kFrameUnassigned each get their own wording, and an
  // entry without settings collapses to one line.
  EXPECT_EQ(PhotoSettingsText({true, 1, 1, {1, kLogoBottomRight, true}}, catalogue, logos),
            "边框: 胡桃木\nLogo: Badge, 右下, 图像上\n旋转: 顺90度");
  EXPECT_EQ(PhotoSettingsText({true, 0, kFrameNone, {0, 0, false}}, catalogue, logos),
            "边框: (无)\nLogo: 无\n旋转: 不旋转");
  EXPECT_EQ(PhotoSettingsText({true, 3, kFrameUnassigned, {1, 0, false}}, catalogue, logos),
            "边框: 随机\nLogo: Badge, 左上, 边框上\n旋转: 逆90度");
  EXPECT_EQ(PhotoSettingsText({}, catalogue, logos), "未设置: 处理时取缺省设置");
}

}  // namespace
}  // namespace ornalume
