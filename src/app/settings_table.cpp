// SPDX-License-Identifier: MIT
#include "app/settings_table.h"

#include <algorithm>
#include <array>

#include "platform/ascii_text.h"

namespace ornalume {

namespace {

using T = SettingType;
using C = SettingClamp;
using D = SettingDefault;

constexpr std::array kSettings = {
    SettingSpec{"ExtIndex", T::Integer, 1, "", D::Fixed, C::ExtIndex, 0,
                "output extension: 0 .JPG, 1 .BMP, 2 .jpg, 3 .bmp"},
    SettingSpec{"JPEGQuality", T::Integer, 95, "", D::Fixed, C::None, 0, "JPEG quality of the output"},
    SettingSpec{"UseNewPath", T::Bool, 1, "", D::Fixed, C::None, 0, "save the outputs into a chosen folder"},
    SettingSpec{"FileSavePath", T::Text, 0, "", D::Fixed, C::None, 10, "recent output folders, newest first"},
    SettingSpec{"MoveToRecy", T::Bool, 0, "", D::Fixed, C::None, 0, "old output files go to the trash"},
    SettingSpec{"AppendStr", T::Bool, 0, "", D::Fixed, C::None, 0, "append the frame's name to output names"},
    SettingSpec{"KeepSize", T::Bool, 1, "", D::Fixed, C::None, 0,
                "photo and frame together keep the target size"},
    SettingSpec{"ReSize", T::Bool, 0, "", D::Fixed, C::None, 0, "resize the photo to the target size"},
    SettingSpec{"NWidth", T::Integer, 800, "", D::Fixed, C::None, 0, "target width in pixels"},
    SettingSpec{"NHeight", T::Integer, 600, "", D::Fixed, C::None, 0, "target height in pixels"},
    SettingSpec{"AspectType", T::Integer, 0, "", D::Fixed, C::None, 0,
                "0 by width, 1 by height, 2 exact size"},
    SettingSpec{"ReFilter", T::Integer, 1, "", D::Fixed, C::None, 0,
                "resampling filter: 0 none, 1 Lanczos-3"},
    SettingSpec{"OnlyZOut", T::Bool, 1, "", D::Fixed, C::None, 0, "never enlarge a photo when resizing"},
    SettingSpec{"RecentName", T::Text, 0, "", D::Fixed, C::None, 10,
                "recent frame display names, newest first"},
    SettingSpec{"AddFilePath", T::Text, 0, "", D::ExeFolder, C::None, 0,
                "folder the add-photos dialog opens in"},
    SettingSpec{"TPHeight", T::Integer, 0, "", D::WorkAreaSeventh, C::PaneHeight, 0,
                "height of the photo list pane"},
    SettingSpec{"Logo", T::Integer, -1, "", D::Fixed, C::LogoIndex, 0,
                "default logo (index into the logo list)"},
    SettingSpec{"LogoPos", T::Integer, 7, "", D::Fixed, C::LogoPosition, 0, "default logo position 0..7"},
    SettingSpec{"OnPic", T::Bool, 1, "", D::Fixed, C::None, 0, "default: logo on the photo area"},
};

}  // namespace

std::span<const SettingSpec> AllSettings() {
  return kSettings;
}

std::optional<SettingSpec> FindSetting(std::string_view name) {
  for (const SettingSpec& spec : kSettings) {
    if (spec.recent_count == 0) {
      if (EqualsIgnoreAsciiCase(name, spec.name))
        return spec;
      continue;
    }
    if (name.size() < spec.name.size() + 2 ||
        !EqualsIgnoreAsciiCase(name.substr(0, spec.name.size()), spec.name)) {
      continue;
    }
    std::string_view digits = name.substr(spec.name.size());
    if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
      continue;
    int number = 0;
    for (char c : digits)
      number = std::min(number * 10 + (c - '0'), 1000);
    // Only the names the program writes: two digits at least, 1 .. count.
    if (number >= 1 && number <= spec.recent_count && (digits.size() == 2 || digits.front() != '0'))
      return spec;
  }
  return std::nullopt;
}

int32_t ApplySimpleClamp(SettingClamp clamp, int32_t value) {
  switch (clamp) {
    case SettingClamp::ExtIndex:
      return value >= 0 && value <= 3 ? value : 1;
    case SettingClamp::LogoPosition:
      return value >= 0 && value <= 7 ? value : -1;
    default:
      return value;
  }
}

int32_t ClampPaneHeight(int32_t value, int32_t work_area_height) {
  // The upper bound wins when the screen is too small for both.
  return std::min(std::max(value, 74), work_area_height - 300);
}

}  // namespace ornalume
