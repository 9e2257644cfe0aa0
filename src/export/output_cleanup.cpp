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

// The extension comes from the format's info, not from outputExt, so ".jpg" and ".JPG" yield the
// same pattern.
std::string CleanupPatternFor(std::string_view outputExt) {
  std::string pattern(1, '*');
  pattern.append(InfoOf(OutputFormatOf(outputExt)).extension);
  return pattern;
}

CleanupOutcome DeleteOutputFiles(const std::string& folder, std::string_view outputExt, bool toTrash,
                                 const std::vector<std::string>& listedPhotos) {
  // toTrash picks the desktop wastebasket; false passes nullptr, meaning permanent removal.
  return DeleteOutputFiles(folder, outputExt, toTrash ? &DesktopWastebasket() : nullptr, listedPhotos);
}

CleanupPlan PlanOutputCleanup(const std::string& folder, std::string_view outputExt,
                              const std::vector<std::string>& listedPhotos) {
  CleanupPlan plan;
  plan.folder = folder;
  const std::string wanted = CleanupPatternFor(outputExt).substr(1);  // ".BMP", ".JPG", ".PNG", …
  std::set<std::string> spare;
  // Listed photos are compared through FileIdentity on both sides rather than as raw path strings.
  for (const std::string& photo : listedPhotos)
    spare.insert(FileIdentity(photo));

  std::error_code error;
  fs::directory_iterator it(fs::path(folder), error);
  // A folder that cannot be listed gives an empty plan, so nothing is deleted.
  if (error)
    return plan;
  for (const fs::directory_entry& entry : it) {
    std::error_code typeError;
    // Folders, and entries whose type cannot be read, are skipped.
    if (!entry.is_regular_file(typeError))
      continue;
    const std::string name = entry.path().filename().string();
    const size_t dot = name.rfind('.');
    // The extension runs from the last dot and is compared ignoring case: "a.jpg.bak" is left
    // alone, while a file named just ".jpg" matches.
    if (dot == std::string::npos || !EqualsIgnoreAsciiCase(std::string_view(name).substr(dot), wanted))
      continue;
    if (spare.count(FileIdentity(entry.path().string())) > 0) {
      ++plan.spared;
      continue;
    }
    plan.victims.push_back(entry.path().string());
  }
  // Sorting gives name order, since directory_iterator order is unspecified.
  std::sort(plan.victims.begin(), plan.victims.end());
  return plan;
}

CleanupOutcome DeletePlannedFiles(const CleanupPlan& plan, bool toTrash) {
  return DeletePlannedFiles(plan, toTrash ? &DesktopWastebasket() : nullptr);
}

CleanupOutcome DeletePlannedFiles(const CleanupPlan& plan, const Wastebasket* trash) {
  CleanupOutcome outcome;
  outcome.spared = plan.spared;
  // A failure does not stop the loop; each remaining file is still tried.
  for (const std::string& name : plan.victims) {
    const fs::path victim(name);
    TrashOutcome gone;
    if (trash != nullptr) {
      gone = trash->Move(victim);
    } else {
      std::error_code removeError;
      // fs::remove returns false without an error when the file is already gone, which gets its
      // own reason text.
      gone.moved = fs::remove(victim, removeError) && !removeError;
      if (!gone.moved)
        gone.reason = victim.string() + ": " + (removeError ? removeError.message() : "already gone");
    }
    // Only the first failure's reason is kept; later ones just add to the count.
    if (gone.moved)
      ++outcome.removed;
    else if (outcome.failed++ == 0)
      outcome.failure = gone.reason;
  }
  return outcome;
}

CleanupOutcome DeleteOutputFiles(const std::string& folder, std::string_view outputExt,
                                 const Wastebasket* trash, const std::vector<std::string>& listedPhotos) {
  return DeletePlannedFiles(PlanOutputCleanup(folder, outputExt, listedPhotos), trash);
}

}  // namespace ornalume
