// SPDX-License-Identifier: MIT
#include "app/settings_table.h"

#include <algorithm>
#include <array>

#include "compose/codec/output_format.h"
#include "platform/ascii_text.h"

namespace ornalume {

namespace {

using T = SettingType;
using C = SettingClamp;
using D = SettingDefault;

// Each row gives name, type, default number, default text, default kind, clamp, recent count and
// meaning. Only FileSavePath and RecentName have a recent count (10), so each stands for ten
// numbered names. A row whose default kind is not Fixed (AddFilePath, TPHeight) has its listed
// default replaced at run time by the program's folder or a seventh of the work area.
constexpr std::array kSettings = {
    SettingInfo{
        "ExtIndex", T::Integer, 1, "", D::Fixed, C::ExtIndex, 0,
        "output extension: 0 .JPG, 1 .BMP, 2 .jpg, 3 .bmp, 4 .PNG, 5 .png, 6 .WEBP, 7 .webp, 8 .AVIF, "
        "9 .avif, 10 .TIF, 11 .tif, 12 .JXL, 13 .jxl"},
    SettingInfo{"JPEGQuality", T::Integer, 95, "", D::Fixed, C::None, 0, "JPEG quality of the output"},
    SettingInfo{"UseNewPath", T::Bool, 1, "", D::Fixed, C::None, 0, "save the outputs into a chosen folder"},
    SettingInfo{"FileSavePath", T::Text, 0, "", D::Fixed, C::None, 10, "recent output folders, newest first"},
    SettingInfo{"MoveToRecy", T::Bool, 0, "", D::Fixed, C::None, 0, "old output files go to the trash"},
    SettingInfo{"AppendStr", T::Bool, 0, "", D::Fixed, C::None, 0, "append the frame's name to output names"},
    SettingInfo{"KeepSize", T::Bool, 1, "", D::Fixed, C::None, 0,
                "photo and frame together keep the target size"},
    SettingInfo{"ReSize", T::Bool, 0, "", D::Fixed, C::None, 0, "resize the photo to the target size"},
    SettingInfo{"NWidth", T::Integer, 800, "", D::Fixed, C::None, 0, "target width in pixels"},
    SettingInfo{"NHeight", T::Integer, 600, "", D::Fixed, C::None, 0, "target height in pixels"},
    SettingInfo{"AspectType", T::Integer, 0, "", D::Fixed, C::None, 0,
                "0 by width, 1 by height, 2 exact size"},
    SettingInfo{"ReFilter", T::Integer, 1, "", D::Fixed, C::None, 0,
                "resampling filter: 0 none, 1 Lanczos-3"},
    SettingInfo{"OnlyZOut", T::Bool, 1, "", D::Fixed, C::None, 0, "never enlarge a photo when resizing"},
    SettingInfo{"KeepWideGamut", T::Bool, 0, "", D::Fixed, C::None, 0,
                "outputs keep the photo's own colour space instead of sRGB"},
    SettingInfo{"MetadataMode", T::Integer, 0, "", D::Fixed, C::None, 0,
                "metadata of the outputs: 0 keep, 1 keep all but places, 2 none"},
    SettingInfo{"RecentName", T::Text, 0, "", D::Fixed, C::None, 10,
                "recent frame display names, newest first"},
    SettingInfo{"AddFilePath", T::Text, 0, "", D::ExeFolder, C::None, 0,
                "folder the add-photos dialog opens in"},
    SettingInfo{"TPHeight", T::Integer, 0, "", D::WorkAreaSeventh, C::PaneHeight, 0,
                "height of the photo list pane"},
    SettingInfo{"Logo", T::Integer, -1, "", D::Fixed, C::LogoIndex, 0,
                "default logo (index into the logo list)"},
    SettingInfo{"LogoPos", T::Integer, 7, "", D::Fixed, C::LogoPosition, 0, "default logo position 0..7"},
    SettingInfo{"OnPic", T::Bool, 1, "", D::Fixed, C::None, 0, "default: logo on the photo area"},
    SettingInfo{"AutoOrient", T::Bool, 1, "", D::Fixed, C::None, 0,
                "turn photos upright by their camera orientation when loading"},
    SettingInfo{"LogoScale", T::Integer, 0, "", D::Fixed, C::LogoScale, 0,
                "logo width in percent of the photo's width; 0 the logo's own size"},
    SettingInfo{"TruePreview", T::Bool, 1, "", D::Fixed, C::None, 0,
                "the preview shows the output's exact composition once it is worked out"},
    SettingInfo{"TextTemplate", T::Text, 0, "", D::Fixed, C::None, 0,
                "text watermark template, e.g. {Model} {FNumber}; empty for none"},
    SettingInfo{"TextPos", T::Integer, 7, "", D::Fixed, C::TextPosition, 0,
                "text watermark position 0..7 as the logo's, 8 tiled across the photo"},
    SettingInfo{"TextSize", T::Integer, 30, "", D::Fixed, C::TextSize, 0,
                "text watermark size in tenths of a percent of the photo's short side"},
    SettingInfo{"TextColour", T::Integer, 0xFFFFFF, "", D::Fixed, C::Colour, 0,
                "text watermark colour 0xRRGGBB"},
    SettingInfo{"TextOpacity", T::Integer, 80, "", D::Fixed, C::Percent, 0,
                "text watermark opacity in percent"},
    SettingInfo{"TextBold", T::Bool, 0, "", D::Fixed, C::None, 0, "text watermark in bold"},
    SettingInfo{"TextShadow", T::Bool, 1, "", D::Fixed, C::None, 0, "text watermark with a soft shadow"},
    SettingInfo{"FieldOverrides", T::Text, 0, "", D::Fixed, C::None, 0,
                "fixed texts for template fields, one FIELD=VALUE a line"},
    SettingInfo{"WebPQuality", T::Integer, kDefaultWebpQuality, "", D::Fixed, C::Quality, 0,
                "WebP quality of the output"},
    SettingInfo{"WebPLossless", T::Bool, 0, "", D::Fixed, C::None, 0, "WebP outputs keep the exact pixels"},
    SettingInfo{"AVIFQuality", T::Integer, kDefaultAvifQuality, "", D::Fixed, C::Quality, 0,
                "AVIF quality of the output"},
    SettingInfo{"AVIFSpeed", T::Integer, kDefaultAvifSpeed, "", D::Fixed, C::AvifSpeed, 0,
                "AVIF encoder speed: 0 slowest and smallest .. 10 fastest"},
    SettingInfo{"JXLQuality", T::Integer, kDefaultJxlQuality, "", D::Fixed, C::Quality, 0,
                "JPEG XL quality of the output"},
    SettingInfo{"JXLLossless", T::Bool, 0, "", D::Fixed, C::None, 0, "JPEG XL outputs keep the exact pixels"},
    SettingInfo{"PNGLevel", T::Integer, kDefaultPngLevel, "", D::Fixed, C::PngLevel, 0,
                "PNG compression level 0..9"},
    SettingInfo{"LimitSize", T::Bool, 0, "", D::Fixed, C::None, 0,
                "lossy outputs take the highest quality whose file is at most MaxSizeKB"},
    SettingInfo{"MaxSizeKB", T::Integer, kDefaultSizeLimitKB, "", D::Fixed, C::SizeLimit, 0,
                "largest size of a lossy output in KB (1024 bytes)"},
};

}  // namespace

std::span<const SettingInfo> AllSettings() {
  return kSettings;
}

std::optional<SettingInfo> FindSetting(std::string_view name) {
  // A linear scan of the table; the first row that accepts the name is returned as a copy.
  for (const SettingInfo& info : kSettings) {
    if (info.recent_count == 0) {
      if (EqualsIgnoreAsciiCase(name, info.name))
        return info;
      continue;
    }
    // A recent-list name needs the row's name, in any ASCII case, plus at least two more
    // characters: "FileSavePath7" is refused here, "filesavepath07" goes on to the digit test.
    if (name.size() < info.name.size() + 2 ||
        !EqualsIgnoreAsciiCase(name.substr(0, info.name.size()), info.name)) {
      continue;
    }
    std::string_view digits = name.substr(info.name.size());
    // Any non-digit after the prefix refuses the row, so "FileSavePath0x" matches nothing.
    if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
      continue;
    int number = 0;
    for (char c : digits)
      number = std::min(number * 10 + (c - '0'), 1000);
    // Only the names the program writes: two digits at least, 1 .. count.
    if (number >= 1 && number <= info.recent_count && (digits.size() == 2 || digits.front() != '0'))
      return info;
  }
  return std::nullopt;
}

int32_t ApplySimpleClamp(SettingClamp clamp, int32_t value) {
  switch (clamp) {
    case SettingClamp::ExtIndex:
      // An index outside the output-type items falls back to 1, the row's own default; -1 and 14
      // both give 1.
      return value >= 0 && value < kExtIndexCount ? value : 1;
    case SettingClamp::Quality:
      // Quality, PNG level, AVIF speed and size limit move to the nearest bound, so a quality
      // below kLowestQuality becomes kLowestQuality instead of the row's default.
      return std::clamp(value, int32_t{kLowestQuality}, int32_t{kHighestQuality});
    case SettingClamp::PngLevel:
      return std::clamp(value, int32_t{0}, int32_t{kHighestPngLevel});
    case SettingClamp::AvifSpeed:
      return std::clamp(value, int32_t{0}, int32_t{kHighestAvifSpeed});
    case SettingClamp::SizeLimit:
      return std::clamp(value, int32_t{1}, kMaxSizeLimitKB);
    case SettingClamp::LogoPosition:
      // Out of range gives -1, meaning no position is selected, rather than the row's default of
      // 7.
      return value >= 0 && value <= 7 ? value : -1;
    case SettingClamp::LogoScale:
      return value >= 0 && value <= kMaxLogoScale ? value : 0;
    case SettingClamp::TextPosition:
      return value >= 0 && value <= 8 ? value : 7;
    case SettingClamp::TextSize:
      return value >= kMinTextSizeTenths && value <= kMaxTextSizeTenths ? value : 30;
    case SettingClamp::Percent:
      return value >= 0 && value <= 100 ? value : 80;
    case SettingClamp::Colour:
      // Only the low 24 bits are kept: -1 (0xFFFFFFFF) becomes 0xFFFFFF, white.
      return value & 0xFFFFFF;
    // None, PaneHeight and LogoIndex come back unchanged; the last two need the screen or the logo
    // list.
    default:
      return value;
  }
}

int32_t ClampPaneHeight(int32_t value, int32_t work_area_height) {
  // The upper bound wins when the screen is too small for both.
  return std::min(std::max(value, 74), work_area_height - 300);
}

}  // namespace ornalume
