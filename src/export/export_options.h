// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "app/recent_list.h"
#include "compose/codec/output_metadata.h"
#include "export/target_size.h"

namespace ornalume {

class TZTRegistryControl;

// The output-type items, in the order of their stored index "ExtIndex".
inline constexpr std::array<std::string_view, 4> kOutputExtensions = {".JPG", ".BMP", ".jpg", ".bmp"};
inline constexpr int kDefaultExtIndex = 1;
inline constexpr int kFolderHistoryCount = 10;
inline constexpr std::string_view kFolderHistoryPrefix = "FileSavePath";

inline constexpr std::string_view kMessageNoFolder = "请输入新文件保存的路径!";
inline constexpr std::string_view kMessageFolderNotCreated = "创建新文件保存路径失败, 请检查路径名是否正确!";
inline constexpr std::string_view kDeleteBmpCaption = "操作前移除目的路径下的所有BMP文件";
inline constexpr std::string_view kDeleteJpgCaption = "操作前移除目的路径下的所有JPG文件";

// True for ".JPG"/".jpg" (JPEG output), false for the BMP items.
bool IsJpegOutput(std::string_view outputExt);

// What one batch run uses, taken once when the options are confirmed.
struct ExportOptions {
  std::string OutputFolder;  // empty: beside each photo; else ends in the separator
  std::string OutputExt = std::string(kOutputExtensions[kDefaultExtIndex]);
  int JPEGQuality = 95;
  bool AppendStr = false;
  bool TargetCleared = false;
  bool KeepSize = true;
  bool ReSize = false;
  int NWidth = 800;
  int NHeight = 600;
  int AspectType = 0;
  int ReFilter = 1;
  bool OnlyZOut = true;
  // Photos keep their own colour space; frame and logo are converted into it ("KeepWideGamut").
  bool KeepWideGamut = false;
  MetadataMode Metadata = MetadataMode::kKeep;  // "MetadataMode"

  ResizeRules Rules() const {
    return {KeepSize, ReSize, NWidth, NHeight, static_cast<ornalume::AspectType>(AspectType), OnlyZOut};
  }
};

// The export options dialog without its widgets: every control's value, enabled state and text,
// the rules that keep them consistent, the stored settings and the confirmation. A dialog shows
// State() and forwards the user's changes; the CLI loads it read-only for the stored defaults.
class ExportOptionsForm {
 public:
  enum class Persist { kYes, kNo };

  struct State {
    bool UseNewPath = true;
    std::string PathText;  // the editable folder field
    RecentListModel FolderHistory;
    bool PathEnabled = true;
    int ExtIndex = kDefaultExtIndex;
    int JPEGQuality = 95;
    std::string QualityLabel = "95";
    bool QualityEnabled = false;
    bool QualityLabelVisible = false;
    std::string DeleteCaption = std::string(kDeleteBmpCaption);
    bool DeleteAll = false;
    bool MoveToRecy = false;
    bool MoveToRecyEnabled = false;
    bool AppendStr = false;
    bool KeepSize = true;
    bool ReSize = false;
    int NWidth = 800;
    int NHeight = 600;
    bool WidthEnabled = false;
    bool HeightEnabled = false;
    int AspectType = 0;
    bool AspectEnabled = false;
    int ReFilter = 1;
    bool FilterEnabled = false;
    bool OnlyZOut = true;
    bool OnlyZOutEnabled = false;
    bool KeepWideGamut = false;
    int MetadataIndex = 0;  // a MetadataMode value: keep, no location, none
  };

  // Loads every stored value and applies the opening rules. With Persist::kNo nothing is ever
  // written (the headless front end reads the options the dialog would show).
  explicit ExportOptionsForm(TZTRegistryControl& store, Persist persist = Persist::kYes);

  const State& Get() const { return state_; }

  // The user's changes; each applies its rule and stores its value as the control would.
  void SetUseNewPath(bool on);
  void SetPathText(std::string text);  // typing or choosing from the history: unchecks the delete box
  void SetExtIndex(int index);
  void SetJpegQuality(int quality);
  void SetDeleteAll(bool on);
  void SetMoveToRecy(bool on);
  void SetAppendStr(bool on);
  void SetKeepSize(bool on);
  void SetResize(bool on);
  void SetNewWidth(int width);    // stored only on confirmation
  void SetNewHeight(int height);  // stored only on confirmation
  void SetAspectType(int index);
  void SetReFilter(int index);
  void SetOnlyZoomOut(bool on);
  void SetKeepWideGamut(bool on);
  void SetMetadataIndex(int index);

  // Deletes the files of the output type in a folder (trash or permanently).
  using CleanupFn = std::function<void(const std::string& folder, std::string_view outputExt, bool toTrash)>;

  struct ConfirmOutcome {
    bool accepted = false;
    std::string message;  // one of the two messages when not accepted
  };
  // The OK button: validates and creates the folder, records it in the history, stores the
  // target size, runs the clean-up when asked. Not accepted: the dialog stays open.
  ConfirmOutcome Confirm(const CleanupFn& cleanup);

  // The snapshot a run takes after a confirmation.
  ExportOptions Snapshot() const;

 private:
  void ApplyNewPathRule(bool userChange);
  void ApplyQualityRule(bool userChange);
  void ApplyOutputTypeRule(bool userChange);
  void ApplyResizeRule(bool userChange);
  void ApplyAspectRule(bool userChange);
  void StoreBool(std::string_view name, bool value);
  void StoreInteger(std::string_view name, int value);

  TZTRegistryControl& store_;
  Persist persist_;
  State state_;
};

}  // namespace ornalume
