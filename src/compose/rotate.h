// SPDX-License-Identifier: MIT
#pragma once

#include "compose/raster.h"

namespace ornalume {

// Turns the picture by quarter turns, moving pixels exactly (no interpolation): code 0 none,
// 1 a quarter turn clockwise, 2 a half turn, 3 a quarter turn counter-clockwise. Quarter turns
// swap width and height. Returns false, leaving the picture as it was, when the turned copy
// cannot be allocated or the code is out of range.
[[nodiscard]] bool RotateQuarterTurns(RasterImage& image, int code);

}  // namespace ornalume
