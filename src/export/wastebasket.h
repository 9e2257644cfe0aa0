// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "compose/codec/own_module.h"

namespace ornalume {

// The file name of the wastebasket helper module, and the places it is looked for, in order:
// beside the engine, then beside the running executable.
inline constexpr const char* kTrashModuleName = "libornalume_trash.so";
std::vector<std::filesystem::path> TrashModuleLocations();

struct TrashOutcome {
  bool moved = false;
  std::string reason;  // why not, when not moved
};

// The user's wastebasket, reached through the helper module, which is the only part of the
// engine that needs Qt. A missing or foreign module leaves a wastebasket that keeps every file
// where it is and says why.
class Wastebasket {
 public:
  // Loads the module of that name from the places above; a test names one that is not there.
  explicit Wastebasket(const char* module_file_name = kTrashModuleName);

  TrashOutcome Move(const std::filesystem::path& file) const;

 private:
  OwnModule module_;
};

// The program's own wastebasket, loaded on the first file sent there, once per process.
const Wastebasket& DesktopWastebasket();

}  // namespace ornalume
