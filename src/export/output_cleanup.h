// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace ornalume {

class Wastebasket;

// "*.BMP" for ".BMP"/".bmp", "*.JPG" for ".JPG"/".jpg", "*.PNG" for ".PNG"/".png" and so on for
// every item of the output-type list (matched regardless of case).
std::string CleanupPatternFor(std::string_view outputExt);

struct CleanupOutcome {
  int removed = 0;
  int failed = 0;
  int spared = 0;       // files of the output type that are listed photos
  std::string failure;  // why the first file that failed was kept
};

// What a clean-up of `folder` would delete: every file (not folder) directly in it whose
// extension matches the output type, except the listed photos, in name order.
struct CleanupPlan {
  std::string folder;
  std::vector<std::string> victims;
  int spared = 0;  // files of the output type that are listed photos
};
CleanupPlan PlanOutputCleanup(const std::string& folder, std::string_view outputExt,
                              const std::vector<std::string>& listedPhotos);
// Deletes the plan's files into the wastebasket, or permanently when there is none.
CleanupOutcome DeletePlannedFiles(const CleanupPlan& plan, const Wastebasket* trash);
CleanupOutcome DeletePlannedFiles(const CleanupPlan& plan, bool toTrash);

// Deletes every file (not folder) directly in `folder` whose extension matches the output type,
// to the user's trash when toTrash, else permanently. Files that are listed photos are the run's
// inputs and are never deleted. Nothing is asked or shown; the outcome is only informative.
CleanupOutcome DeleteOutputFiles(const std::string& folder, std::string_view outputExt, bool toTrash,
                                 const std::vector<std::string>& listedPhotos);
// The same into the given wastebasket, or permanently when there is none. A file the wastebasket
// does not take is kept, never deleted instead, and counts as failed.
CleanupOutcome DeleteOutputFiles(const std::string& folder, std::string_view outputExt,
                                 const Wastebasket* trash, const std::vector<std::string>& listedPhotos);

}  // namespace ornalume
