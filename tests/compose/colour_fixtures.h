// SPDX-License-Identifier: MIT
// Colour profiles made by lcms2 for the colour tests.
#pragma once

#include <cstdint>
#include <vector>

namespace ornalume::testing {

// Adobe RGB (1998) as its primaries and a 2.2 gamma describe it, as an ICC profile.
std::vector<uint8_t> AdobeRgbProfile();

}  // namespace ornalume::testing
