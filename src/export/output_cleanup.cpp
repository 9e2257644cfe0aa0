// SPDX-License-Identifier: MIT
#include "export/output_cleanup.h"

#include <algorithm>
#include <filesystem>
#include <set>

#include "export/export_options.h"
#include "export/wastebasket.h"
#include "platform/ascii_text.h"
#include "platform/paths.h"

namespace ornalume {

namespace {

namespace fs = std::filesystem;

}  // namespace

std::string CleanupPatternFor(std::string_view outputExt) {
  std::string pattern(1, '*');
  pattern.append(InfoOf(OutputFormatOf(outputExt)).extension);
  return pattern;
}

CleanupOutcome DeleteOutputFiles(const std::string& folder, std::string_view outputExt, bool toTrash,
                                 const std::vector<std::string>& listedPhotos) {
  return DeleteOutputFiles(folder, outputExt, toTrash ? &DesktopWastebasket() : nullptr, listedPhotos);
}

CleanupOutcome DeleteOutputFiles(const std::string& folder, std::string_view outputExt,
                                 const Wastebasket* trash, const std::vector<std::string>& listedPhotos) {
  CleanupOutcome outcome;
  const std::string wanted = CleanupPatternFor(outputExt).substr(1);  // ".BMP", ".JPG", ".PNG", …
  std::set<std::string> spare;
  for (const std::string& photo : listedPhotos)
    spare.insert(FileIdentity(photo));

  std::error_code error;
  fs::directory_iterator it(fs::path(folder), error);
  if (error)
    return outcome;
  std::vector<fs::path> victims;
  for (const fs::directory_entry& entry : it) {
    std::error_code typeError;
    if (!entry.is_regular_file(typeError))
      continue;
    const std::string name = entry.path().filename().string();
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos || !EqualsIgnoreAsciiCase(std::string_view(name).substr(dot), wanted))
      continue;
    if (spare.count(FileIdentity(entry.path().string())) > 0) {
      ++outcome.spared;
      continue;
    }
    victims.push_back(entry.path());
  }
  for (const fs::path& victim : victims) {
    TrashOutcome gone;
    if (trash != nullptr) {
      gone = trash->Move(victim);
    } else {
      std::error_code removeError;
      gone.moved = fs::remove(victim, removeError) && !removeError;
      if (!gone.moved)
        gone.reason = victim.string() + ": " + (removeError ? removeError.message() : "already gone");
    }
    if (gone.moved)
      ++outcome.removed;
    else if (outcome.failed++ == 0)
      outcome.failure = gone.reason;
  }
  return outcome;
}

}  // namespace ornalume
