// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>

#include "platform/paths.h"

namespace ornalume::cli {

// The folder holding Skin/ and Logo/: the one given with --library, else the program's own
// folder, as the program itself uses.
inline std::string LibraryFolder(const std::optional<std::string>& option) {
  return option ? NormalizeFolderPath(*option) : ExecutableFolder();
}

}  // namespace ornalume::cli
