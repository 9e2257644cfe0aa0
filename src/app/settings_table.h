// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace ornalume {

enum class SettingType { Bool, Integer, Text };

// How a value read from the store is brought into range by the part of the program that uses it.
enum class SettingClamp {
  None,
  ExtIndex,      // outside 0..kExtIndexCount - 1 counts as 1
  PaneHeight,    // 74 .. work-area height - 300
  LogoIndex,     // -1 means "first logo if any"; past the list's end means its last entry
  LogoPosition,  // outside 0..7 means no selection
  LogoScale,     // outside 0..kMaxLogoScale means the logo's own size (0)
  Quality,       // 1..100, the nearest
  PngLevel,      // 0..9, the nearest
  AvifSpeed,     // 0..10, the nearest
  SizeLimit,     // 1..kMaxSizeLimitKB, the nearest
  TextPosition,  // outside 0..8 means bottom right (7); 8 tiles the text
  TextSize,      // outside kMinTextSizeTenths..kMaxTextSizeTenths means the default (30)
  Percent,       // outside 0..100 means the default (80)
  Colour,        // only the low 24 bits (0xRRGGBB) count
};

// How many output-type items "ExtIndex" chooses among.
inline constexpr int32_t kExtIndexCount = 14;

// The largest "MaxSizeKB" the size limit takes (about 10 GB), and what it starts at.
inline constexpr int32_t kMaxSizeLimitKB = 10000000;
inline constexpr int32_t kDefaultSizeLimitKB = 1024;

// The text watermark's size in tenths of a percent of the photo's short side.
inline constexpr int32_t kMinTextSizeTenths = 5;
inline constexpr int32_t kMaxTextSizeTenths = 500;

// The largest logo width, in percent of the photo's width, that "LogoScale" accepts.
inline constexpr int32_t kMaxLogoScale = 100;

// How a default that depends on the running program is found.
enum class SettingDefault {
  Fixed,           // the table's own value
  ExeFolder,       // the program's folder
  WorkAreaSeventh  // the screen's work-area height div 7
};

// One value of the settings key. Recent lists are one row each, standing for prefix + 01 .. 10.
struct SettingInfo {
  std::string_view name;
  SettingType type;
  int32_t default_number;  // for Bool and Integer
  std::string_view default_text;
  SettingDefault default_kind;
  SettingClamp clamp;
  int recent_count;  // > 0 for a numbered recent list
  std::string_view meaning;
};

// Every value the program reads or writes, in the order of the settings table.
std::span<const SettingInfo> AllSettings();

// The row for a value name (matched regardless of ASCII case), including "FileSavePath07" style
// names of a recent list; nullopt for a name the program never uses.
std::optional<SettingInfo> FindSetting(std::string_view name);

// Applies a clamp that needs no outside knowledge (every one but PaneHeight and LogoIndex); other clamps need
// the screen or the logo list and are left to their owners.
int32_t ApplySimpleClamp(SettingClamp clamp, int32_t value);

// Clamps the upper pane's height to 74 .. work_area_height - 300.
int32_t ClampPaneHeight(int32_t value, int32_t work_area_height);

}  // namespace ornalume
