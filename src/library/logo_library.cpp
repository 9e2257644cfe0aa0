// SPDX-License-Identifier: MIT
#include "library/logo_library.h"

#include <algorithm>

#include "platform/collation.h"
#include "platform/file_lookup.h"
#include "platform/paths.h"

namespace ornalume {

std::string LogoFolderOf(const std::string& exe_folder) {
  return exe_folder + "Logo" + std::string(1, kFolderSeparator);
}

std::vector<LogoEntry> ListLogos(const std::string& logo_folder, const Collation& collation) {
  std::vector<LogoEntry> logos;
  for (std::string& file : ListFilesWithExtension(logo_folder, "PNG")) {
    std::string name = StripExtension(file);
    logos.push_back(LogoEntry{std::move(name), logo_folder + file});
  }
  std::sort(logos.begin(), logos.end(),
            [&](const LogoEntry& a, const LogoEntry& b) { return collation.LessIgnoreCase(a.name, b.name); });
  // Inserted after sorting so "无" stays first whatever the collation does.
  logos.insert(logos.begin(), LogoEntry{kNoLogoCaption, ""});
  return logos;
}

// With 3 entries a stored 5 becomes 2; with 1 entry a stored -1 becomes 0; with 0 entries -1
// becomes 0, then -1, shown as no selection.
LogoChoice ResolveLogoDefaults(int entry_count, int32_t stored_logo, int32_t stored_position,
                               bool stored_on_picture) {
  LogoChoice defaults;
  int32_t logo = stored_logo;
  if (logo == -1)
    logo = entry_count > 1 ? 1 : 0;
  if (logo >= entry_count)
    logo = entry_count - 1;
  // A drop-down given an index it does not have shows no selection.
  defaults.LogoIndex = logo >= 0 ? logo : kLogoNoSelection;
  // Any position outside 0..7 becomes no selection.
  defaults.LogoPos = stored_position >= 0 && stored_position < 8 ? stored_position : kLogoNoSelection;
  defaults.LogoInPic = stored_on_picture;
  return defaults;
}

}  // namespace ornalume
