// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "app/recent_list.h"
#include "app/settings_table.h"
#include "compose/codec/output_format.h"
#include "compose/codec/output_metadata.h"
#include "compose/resample_work_image.h"
#include "export/target_size.h"

namespace ornalume {

class TZTRegistryControl;

// The output-type items, in the order of their stored index "ExtIndex". The types that came after
// the first four follow them, each in upper and then lower case, so a stored index keeps its meaning.
inline constexpr std::array<std::string_view, 14> kOutputExtensions = {
    ".JPG",  ".BMP",  ".jpg",  ".bmp", ".PNG", ".png", ".WEBP",
    ".webp", ".AVIF", ".avif", ".TIF", ".tif", ".JXL", ".jxl"};
static_assert(kOutputExtensions.size() == kExtIndexCount);
inline constexpr int kDefaultExtIndex = 1;
inline constexpr int kFolderHistoryCount = 10;
inline constexpr std::string_view kFolderHistoryPrefix = "FileSavePath";

inline constexpr std::string_view kMessageNoFolder = "请输入新文件保存的路径!";
inline constexpr std::string_view kMessageFolderNotCreated = "创建新文件保存路径失败, 请检查路径名是否正确!";
inline constexpr std::string_view kDeleteBmpCaption = "操作前移除目的路径下的所有BMP文件";
inline constexpr std::string_view kDeleteJpgCaption = "操作前移除目的路径下的所有JPG文件";
inline constexpr std::string_view kLosslessCaption = "无损压缩";
inline constexpr std::string_view kPngLevelCaption = "压缩级别:";
inline constexpr std::string_view kAvifSpeedCaption = "编码速度:";
inline constexpr std::string_view kLimitSizeCaption = "不超过";
inline constexpr std::string_view kLimitSizeUnit = "KB";
inline constexpr std::string_view kLimitNotApplicable = "无损格式不受大小限制";

// True for ".JPG"/".jpg" (JPEG output), false for the other items.
bool IsJpegOutput(std::string_view outputExt);
// The type an output extension of the list names (BMP for anything else).
OutputFormat OutputFormatOf(std::string_view outputExt);
// "操作前移除目的路径下的所有PNG文件" and so on: the clean-up box for the type.
std::string DeleteCaptionFor(OutputFormat format);

// What one batch run uses, taken once when the options are confirmed.
struct ExportOptions {
  std::string OutputFolder;  // empty: beside each photo; else ends in the separator
  std::string OutputExt = std::string(kOutputExtensions[kDefaultExtIndex]);
  int JPEGQuality = kDefaultJpegQuality;
  int WebPQuality = kDefaultWebpQuality;
  bool WebPLossless = false;
  int AVIFQuality = kDefaultAvifQuality;
  int AVIFSpeed = kDefaultAvifSpeed;
  int JXLQuality = kDefaultJxlQuality;
  bool JXLLossless = false;
  int PNGLevel = kDefaultPngLevel;
  int MaxSizeKB = 0;  // the lossy outputs' largest size in KB of 1024 bytes; 0 for no limit
  bool AppendStr = false;
  bool TargetCleared = false;
  bool KeepSize = true;
  bool ReSize = false;
  int NWidth = 800;
  int NHeight = 600;
  ornalume::AspectType AspectType = ornalume::AspectType::KeepByWidth;
  ResizeFilter ReFilter = ResizeFilter::kLanczos3;
  bool OnlyZOut = true;
  // Photos keep their own colour space; frame and logo are converted into it ("KeepWideGamut").
  bool KeepWideGamut = false;
  MetadataMode Metadata = MetadataMode::kKeep;  // "MetadataMode"

  ResizeRules Rules() const { return {KeepSize, ReSize, NWidth, NHeight, AspectType, OnlyZOut}; }
  OutputFormat Format() const { return OutputFormatOf(OutputExt); }
  // The chosen type's encoder settings.
  EncodeSettings Encoding(int threads) const;
  // The largest file a photo may become, in bytes; 0 when no limit applies (none set, or the
  // chosen type is written losslessly).
  size_t MaxBytes() const;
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
    // Each lossy type's own quality and the lossless choices, as stored.
    int JPEGQuality = kDefaultJpegQuality;
    int WebPQuality = kDefaultWebpQuality;
    int AVIFQuality = kDefaultAvifQuality;
    int JXLQuality = kDefaultJxlQuality;
    bool WebPLossless = false;
    bool JXLLossless = false;
    // The settings group shows the chosen type's settings: its caption, the quality bar (the
    // chosen lossy type's quality; JPEG's, disabled, for BMP and TIFF; hidden for PNG), the
    // lossless box (WebP, JPEG XL), the compression level (PNG), the speed (AVIF) and the size
    // limit (enabled where a quality applies).
    std::string QualityCaption = "JPEG文件保存质量";
    bool SettingsEnabled = false;
    int Quality = kDefaultJpegQuality;
    std::string QualityLabel = "95";
    bool QualityVisible = true;
    bool QualityEnabled = false;
    bool QualityLabelVisible = false;
    bool LosslessVisible = false;
    bool Lossless = false;
    bool PngLevelVisible = false;
    int PNGLevel = kDefaultPngLevel;
    bool AvifSpeedVisible = false;
    int AVIFSpeed = kDefaultAvifSpeed;
    bool LimitSize = false;
    int MaxSizeKB = kDefaultSizeLimitKB;
    bool LimitEnabled = false;
    std::string LimitHint = std::string(kLimitNotApplicable);  // why the limit is off, when it is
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
    ornalume::AspectType AspectType = ornalume::AspectType::KeepByWidth;
    bool AspectEnabled = false;
    ResizeFilter ReFilter = ResizeFilter::kLanczos3;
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
  void SetQuality(int quality);  // the chosen type's quality (JPEG's for BMP and TIFF, as shown)
  void SetLossless(bool on);     // the chosen type's (WebP, JPEG XL)
  void SetPngLevel(int level);
  void SetAvifSpeed(int speed);
  void SetLimitSize(bool on);
  void SetMaxSizeKB(int kb);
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
  // Asked with the folder before the clean-up deletes anything; false keeps everything.
  using CleanupApprovalFn = std::function<bool(const std::string& folder)>;
  // The OK button: validates and creates the folder, records it in the history, stores the
  // target size, runs the clean-up when asked (and approved). Not accepted: the dialog stays
  // open; a declined clean-up gives no message.
  ConfirmOutcome Confirm(const CleanupFn& cleanup, const CleanupApprovalFn& approve = nullptr);

  // The snapshot a run takes after a confirmation.
  ExportOptions Snapshot() const;

 private:
  void ApplyNewPathRule(bool userChange);
  void ApplyQualityRule(bool userChange);
  void ApplyTypeSettingsRule();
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
