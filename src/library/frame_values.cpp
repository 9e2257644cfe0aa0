// SPDX-License-Identifier: MIT
#include "library/frame_values.h"

#include "platform/ini_profile.h"
#include "platform/paths.h"

namespace ornalume {

// "10 20" gives {10, 20}; "5" has no space, so first is empty and the result is {0, 5}; in "1 2 3"
// the rest "2 3" is cut at its space, giving {1, 2}.
IntPair ParseIntPair(std::string_view text) {
  std::string trimmed = TrimBlanks(text);
  if (trimmed.empty())
    return {};
  std::string_view all(trimmed);
  size_t space = all.find(' ');
  std::string_view first = space == std::string_view::npos ? std::string_view() : all.substr(0, space);
  std::string rest = TrimBlanks(space == std::string_view::npos ? all : all.substr(space + 1));
  if (size_t inner = rest.find(' '); inner != std::string::npos)
    rest.resize(inner);
  return IntPair{ParseIniInteger(first, 0), ParseIniInteger(rest, 0)};
}

}  // namespace ornalume
