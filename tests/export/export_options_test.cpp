// SPDX-License-Identifier: MIT
#include "export/export_options.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "app/settings_store.h"
#include "support/temp_folder.h"

namespace ornalume {
namespace {

using testing::ScopedConfigHome;
using testing::TempFolder;

class ExportOptionsFormTest : public ::testing::Test {
 protected:
  // The fixture builds its members in declaration order, so temp_ must stay declared before
  // config_, whose constructor reads a path inside it; the form tests then share one store keyed
  // under the program's base key and one list of recorded clean-up requests.
  ExportOptionsFormTest() : config_(temp_.Path("config")) {
    store_.SetBaseKey(std::string(kOrnalumeBaseKey));
  }

  // One clean-up the form asked for, kept so a test can check the folder, the extension and
  // whether files go to the recycle bin.
  struct CleanupCall {
    std::string folder;
    std::string ext;
    bool trash = false;
  };
  // Hands the form a clean-up callback that only records its arguments, so Confirm can be checked
  // without deleting anything; it captures this, so it must not outlive the fixture.
  ExportOptionsForm::CleanupFn Recorder() {
    return [this](const std::string& folder, std::string_view ext, bool trash) {
      cleanups_.push_back({folder, std::string(ext), trash});
    };
  }

  TempFolder temp_;
  ScopedConfigHome config_;
  TZTRegistryControl store_;
  std::vector<CleanupCall> cleanups_;
};

TEST_F(ExportOptionsFormTest, FirstRunShowsTheDefaults) {
  ExportOptionsForm form(store_);
  const auto& s = form.Get();
  // With nothing stored, the type list opens on the item the other tests read back as index 1.
  EXPECT_EQ(kOutputExtensions[static_cast<size_t>(s.ExtIndex)], ".BMP");
  EXPECT_EQ(s.JPEGQuality, 95);
  EXPECT_FALSE(s.QualityEnabled);
  EXPECT_FALSE(s.QualityLabelVisible);
  EXPECT_TRUE(s.UseNewPath);
  EXPECT_TRUE(s.PathEnabled);
  EXPECT_EQ(s.PathText, "");
  EXPECT_FALSE(s.AppendStr);
  EXPECT_FALSE(s.DeleteAll);
  // The clean-up caption carries the name of the chosen type, here BMP.
  EXPECT_EQ(s.DeleteCaption, "操作前移除目的路径下的所有BMP文件");
  EXPECT_FALSE(s.MoveToRecy);
  EXPECT_FALSE(s.MoveToRecyEnabled);
  EXPECT_TRUE(s.KeepSize);
  EXPECT_FALSE(s.ReSize);
  EXPECT_EQ(s.NWidth, 800);
  EXPECT_EQ(s.NHeight, 600);
  EXPECT_FALSE(s.WidthEnabled || s.HeightEnabled || s.AspectEnabled || s.FilterEnabled || s.OnlyZOutEnabled);
  EXPECT_EQ(s.AspectType, AspectType::KeepByWidth);
  EXPECT_EQ(s.ReFilter, ResizeFilter::kLanczos3);
  EXPECT_TRUE(s.OnlyZOut);
  // Opening stores the new-path box once, nothing else.
  EXPECT_TRUE(store_.ReadBool("", "UseNewPath", false));
  // A default of -5 plus Succeeded() being false shows ExtIndex was never written by merely
  // opening the form.
  store_.ReadInteger("", "ExtIndex", -5);
  EXPECT_FALSE(store_.Succeeded());
}

TEST_F(ExportOptionsFormTest, StoredExtIndexOutsideTheListShowsBmp) {
  // 14 lies one past the last index the type table below uses, and -1 lies before the first; both
  // fall back to index 1.
  for (int stored : {14, -1}) {
    store_.WriteInteger("", "ExtIndex", stored);
    ExportOptionsForm form(store_);
    EXPECT_EQ(form.Get().ExtIndex, 1) << stored;
  }
}

TEST_F(ExportOptionsFormTest, RulesKeepTheControlsConsistentAndStoreAsTheyChange) {
  ExportOptionsForm form(store_);
  // Move-to-recycle is enabled only while delete-all is ticked, so it follows delete-all on and
  // off.
  form.SetDeleteAll(true);
  EXPECT_TRUE(form.Get().MoveToRecyEnabled);
  // Changing the type clears delete-all, which in turn disables move-to-recycle, and the caption
  // switches to the new type's name.
  form.SetExtIndex(2);  // ".jpg"
  EXPECT_FALSE(form.Get().DeleteAll);
  EXPECT_FALSE(form.Get().MoveToRecyEnabled);
  EXPECT_EQ(form.Get().DeleteCaption, "操作前移除目的路径下的所有JPG文件");
  EXPECT_TRUE(form.Get().QualityEnabled);
  EXPECT_EQ(store_.ReadInteger("", "ExtIndex", -1), 2);

  // Changing the path also clears delete-all, so a tick never carries over to a different folder.
  form.SetDeleteAll(true);
  form.SetPathText("/somewhere/else");
  EXPECT_FALSE(form.Get().DeleteAll);

  form.SetResize(true);
  EXPECT_TRUE(form.Get().WidthEnabled);
  EXPECT_FALSE(form.Get().HeightEnabled);
  EXPECT_TRUE(form.Get().AspectEnabled && form.Get().FilterEnabled && form.Get().OnlyZOutEnabled);
  // Aspect 0 enables only the width box, 1 only the height box, and 2 both.
  form.SetAspectType(1);
  EXPECT_FALSE(form.Get().WidthEnabled);
  EXPECT_TRUE(form.Get().HeightEnabled);
  form.SetAspectType(2);
  EXPECT_TRUE(form.Get().WidthEnabled && form.Get().HeightEnabled);
  EXPECT_EQ(store_.ReadInteger("", "AspectType", -1), 2);
  EXPECT_TRUE(store_.ReadBool("", "ReSize", false));
  // The label mirrors the slider value as text, and the value is stored at once under the JPEG
  // key.
  form.SetJpegQuality(42);
  EXPECT_EQ(form.Get().QualityLabel, "42");
  EXPECT_EQ(store_.ReadInteger("", "JPEGQuality", -1), 42);

  form.SetUseNewPath(false);
  EXPECT_FALSE(form.Get().PathEnabled);
  EXPECT_FALSE(store_.ReadBool("", "UseNewPath", true));
}

TEST_F(ExportOptionsFormTest, ConfirmValidatesCreatesAndRecordsTheFolder) {
  ExportOptionsForm form(store_);
  // A path of spaces only is rejected before any folder is made or recorded.
  form.SetPathText("   ");
  auto outcome = form.Confirm(Recorder());
  EXPECT_FALSE(outcome.accepted);
  EXPECT_EQ(outcome.message, "请输入新文件保存的路径!");

  // A plain file named blocker makes creating blocker/sub fail, which gives the second message.
  temp_.Write("blocker", "a file, not a folder");
  form.SetPathText(temp_.Path("blocker/sub"));
  outcome = form.Confirm(Recorder());
  EXPECT_FALSE(outcome.accepted);
  EXPECT_EQ(outcome.message, "创建新文件保存路径失败, 请检查路径名是否正确!");

  // The surrounding spaces are trimmed, the missing folders are created, and the stored path gains
  // a trailing slash.
  form.SetPathText("  " + temp_.Path("new/deep") + "  ");
  form.SetNewWidth(1024);  // not stored: resize is off
  form.SetDeleteAll(true);
  form.SetMoveToRecy(true);
  outcome = form.Confirm(Recorder());
  ASSERT_TRUE(outcome.accepted);
  const std::string folder = temp_.Path("new/deep") + "/";
  EXPECT_TRUE(std::filesystem::is_directory(folder));
  EXPECT_EQ(store_.ReadString("", "FileSavePath01", ""), folder);
  // NWidth stays unstored because resize is off, even though the width was changed.
  EXPECT_EQ(store_.ReadInteger("", "NWidth", -1), -1);
  ASSERT_EQ(cleanups_.size(), 1u);
  EXPECT_EQ(cleanups_[0].folder, folder);
  EXPECT_EQ(cleanups_[0].ext, ".BMP");
  EXPECT_TRUE(cleanups_[0].trash);
  const ExportOptions o = form.Snapshot();
  EXPECT_EQ(o.OutputFolder, folder);
  EXPECT_TRUE(o.TargetCleared);
  EXPECT_EQ(o.OutputExt, ".BMP");
}

TEST_F(ExportOptionsFormTest, HistoryListsAFolderOnceAsTheFileSystemComparesIt) {
  // The history holds up to four slots, FileSavePath01 to 04, newest first.
  store_.WriteString("", "FileSavePath01", temp_.Path("A") + "/");
  store_.WriteString("", "FileSavePath02", temp_.Path("b") + "/");
  ExportOptionsForm form(store_);
  EXPECT_EQ(form.Get().PathText, temp_.Path("A") + "/");
  auto history = [this] {
    std::vector<std::string> entries;
    for (const char* name : {"FileSavePath01", "FileSavePath02", "FileSavePath03", "FileSavePath04"}) {
      entries.push_back(store_.ReadString("", name, ""));
    }
    return entries;
  };
  form.SetPathText(temp_.Path("B"));
  ASSERT_TRUE(form.Confirm(Recorder()).accepted);
#ifdef _WIN32
  // Here B and the stored b compare as one folder: B goes first, A moves down, and the old b entry
  // is dropped, leaving two empty slots.
  EXPECT_EQ(history(), (std::vector<std::string>{temp_.Path("B") + "/", temp_.Path("A") + "/", "", ""}));
#else
  // Letter case makes another folder here.
  EXPECT_EQ(history(), (std::vector<std::string>{temp_.Path("B") + "/", temp_.Path("A") + "/",
                                                 temp_.Path("b") + "/", ""}));
  // Another spelling of a listed folder (here a link to it) replaces it.
  std::filesystem::create_directory(temp_.Path("A"));
  // A is created first so the link resolves; the link is then taken as A, so A's slot is removed
  // and toA takes the front, ahead of B and b.
  std::filesystem::create_directory_symlink(temp_.Path("A"), temp_.Path("toA"));
  form.SetPathText(temp_.Path("toA"));
  ASSERT_TRUE(form.Confirm(Recorder()).accepted);
  EXPECT_EQ(history(), (std::vector<std::string>{temp_.Path("toA") + "/", temp_.Path("B") + "/",
                                                 temp_.Path("b") + "/", ""}));
#endif
}

TEST_F(ExportOptionsFormTest, WithoutANewPathNothingIsCheckedRecordedOrCleaned) {
  ExportOptionsForm form(store_);
  // With a new path turned off, a blank path, delete-all and the history are all ignored, yet
  // resize settings still store because resize is on.
  form.SetPathText("   ");
  form.SetDeleteAll(true);
  form.SetUseNewPath(false);
  form.SetResize(true);
  form.SetNewWidth(640);
  ASSERT_TRUE(form.Confirm(Recorder()).accepted);
  EXPECT_TRUE(cleanups_.empty());
  EXPECT_EQ(store_.ReadString("", "FileSavePath01", "none"), "none");
  EXPECT_EQ(store_.ReadInteger("", "NWidth", -1), 640);
  EXPECT_EQ(form.Snapshot().OutputFolder, "");
  EXPECT_FALSE(form.Snapshot().TargetCleared);
}

// Every item of the type list: its extension, the clean-up caption with the type's name, and the
// settings the group shows for it. The first four items keep their stored indices.
TEST_F(ExportOptionsFormTest, EachOutputTypeShowsItsOwnSettings) {
  // What one type index should show: its extension, quality caption, delete caption, and which
  // quality, lossless, PNG-level, AVIF-speed and settings controls appear.
  struct Case {
    int index;
    const char* ext;
    const char* caption;
    const char* deleteCaption;
    bool quality, lossless, pngLevel, avifSpeed, settings;
  };
  // Indices 1 and 3 spell BMP in different case, yet both show the same settings.
  const Case cases[] = {
      {0, ".JPG", "JPEG文件保存质量", "操作前移除目的路径下的所有JPG文件", true, false, false, false, true},
      {1, ".BMP", "JPEG文件保存质量", "操作前移除目的路径下的所有BMP文件", false, false, false, false, false},
      {3, ".bmp", "JPEG文件保存质量", "操作前移除目的路径下的所有BMP文件", false, false, false, false, false},
      {5, ".png", "PNG文件压缩级别", "操作前移除目的路径下的所有PNG文件", false, false, true, false, true},
      {6, ".WEBP", "WebP文件保存质量", "操作前移除目的路径下的所有WEBP文件", true, true, false, false, true},
      {9, ".avif", "AVIF文件保存质量", "操作前移除目的路径下的所有AVIF文件", true, false, false, true, true},
      {10, ".TIF", "JPEG文件保存质量", "操作前移除目的路径下的所有TIF文件", false, false, false, false,
       false},
      {13, ".jxl", "JPEG XL文件保存质量", "操作前移除目的路径下的所有JXL文件", true, true, false, false,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ext);
    store_.WriteInteger("", "ExtIndex", c.index);
    ExportOptionsForm form(store_);
    const auto& s = form.Get();
    EXPECT_EQ(kOutputExtensions[static_cast<size_t>(s.ExtIndex)], c.ext);
    EXPECT_EQ(s.QualityCaption, c.caption);
    EXPECT_EQ(s.DeleteCaption, c.deleteCaption);
    EXPECT_EQ(s.QualityEnabled, c.quality);
    EXPECT_EQ(s.QualityLabelVisible, c.quality);
    EXPECT_EQ(s.LimitEnabled, c.quality);
    // Types without a quality control get a hint that the size limit does not apply to them.
    EXPECT_EQ(s.LimitHint, c.quality ? "" : "无损格式不受大小限制");
    EXPECT_EQ(s.LosslessVisible, c.lossless);
    EXPECT_EQ(s.PngLevelVisible, c.pngLevel);
    // PNG swaps the quality control for its compression-level control.
    EXPECT_EQ(s.QualityVisible, !c.pngLevel);
    EXPECT_EQ(s.AvifSpeedVisible, c.avifSpeed);
    EXPECT_EQ(s.SettingsEnabled, c.settings);
    EXPECT_EQ(form.Snapshot().OutputExt, c.ext);
  }
}

// Each lossy type keeps its own quality; the lossless choice turns the quality and the limit off;
// the snapshot carries what the chosen type is encoded with, and the limit only where it applies.
TEST_F(ExportOptionsFormTest, TypeSettingsAreStoredPerTypeAndReachTheSnapshot) {
  ExportOptionsForm form(store_);
  EXPECT_EQ(form.Get().Quality, 95);
  // Index 7 is WebP, whose quality is kept apart from JPEG's and starts at 90.
  form.SetExtIndex(7);  // .webp
  EXPECT_EQ(form.Get().Quality, 90);
  form.SetQuality(70);
  form.SetLimitSize(true);
  form.SetMaxSizeKB(300);
  EXPECT_EQ(store_.ReadInteger("", "WebPQuality", -1), 70);
  // Only the WebP quality key is written; JPEG's stays unset.
  EXPECT_EQ(store_.ReadInteger("", "JPEGQuality", -1), -1);
  EXPECT_TRUE(store_.ReadBool("", "LimitSize", false));
  EXPECT_EQ(store_.ReadInteger("", "MaxSizeKB", -1), 300);
  ExportOptions o = form.Snapshot();
  EXPECT_EQ(o.Encoding(2).quality, 70);
  EXPECT_FALSE(o.Encoding(2).lossless);
  // The limit in bytes is 300 times 1024, giving 307200.
  EXPECT_EQ(o.MaxBytes(), 300u * 1024);

  // Lossless disables quality and limit, and the snapshot reports MaxSizeKB as 0, while the stored
  // 300 survives for later types.
  form.SetLossless(true);
  EXPECT_TRUE(store_.ReadBool("", "WebPLossless", false));
  EXPECT_FALSE(form.Get().QualityEnabled);
  EXPECT_FALSE(form.Get().LimitEnabled);
  o = form.Snapshot();
  EXPECT_TRUE(o.Encoding(2).lossless);
  EXPECT_EQ(o.MaxSizeKB, 0);
  EXPECT_EQ(o.MaxBytes(), 0u);

  // Returning to JPG brings back its own 95 and the stored 300 KB limit.
  form.SetExtIndex(0);  // .JPG: its own quality, and the limit again
  EXPECT_EQ(form.Get().Quality, 95);
  EXPECT_TRUE(form.Get().LimitEnabled);
  EXPECT_EQ(form.Snapshot().MaxBytes(), 300u * 1024);
  form.SetExtIndex(8);  // .AVIF
  // A speed of 11 is clamped to 10, and AVIF's quality starts at 60.
  form.SetAvifSpeed(11);
  form.SetLossless(true);  // AVIF has no lossless choice here: nothing changes
  EXPECT_EQ(form.Get().AVIFSpeed, 10);
  EXPECT_FALSE(form.Get().Lossless);
  EXPECT_EQ(form.Snapshot().Encoding(2).avifSpeed, 10);
  EXPECT_EQ(form.Snapshot().Encoding(2).quality, 60);
  form.SetExtIndex(4);  // .PNG
  form.SetPngLevel(9);
  EXPECT_EQ(form.Snapshot().Encoding(2).pngLevel, 9);
  // PNG takes no size limit, so MaxBytes is 0 whatever is stored.
  EXPECT_EQ(form.Snapshot().MaxBytes(), 0u);

  // A fresh dialog shows what was stored; values out of range as the nearest the controls have.
  store_.WriteInteger("", "JXLQuality", 400);
  // JXLQuality 400 clamps to 100, and MaxSizeKB -2 clamps up to 1.
  store_.WriteInteger("", "MaxSizeKB", -2);
  ExportOptionsForm again(store_);
  // ExtIndex 4 was stored by the last SetExtIndex call above.
  EXPECT_EQ(again.Get().ExtIndex, 4);
  EXPECT_EQ(again.Get().PNGLevel, 9);
  EXPECT_EQ(again.Get().WebPQuality, 70);
  EXPECT_TRUE(again.Get().WebPLossless);
  EXPECT_EQ(again.Get().JXLQuality, 100);
  EXPECT_EQ(again.Get().MaxSizeKB, 1);
}

TEST_F(ExportOptionsFormTest, ReadOnlyFormWritesNothing) {
  // With Persist::kNo, changes still reach the snapshot, but no settings file is ever created.
  ExportOptionsForm form(store_, ExportOptionsForm::Persist::kNo);
  form.SetExtIndex(0);
  form.SetResize(true);
  EXPECT_EQ(form.Snapshot().OutputExt, ".JPG");
  EXPECT_FALSE(std::filesystem::exists(store_.SettingsFile()));
}

TEST_F(ExportOptionsFormTest, ColourAndMetadataChoicesReachTheRunAndTheStore) {
  {
    // This form lives in its own block, so the checks after the block read only what it stored as
    // values changed.
    ExportOptionsForm form(store_);
    EXPECT_FALSE(form.Snapshot().KeepWideGamut);
    EXPECT_EQ(form.Snapshot().Metadata, MetadataMode::kKeep);
    form.SetKeepWideGamut(true);
    // Metadata index 2 maps to kNone; index 3 is outside the choices and is ignored.
    form.SetMetadataIndex(2);
    form.SetMetadataIndex(3);  // no such choice: nothing changes
    EXPECT_TRUE(form.Snapshot().KeepWideGamut);
    EXPECT_EQ(form.Snapshot().Metadata, MetadataMode::kNone);
  }
  EXPECT_EQ(store_.ReadInteger("", "MetadataMode", -1), 2);
  EXPECT_TRUE(ExportOptionsForm(store_).Get().KeepWideGamut);
  // A stored value no choice has shows as the first choice, and a read-only form stores nothing.
  store_.WriteInteger("", "MetadataMode", 7);
  ExportOptionsForm readOnly(store_, ExportOptionsForm::Persist::kNo);
  EXPECT_EQ(readOnly.Get().MetadataIndex, 0);
  readOnly.SetKeepWideGamut(false);
  // The stored true is untouched because a read-only form writes nothing.
  EXPECT_TRUE(store_.ReadBool("", "KeepWideGamut", false));
}

}  // namespace
}  // namespace ornalume
