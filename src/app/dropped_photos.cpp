// SPDX-License-Identifier: MIT
#include "app/dropped_photos.h"

#include <algorithm>
#include <filesystem>

#include "compose/codec/image_reader.h"
#include "platform/collation.h"

namespace ornalume {

namespace {

namespace fs = std::filesystem;

// Judges the picture type from the name alone through DecoderForName; the file's contents are not
// opened here.
bool IsPicture(const std::string& path) {
  return DecoderForName(path) != ImageFileType::Unknown;
}

// Appends the folder's pictures, then walks each subfolder. A folder that cannot be opened, or an
// error part way through the listing, ends the listing silently; entries gathered before the error
// are still sorted and added.
void AddFolder(const fs::path& folder, bool recursive, const Collation& collation,
               std::vector<std::string>& out) {
  std::vector<std::string> files;
  std::vector<std::string> folders;
  std::error_code error;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().string();
    // A leading dot marks a hidden entry, and this applies to files and folders alike.
    if (name.empty() || name.front() == '.') {
      continue;
    }
    std::error_code kind;
    if (it->is_regular_file(kind) && IsPicture(name)) {
      files.push_back(name);
    } else if (recursive && it->symlink_status(kind).type() == fs::file_type::directory) {
      folders.push_back(name);
    }
  }
  auto byName = [&collation](const std::string& a, const std::string& b) {
    return collation.LessIgnoreCase(a, b);
  };
  // Both lists are sorted after they are collected, so the output does not depend on the order in
  // which the directory lists its entries.
  std::sort(files.begin(), files.end(), byName);
  std::sort(folders.begin(), folders.end(), byName);
  for (const std::string& name : files) {
    out.push_back((folder / name).string());
  }
  for (const std::string& name : folders) {
    AddFolder(folder / name, recursive, collation, out);
  }
}

}  // namespace

std::vector<std::string> PhotosFromDrop(const std::vector<std::string>& paths, bool recursive,
                                        const Collation& collation) {
  std::vector<std::string> photos;
  for (const std::string& path : paths) {
    std::error_code error;
    const fs::path given(path);
    // is_directory follows links, so a dropped link to a folder is still walked at its top level.
    if (fs::is_directory(given, error)) {
      AddFolder(given, recursive, collation, photos);
    } else if (fs::is_regular_file(given, error) && IsPicture(path)) {
      photos.push_back(path);
    }
  }
  return photos;
}

}  // namespace ornalume
