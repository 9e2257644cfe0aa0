// SPDX-License-Identifier: MIT
#include "platform/paths.h"

#include "platform/ascii_text.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#endif

namespace ornalume {

// On Windows the drive colon also counts, so StripExtension stops at it just as it stops at a
// separator.
bool IsFolderBoundary(char c) {
#ifdef _WIN32
  return c == '\\' || c == '/' || c == ':';
#else
  return c == '/';
#endif
}

std::string TrimBlanks(std::string_view text) {
  size_t first = 0;
  size_t last = text.size();
  // The cast keeps bytes of 128 and above, such as UTF-8 parts, from reading as negative and being
  // trimmed. Codes up to 32 cover the space, tab, CR, LF and the other control characters.
  while (first < last && static_cast<unsigned char>(text[first]) <= 32)
    ++first;
  while (last > first && static_cast<unsigned char>(text[last - 1]) <= 32)
    --last;
  return std::string(text.substr(first, last - first));
}

std::string NormalizeFolderPath(std::string_view text) {
  std::string folder = TrimBlanks(text);
  // For example, " /data " becomes "/data/" and "/data/" stays as it is. An all-blank text stays
  // empty rather than turning into a bare separator.
  if (!folder.empty() && folder.back() != kFolderSeparator)
    folder.push_back(kFolderSeparator);
  return folder;
}

std::string StripExtension(std::string_view name) {
  std::string trimmed = TrimBlanks(name);
  // Scans from the end, and `i-- > 0` ends cleanly on an empty name. In "a/b.tar.gz" the last dot
  // is met first, giving "a/b.tar". In "dir.v1/photo" the separator is met first, so nothing is
  // cut.
  for (size_t i = trimmed.size(); i-- > 0;) {
    if (IsFolderBoundary(trimmed[i]))
      break;
    if (trimmed[i] == '.') {
      trimmed.resize(i);
      break;
    }
  }
  return trimmed;
}

std::string FileIdentity(const std::string& path) {
#ifndef _WIN32
  // An existing file is known by its device and node: a hard link, or another letter case on a
  // case-insensitive volume, is the same file under another name.
  struct stat info {};
  if (::stat(path.c_str(), &info) == 0) {
    char key[48];
    // The buffer has room for two 20-digit 64-bit numbers plus "#", ":" and the terminator (43
    // bytes).
    std::snprintf(key, sizeof key, "#%ju:%ju", static_cast<uintmax_t>(info.st_dev),
                  static_cast<uintmax_t>(info.st_ino));
    return key;
  }
#endif
  std::error_code error;
  const std::filesystem::path given(path);
  std::filesystem::path canonical = std::filesystem::weakly_canonical(given, error);
  // When resolving fails, the path as given is still normalised lexically, so "a/./b" and "a/b"
  // compare equal.
  return (error ? given : canonical).lexically_normal().string();
}

bool SameFolder(const std::string& a, const std::string& b) {
  if (a == b)
    return true;
  std::error_code error;
  // `equivalent` reports an error when either folder does not exist, and the code then falls
  // through to the textual rule below.
  if (std::filesystem::equivalent(std::filesystem::path(a), std::filesystem::path(b), error) && !error)
    return true;
#ifdef _WIN32
  return EqualsIgnoreAsciiCase(a, b);
#else
  return false;
#endif
}

std::string ExecutableFolder() {
  std::error_code error;
#ifdef _WIN32
  wchar_t buffer[MAX_PATH * 4];
  DWORD length = GetModuleFileNameW(nullptr, buffer, static_cast<DWORD>(std::size(buffer)));
  std::filesystem::path exe(std::wstring(buffer, length));
#else
  // Reading /proc/self/exe fails where it is not available. The current folder is then used
  // instead.
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
#endif
  if (error || exe.empty())
    return NormalizeFolderPath(std::filesystem::current_path(error).string());
  return NormalizeFolderPath(exe.parent_path().string());
}

std::string TempFolder() {
#ifdef _WIN32
  std::error_code error;
  return NormalizeFolderPath(std::filesystem::temp_directory_path(error).string());
#else
  const char* tmp = std::getenv("TMPDIR");
  // A set but empty TMPDIR is treated like an unset one.
  return NormalizeFolderPath(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp");
#endif
}

}  // namespace ornalume
