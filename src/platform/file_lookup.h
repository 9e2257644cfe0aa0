// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ornalume {

// File names from data are found as Windows finds them: regardless of ASCII letter case, even on
// a case-sensitive file system. An exact match is preferred when several names differ only in case.

// The path of the entry `name` in `folder`, as spelled on disk, or nullopt when there is none.
std::optional<std::string> FindInFolderIgnoreCase(const std::string& folder, std::string_view name);

// Resolves a relative path (parts separated by '/' or '\') part by part below `folder`. When a
// part is not found, the rest is appended as given, so the result names where the file would be.
std::string ResolvePathIgnoreCase(const std::string& folder, std::string_view relative);

// The names (not paths) of the regular files directly in `folder` that end in "." + extension,
// regardless of case, as "*.EXT" matches. Hidden files count; folders do not. Unsorted. A missing
// folder gives an empty list.
std::vector<std::string> ListFilesWithExtension(const std::string& folder, std::string_view extension);

}  // namespace ornalume
