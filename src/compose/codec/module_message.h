// SPDX-License-Identifier: MIT
#pragma once

// For the separately loaded modules: their reasons cross the C boundary in the caller's buffer.

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>

namespace ornalume {

// Copies as much of text as fits, always terminated.
inline void CopyModuleMessage(const std::string& text, char* message, size_t message_size) {
  if (message == nullptr || message_size == 0)
    return;
  const size_t n = std::min(text.size(), message_size - 1);
  std::memcpy(message, text.data(), n);
  message[n] = '\0';
}

}  // namespace ornalume
