// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

namespace ornalume {

// The separator that folder texts end in and are joined with on this platform.
#ifdef _WIN32
inline constexpr char kFolderSeparator = '\\';
#else
inline constexpr char kFolderSeparator = '/';
#endif

// True for the characters that end a folder part of a path: the native separator, and on
// Windows also the drive colon.
bool IsFolderBoundary(char c);

// Drops leading and trailing characters with a code of 32 or less; a non-empty result gains
// one trailing separator unless it already ends in one.
std::string NormalizeFolderPath(std::string_view text);

// Drops leading and trailing characters with a code of 32 or less.
std::string TrimBlanks(std::string_view text);

// Trims the name, then removes the extension (from the last '.' on, provided no folder
// boundary follows that dot) together with its dot.
std::string StripExtension(std::string_view name);

// The identity of a file as the file system sees it, so that two spellings of one file compare
// equal: for an existing file its device and node (links, hard links and letter case on a
// case-insensitive volume included); otherwise the absolute path with links and "." / ".."
// resolved as far as it exists.
std::string FileIdentity(const std::string& path);

// Whether two folder texts name one folder as the file system decides: the same text, or two
// existing spellings of one folder (a case-insensitive volume, a link). Where neither says so,
// letter case counts, except on Windows, whose file systems ignore it.
bool SameFolder(const std::string& a, const std::string& b);

// The folder of the running executable, normalised (ends in the separator).
std::string ExecutableFolder();

// The user's temporary folder ($TMPDIR, else /tmp), normalised.
std::string TempFolder();

}  // namespace ornalume
