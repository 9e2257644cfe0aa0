// SPDX-License-Identifier: MIT
#include "platform/file_lookup.h"

#include <filesystem>

#include "platform/ascii_text.h"

namespace ornalume {

namespace fs = std::filesystem;

// Tries the exact spelling first, so an exact match wins over case variants and costs no folder
// scan. symlink_status also counts a dangling link as present. An empty name gives nullopt without
// touching the disk.
std::optional<std::string> FindInFolderIgnoreCase(const std::string& folder, std::string_view name) {
  if (name.empty())
    return std::nullopt;
  std::error_code error;
  fs::path exact = fs::path(folder) / std::string(name);
  if (fs::exists(fs::symlink_status(exact, error)))
    return exact.string();
  std::optional<std::string> found;
  // A folder that cannot be opened, or an error partway through, ends the scan with whatever was
  // found so far, possibly nothing.
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    std::string entry = it->path().filename().string();
    // Among case variants the byte-wise smallest wins: for "Readme" and "README", "README" is
    // chosen because 'E' (0x45) sorts before 'e' (0x65).
    if (EqualsIgnoreAsciiCase(entry, name) && (!found || entry < fs::path(*found).filename().string())) {
      found = it->path().string();  // the smallest spelling, so the choice does not depend on the scan
    }
  }
  return found;
}

std::string ResolvePathIgnoreCase(const std::string& folder, std::string_view relative) {
  std::string current = folder;
  size_t begin = 0;
  // The `<=` lets the part after the last separator be handled. Afterwards begin is size + 1 and
  // the loop ends. An empty relative path returns folder unchanged.
  while (begin <= relative.size()) {
    size_t end = relative.find_first_of("/\\", begin);
    if (end == std::string_view::npos)
      end = relative.size();
    std::string_view part = relative.substr(begin, end - begin);
    begin = end + 1;
    // Doubled, leading or trailing separators give empty parts, which are skipped.
    if (part.empty())
      continue;
    std::optional<std::string> found = FindInFolderIgnoreCase(current, part);
    if (!found) {
      fs::path rest = fs::path(current) / std::string(part);
      // The unresolved remainder is appended part by part, still skipping empty parts, so "a\\\\b"
      // contributes "a/b".
      for (; begin < relative.size();) {
        size_t next = relative.find_first_of("/\\", begin);
        if (next == std::string_view::npos)
          next = relative.size();
        if (next > begin)
          rest /= std::string(relative.substr(begin, next - begin));
        begin = next + 1;
      }
      return rest.string();
    }
    current = *found;
  }
  return current;
}

std::vector<std::string> ListFilesWithExtension(const std::string& folder, std::string_view extension) {
  std::vector<std::string> names;
  std::error_code error;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    std::error_code type_error;
    if (!it->is_regular_file(type_error))
      continue;  // follows links, as the Windows scan sees targets
    std::string name = it->path().filename().string();
    // This guard keeps the dot index below in range. For extension "bmp", "a.BMP" passes, and so
    // does ".bmp" itself (4 is not less than 4), while "abmp" fails the dot test.
    if (name.size() < extension.size() + 1)
      continue;
    if (name[name.size() - extension.size() - 1] != '.')
      continue;
    if (!EqualsIgnoreAsciiCase(std::string_view(name).substr(name.size() - extension.size()), extension))
      continue;
    names.push_back(std::move(name));
  }
  return names;
}

}  // namespace ornalume
