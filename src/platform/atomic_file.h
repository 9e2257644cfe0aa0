// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ornalume {

// The whole content of a file, or nullopt when it cannot be opened or read.
std::optional<std::string> ReadWholeFile(const std::string& path);

// Replaces the file with the bytes so that a reader sees either the old or the new content, never
// a half-written one: the bytes go to a temporary file in the same folder, are flushed to disk and
// then renamed over the target. Returns an empty text on success, else the system's reason. The
// new file keeps the old one's permission bits when there was one, else gets `new_mode`.
std::string WriteFileAtomically(const std::string& path, std::string_view bytes, unsigned new_mode = 0644);

}  // namespace ornalume
