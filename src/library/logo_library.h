// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ornalume {

class Collation;

// An index into the logo list: 0 "无" (no logo), n >= 1 the n-th logo, -1 nothing selected.
using LogoRef = int32_t;
inline constexpr LogoRef kLogoNoSelection = -1;
inline constexpr LogoRef kLogoNone = 0;

// A position code 0..7 (TopLeft .. BottomRight); -1 nothing selected, and then no logo is drawn.
using LogoPosition = int32_t;
inline constexpr LogoPosition kLogoBottomRight = 7;

// The captions of the eight positions, in code order.
inline constexpr const char* kLogoPositionCaptions[8] = {"左上",   "上居中", "右上",   "左居中",
                                                         "右居中", "左下",   "下居中", "右下"};

// The caption of entry 0.
inline constexpr const char* kNoLogoCaption = "无";

struct LogoEntry {
  std::string name;  // what the drop-downs show
  std::string file;  // the file's real path; empty for entry 0
};

// "无" then one entry per "*.PNG" file of the folder (case ignored), named without its extension
// and sorted without regard to case by the collation.
std::vector<LogoEntry> ListLogos(const std::string& logo_folder, const Collation& collation);

// `ExeFolder` + "Logo" + separator.
std::string LogoFolderOf(const std::string& exe_folder);

// Which logo a photo is given and where it goes: the defaults the window shows, a photo's own
// settings and what a run gives a photo without settings are all this one record.
struct LogoChoice {
  LogoRef LogoIndex = kLogoNone;
  LogoPosition LogoPos = kLogoBottomRight;
  bool LogoInPic = true;  // on the photo, else on the frame's border
  friend bool operator==(const LogoChoice&, const LogoChoice&) = default;
};

// Resolves the stored "Logo", "LogoPos" and "OnPic" values (read by the caller with the defaults
// -1, 7 and true) against a list of `entry_count` entries, "无" included, to what the default
// logo drop-downs end up showing (-1 where they show no selection).
LogoChoice ResolveLogoDefaults(int entry_count, int32_t stored_logo, int32_t stored_position,
                               bool stored_on_picture);

}  // namespace ornalume
