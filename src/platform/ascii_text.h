// SPDX-License-Identifier: MIT
#pragma once

#include <string_view>

namespace ornalume {

// Letter case as Windows ignores it in INI names, registry names and file names from data: only
// A-Z and a-z fold; every other byte (Chinese text included) compares exactly.
constexpr char AsciiLower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

constexpr bool EqualsIgnoreAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size())
    return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (AsciiLower(a[i]) != AsciiLower(b[i]))
      return false;
  }
  return true;
}

}  // namespace ornalume
