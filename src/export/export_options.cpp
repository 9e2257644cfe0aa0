// SPDX-License-Identifier: MIT
#include "export/export_options.h"

#include <algorithm>
#include <filesystem>

#include "app/settings_store.h"
#include "platform/ascii_text.h"
#include "platform/paths.h"

namespace ornalume {

// Compared without case, so both the ".JPG" and ".jpg" items count as JPEG.
bool IsJpegOutput(std::string_view outputExt) {
  return EqualsIgnoreAsciiCase(outputExt, ".jpg");
}

// Only the items of kOutputExtensions are mapped, compared without case, so ".Webp" matches
// ".WEBP"; other text, or an item OutputFormatForExtension does not know, gives BMP.
OutputFormat OutputFormatOf(std::string_view outputExt) {
  for (std::string_view item : kOutputExtensions) {
    if (EqualsIgnoreAsciiCase(outputExt, item))
      return OutputFormatForExtension(item).value_or(OutputFormat::kBmp);
  }
  return OutputFormat::kBmp;
}

std::string DeleteCaptionFor(OutputFormat format) {
  return "操作前移除目的路径下的所有" + std::string(InfoOf(format).name) + "文件";
}

// The quality comes from the chosen type's own field; every other type, BMP, TIFF and PNG
// included, carries JPEGQuality. Lossless is set only for WebP and JPEG XL, while the PNG level
// and AVIF speed are filled in whatever the type.
EncodeSettings ExportOptions::Encoding(int threads) const {
  EncodeSettings settings;
  settings.threads = threads;
  settings.metadata = Metadata;
  settings.pngLevel = PNGLevel;
  settings.avifSpeed = AVIFSpeed;
  switch (Format()) {
    case OutputFormat::kWebp:
      settings.quality = WebPQuality;
      settings.lossless = WebPLossless;
      break;
    case OutputFormat::kAvif:
      settings.quality = AVIFQuality;
      break;
    case OutputFormat::kJxl:
      settings.quality = JXLQuality;
      settings.lossless = JXLLossless;
      break;
    default:
      settings.quality = JPEGQuality;
      break;
  }
  return settings;
}

// Encoding(1) serves only the QualityApplies test, so its thread count has no bearing. Example:
// MaxSizeKB 500 with a lossy type gives 512000 bytes; 0 or less gives 0.
size_t ExportOptions::MaxBytes() const {
  if (MaxSizeKB <= 0 || !QualityApplies(Format(), Encoding(1)))
    return 0;
  return static_cast<size_t>(MaxSizeKB) * 1024;
}

namespace {

// How the settings group names each type's quality (BMP and TIFF show JPEG's, disabled).
std::string QualityCaptionOf(OutputFormat format) {
  // JPEG, BMP and TIFF all fall to the default caption.
  switch (format) {
    case OutputFormat::kWebp:
      return "WebP文件保存质量";
    case OutputFormat::kAvif:
      return "AVIF文件保存质量";
    case OutputFormat::kJxl:
      return "JPEG XL文件保存质量";
    case OutputFormat::kPng:
      return "PNG文件压缩级别";
    default:
      return "JPEG文件保存质量";
  }
}

}  // namespace

// Every value is read from the store's root section and kept within its control's range. The
// opening rules then run with userChange false, so the only write-back is UseNewPath, which
// ApplyNewPathRule stores unconditionally; the rest only derive captions, visibility and enabled
// states.
ExportOptionsForm::ExportOptionsForm(TZTRegistryControl& store, Persist persist)
    : store_(store), persist_(persist) {
  State& s = state_;
  s.UseNewPath = store_.ReadBool("", "UseNewPath", true);
  s.MoveToRecy = store_.ReadBool("", "MoveToRecy", false);
  s.AppendStr = store_.ReadBool("", "AppendStr", false);
  // Every later rule indexes kOutputExtensions with this value without a check, so it passes
  // through its clamp here.
  s.ExtIndex = ApplySimpleClamp(SettingClamp::ExtIndex, store_.ReadInteger("", "ExtIndex", kDefaultExtIndex));
  LoadRecentList(s.FolderHistory, store_, kFolderHistoryCount, "", kFolderHistoryPrefix);
  s.PathText = s.FolderHistory.edit_text;
  // The controls hold only their own ranges; a stored value outside them shows as the nearest
  // value the control has (the item lists fall back to their defaults).
  s.JPEGQuality = std::clamp(store_.ReadInteger("", "JPEGQuality", kDefaultJpegQuality), 1, 100);
  // Reads the named integer with its fallback and passes it through the given clamp.
  const auto stored = [this](std::string_view name, SettingClamp clamp, int fallback) {
    return ApplySimpleClamp(clamp, store_.ReadInteger("", name, fallback));
  };
  s.WebPQuality = stored("WebPQuality", SettingClamp::Quality, kDefaultWebpQuality);
  s.AVIFQuality = stored("AVIFQuality", SettingClamp::Quality, kDefaultAvifQuality);
  s.JXLQuality = stored("JXLQuality", SettingClamp::Quality, kDefaultJxlQuality);
  s.WebPLossless = store_.ReadBool("", "WebPLossless", false);
  s.JXLLossless = store_.ReadBool("", "JXLLossless", false);
  s.PNGLevel = stored("PNGLevel", SettingClamp::PngLevel, kDefaultPngLevel);
  s.AVIFSpeed = stored("AVIFSpeed", SettingClamp::AvifSpeed, kDefaultAvifSpeed);
  s.LimitSize = store_.ReadBool("", "LimitSize", false);
  s.MaxSizeKB = stored("MaxSizeKB", SettingClamp::SizeLimit, kDefaultSizeLimitKB);
  s.KeepSize = store_.ReadBool("", "KeepSize", true);
  s.ReSize = store_.ReadBool("", "ReSize", false);
  // The target size is kept at 1 by 1 or larger.
  s.NWidth = std::max(store_.ReadInteger("", "NWidth", 800), 1);
  s.NHeight = std::max(store_.ReadInteger("", "NHeight", 600), 1);
  // An index the conversion rejects falls back to the default instead of the nearest value.
  s.AspectType = AspectTypeOfIndex(store_.ReadInteger("", "AspectType", 0)).value_or(AspectType::KeepByWidth);
  s.ReFilter = ResizeFilterOfIndex(store_.ReadInteger("", "ReFilter", 1)).value_or(ResizeFilter::kLanczos3);
  s.OnlyZOut = store_.ReadBool("", "OnlyZOut", true);
  s.KeepWideGamut = store_.ReadBool("", "KeepWideGamut", false);
  // A metadata index outside the modes resets to 0 rather than being clamped.
  s.MetadataIndex = store_.ReadInteger("", "MetadataMode", 0);
  if (s.MetadataIndex < 0 || s.MetadataIndex >= kMetadataModeCount)
    s.MetadataIndex = 0;

  // ApplyQualityRule and ApplyOutputTypeRule both end in ApplyTypeSettingsRule; running it twice
  // only derives the same state again.
  ApplyNewPathRule(false);
  ApplyQualityRule(false);
  ApplyOutputTypeRule(false);
  ApplyResizeRule(false);
}

// With Persist::kNo these write nothing, so the setters and the constructor call them
// unconditionally.
void ExportOptionsForm::StoreBool(std::string_view name, bool value) {
  if (persist_ == Persist::kYes)
    store_.WriteBool("", name, value);
}

void ExportOptionsForm::StoreInteger(std::string_view name, int value) {
  if (persist_ == Persist::kYes)
    store_.WriteInteger("", name, value);
}

// The new-path box is stored once each time the dialog opens as well, not only on a change.
void ExportOptionsForm::ApplyNewPathRule(bool) {
  StoreBool("UseNewPath", state_.UseNewPath);
  state_.PathEnabled = state_.UseNewPath;
}

void ExportOptionsForm::ApplyQualityRule(bool userChange) {
  if (userChange)
    StoreInteger("JPEGQuality", state_.JPEGQuality);
  ApplyTypeSettingsRule();
}

// Example: ExtIndex 7 (".webp") gives WebP's caption, Quality = WebPQuality and Lossless =
// WebPLossless. With lossless on, quality is false, which disables the bar and the size limit and
// shows kLimitNotApplicable. For PNG the bar is hidden while the group stays enabled.
void ExportOptionsForm::ApplyTypeSettingsRule() {
  State& s = state_;
  const OutputFormat format = OutputFormatOf(kOutputExtensions[static_cast<size_t>(s.ExtIndex)]);
  const OutputFormatInfo& info = InfoOf(format);
  s.QualityCaption = QualityCaptionOf(format);
  s.SettingsEnabled = info.lossy || format == OutputFormat::kPng;
  s.Quality = format == OutputFormat::kWebp   ? s.WebPQuality
              : format == OutputFormat::kAvif ? s.AVIFQuality
              : format == OutputFormat::kJxl  ? s.JXLQuality
                                              : s.JPEGQuality;
  s.QualityLabel = std::to_string(s.Quality);
  // For every type but WebP and JPEG XL, Lossless is false, so quality then rests on info.lossy
  // alone.
  s.Lossless = format == OutputFormat::kWebp ? s.WebPLossless : format == OutputFormat::kJxl && s.JXLLossless;
  s.LosslessVisible = info.losslessChoice;
  const bool quality = info.lossy && !s.Lossless;
  s.QualityVisible = format != OutputFormat::kPng;
  s.QualityEnabled = quality;
  s.QualityLabelVisible = quality;
  s.PngLevelVisible = format == OutputFormat::kPng;
  s.AvifSpeedVisible = format == OutputFormat::kAvif;
  s.LimitEnabled = quality;
  s.LimitHint = quality ? std::string() : std::string(kLimitNotApplicable);
}

// Each type change unchecks the delete box, which also disables the move-to-trash box, as
// SetPathText does; the new caption names the new type.
void ExportOptionsForm::ApplyOutputTypeRule(bool userChange) {
  state_.DeleteCaption =
      DeleteCaptionFor(OutputFormatOf(kOutputExtensions[static_cast<size_t>(state_.ExtIndex)]));
  ApplyTypeSettingsRule();
  SetDeleteAll(false);
  if (userChange)
    StoreInteger("ExtIndex", state_.ExtIndex);
}

// The aspect, filter and zoom-out controls follow ReSize. Width and height take their enabled
// states from the aspect rule only while resizing; otherwise both are disabled.
void ExportOptionsForm::ApplyResizeRule(bool userChange) {
  if (userChange)
    StoreBool("ReSize", state_.ReSize);
  state_.AspectEnabled = state_.FilterEnabled = state_.OnlyZOutEnabled = state_.ReSize;
  if (state_.ReSize) {
    ApplyAspectRule(false);
  } else {
    state_.WidthEnabled = state_.HeightEnabled = false;
  }
}

// KeepByWidth enables only the width, KeepByHeight only the height, and any other aspect type
// both.
void ExportOptionsForm::ApplyAspectRule(bool userChange) {
  if (userChange)
    StoreInteger("AspectType", static_cast<int>(state_.AspectType));
  state_.WidthEnabled = state_.AspectType != AspectType::KeepByHeight;
  state_.HeightEnabled = state_.AspectType != AspectType::KeepByWidth;
}

void ExportOptionsForm::SetUseNewPath(bool on) {
  state_.UseNewPath = on;
  ApplyNewPathRule(true);
}

void ExportOptionsForm::SetPathText(std::string text) {
  state_.PathText = std::move(text);
  state_.FolderHistory.edit_text = state_.PathText;
  SetDeleteAll(false);
}

// An index outside the items is ignored: nothing changes and nothing is stored.
void ExportOptionsForm::SetExtIndex(int index) {
  if (index < 0 || index >= kExtIndexCount)
    return;
  state_.ExtIndex = index;
  ApplyOutputTypeRule(true);
}

// This clamps to 1 … 100, while SetQuality uses kLowestQuality … kHighestQuality.
void ExportOptionsForm::SetJpegQuality(int quality) {
  state_.JPEGQuality = std::clamp(quality, 1, 100);
  ApplyQualityRule(true);
}

// The value is stored under the chosen type's name. BMP, TIFF and PNG land in JPEGQuality, the
// field the settings group shows for them.
void ExportOptionsForm::SetQuality(int quality) {
  quality = std::clamp(quality, kLowestQuality, kHighestQuality);
  switch (OutputFormatOf(kOutputExtensions[static_cast<size_t>(state_.ExtIndex)])) {
    case OutputFormat::kWebp:
      state_.WebPQuality = quality;
      StoreInteger("WebPQuality", quality);
      break;
    case OutputFormat::kAvif:
      state_.AVIFQuality = quality;
      StoreInteger("AVIFQuality", quality);
      break;
    case OutputFormat::kJxl:
      state_.JXLQuality = quality;
      StoreInteger("JXLQuality", quality);
      break;
    default:
      state_.JPEGQuality = quality;
      StoreInteger("JPEGQuality", quality);
      break;
  }
  ApplyTypeSettingsRule();
}

// Types without a lossless choice return before storing or refreshing the derived state.
void ExportOptionsForm::SetLossless(bool on) {
  switch (OutputFormatOf(kOutputExtensions[static_cast<size_t>(state_.ExtIndex)])) {
    case OutputFormat::kWebp:
      state_.WebPLossless = on;
      StoreBool("WebPLossless", on);
      break;
    case OutputFormat::kJxl:
      state_.JXLLossless = on;
      StoreBool("JXLLossless", on);
      break;
    default:
      return;
  }
  ApplyTypeSettingsRule();
}

// The level and the speed change no other control, so no rule runs after them.
void ExportOptionsForm::SetPngLevel(int level) {
  state_.PNGLevel = std::clamp(level, 0, kHighestPngLevel);
  StoreInteger("PNGLevel", state_.PNGLevel);
}

void ExportOptionsForm::SetAvifSpeed(int speed) {
  state_.AVIFSpeed = std::clamp(speed, 0, kHighestAvifSpeed);
  StoreInteger("AVIFSpeed", state_.AVIFSpeed);
}

void ExportOptionsForm::SetLimitSize(bool on) {
  state_.LimitSize = on;
  StoreBool("LimitSize", on);
}

// Whether the limit takes effect is decided in Snapshot by LimitSize and LimitEnabled, not here.
void ExportOptionsForm::SetMaxSizeKB(int kb) {
  state_.MaxSizeKB = std::clamp(kb, 1, kMaxSizeLimitKB);
  StoreInteger("MaxSizeKB", state_.MaxSizeKB);
}

// The delete box is never stored and starts unchecked in each new form; move-to-trash is enabled
// only while it is checked.
void ExportOptionsForm::SetDeleteAll(bool on) {
  state_.DeleteAll = on;
  state_.MoveToRecyEnabled = on;
}

void ExportOptionsForm::SetMoveToRecy(bool on) {
  state_.MoveToRecy = on;
  StoreBool("MoveToRecy", on);
}

void ExportOptionsForm::SetAppendStr(bool on) {
  state_.AppendStr = on;
  StoreBool("AppendStr", on);
}

void ExportOptionsForm::SetKeepSize(bool on) {
  state_.KeepSize = on;
  StoreBool("KeepSize", on);
}

void ExportOptionsForm::SetResize(bool on) {
  state_.ReSize = on;
  ApplyResizeRule(true);
}

// Confirm writes the width and height, and only while resizing is on.
void ExportOptionsForm::SetNewWidth(int width) {
  state_.NWidth = std::max(width, 1);
}

void ExportOptionsForm::SetNewHeight(int height) {
  state_.NHeight = std::max(height, 1);
}

// An index the conversion rejects leaves the state unchanged; SetReFilter likewise, and it stores
// the index rather than the enum.
void ExportOptionsForm::SetAspectType(int index) {
  const std::optional<AspectType> rule = AspectTypeOfIndex(index);
  if (!rule)
    return;
  state_.AspectType = *rule;
  ApplyAspectRule(true);
}

void ExportOptionsForm::SetReFilter(int index) {
  const std::optional<ResizeFilter> filter = ResizeFilterOfIndex(index);
  if (!filter)
    return;
  state_.ReFilter = *filter;
  StoreInteger("ReFilter", index);
}

void ExportOptionsForm::SetOnlyZoomOut(bool on) {
  state_.OnlyZOut = on;
  StoreBool("OnlyZOut", on);
}

void ExportOptionsForm::SetKeepWideGamut(bool on) {
  state_.KeepWideGamut = on;
  StoreBool("KeepWideGamut", on);
}

void ExportOptionsForm::SetMetadataIndex(int index) {
  if (index < 0 || index >= kMetadataModeCount)
    return;
  state_.MetadataIndex = index;
  StoreInteger("MetadataMode", index);
}

// With a new path, the text is trimmed, refused when empty, normalized and created when missing; a
// refusal keeps the dialog open with its message. Without a new path, folder stays empty, which
// later skips the clean-up.
ExportOptionsForm::ConfirmOutcome ExportOptionsForm::Confirm(const CleanupFn& cleanup,
                                                             const CleanupApprovalFn& approve) {
  std::string folder;
  if (state_.UseNewPath) {
    folder = TrimBlanks(state_.PathText);
    if (folder.empty())
      return {false, std::string(kMessageNoFolder)};
    folder = NormalizeFolderPath(folder);
    // The error_code overloads report failures instead of throwing. A failed creation, or a path
    // that exists but is not a directory, both give kMessageFolderNotCreated.
    std::error_code error;
    const std::filesystem::path path(folder);
    if (!std::filesystem::is_directory(path, error)) {
      std::filesystem::create_directories(path, error);
      if (error || !std::filesystem::is_directory(path, error))
        return {false, std::string(kMessageFolderNotCreated)};
    }
    if (persist_ == Persist::kYes) {
      // One folder is listed once, compared as the file system compares it: on Linux "/x/Out/"
      // is another folder than "/x/out/".
      StoreRecentListMatching(state_.FolderHistory, store_, folder, SameFolder, kFolderHistoryPrefix, "",
                              kFolderHistoryCount);
    }
    // The field and the history box then show the normalized folder, which is what Snapshot passes
    // on.
    state_.PathText = folder;
    state_.FolderHistory.edit_text = folder;
  }
  if (state_.ReSize) {
    StoreInteger("NWidth", state_.NWidth);
    StoreInteger("NHeight", state_.NHeight);
  }
  // The clean-up needs a folder, the delete box and a clean-up function. A missing approve counts
  // as approval; a refusal returns not accepted with no message, after the history and the size
  // were already stored.
  if (!folder.empty() && state_.DeleteAll && cleanup) {
    if (approve && !approve(folder))
      return {false, {}};
    cleanup(folder, kOutputExtensions[static_cast<size_t>(state_.ExtIndex)], state_.MoveToRecy);
  }
  return {true, {}};
}

// Example: the limit checked with lossless WebP has LimitEnabled false, so MaxSizeKB becomes 0.
// TargetCleared needs a folder, and the folder is empty whenever UseNewPath is off.
ExportOptions ExportOptionsForm::Snapshot() const {
  ExportOptions o;
  o.OutputFolder = state_.UseNewPath ? TrimBlanks(state_.PathText) : std::string();
  o.OutputExt = std::string(kOutputExtensions[static_cast<size_t>(state_.ExtIndex)]);
  o.JPEGQuality = state_.JPEGQuality;
  o.WebPQuality = state_.WebPQuality;
  o.WebPLossless = state_.WebPLossless;
  o.AVIFQuality = state_.AVIFQuality;
  o.AVIFSpeed = state_.AVIFSpeed;
  o.JXLQuality = state_.JXLQuality;
  o.JXLLossless = state_.JXLLossless;
  o.PNGLevel = state_.PNGLevel;
  o.MaxSizeKB = state_.LimitSize && state_.LimitEnabled ? state_.MaxSizeKB : 0;
  o.AppendStr = state_.AppendStr;
  o.TargetCleared = state_.DeleteAll && !o.OutputFolder.empty();
  o.KeepSize = state_.KeepSize;
  o.ReSize = state_.ReSize;
  o.NWidth = state_.NWidth;
  o.NHeight = state_.NHeight;
  o.AspectType = state_.AspectType;
  o.ReFilter = state_.ReFilter;
  o.OnlyZOut = state_.OnlyZOut;
  o.KeepWideGamut = state_.KeepWideGamut;
  // MetadataIndex only ever holds 0 … kMetadataModeCount − 1, as kept by the constructor and
  // SetMetadataIndex.
  o.Metadata = static_cast<MetadataMode>(state_.MetadataIndex);
  return o;
}

}  // namespace ornalume
