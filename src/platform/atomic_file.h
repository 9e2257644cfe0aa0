// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace ornalume {

// Text files the program keeps (settings, frame definitions, side files) are far below this.
inline constexpr size_t kReadWholeFileLimit = size_t{64} << 20;

// The whole content of a regular file, or nullopt when it cannot be opened or read, is not a
// regular file (a folder, a FIFO) or is larger than `max_bytes`.
std::optional<std::string> ReadWholeFile(const std::string& path, size_t max_bytes = kReadWholeFileLimit);

// Replaces the file with the bytes so that a reader sees either the old or the new content, never
// a half-written one, through an OutputFile (platform/output_file.h): a link stays a link, the old
// permission bits stay, a read-only file is refused. Returns an empty text on success, else the
// system's reason. A new file gets `new_mode` less the process's mask.
std::string WriteFileAtomically(const std::string& path, std::string_view bytes, unsigned new_mode = 0644);

}  // namespace ornalume
