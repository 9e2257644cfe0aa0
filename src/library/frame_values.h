// SPDX-License-Identifier: MIT
#pragma once

#include <string_view>

#include "library/frame_skin.h"

namespace ornalume {

// Two INI integers separated by the space character (not a tab or comma). A single number is
// the second of the pair; a number that does not parse is 0.
IntPair ParseIntPair(std::string_view text);

}  // namespace ornalume
