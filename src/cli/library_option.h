// SPDX-License-Identifier: MIT
#pragma once

#include <iostream>
#include <optional>
#include <string>

#include "platform/library_location.h"
#include "platform/paths.h"

namespace ornalume::cli {

// The folder holding Skin/ and Logo/: the one given with --library, else the one the program
// itself uses (beside the executable, or the user's own library, seeded on first use).
inline std::string LibraryFolder(const std::optional<std::string>& option) {
  if (option)
    return NormalizeFolderPath(*option);
  const LibraryLocation location = LocateLibrary();
  for (const std::string& problem : location.problems)
    std::cerr << "ornalume-cli: frame library: " << problem << "\n";
  return location.folder;
}

}  // namespace ornalume::cli
