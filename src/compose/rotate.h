// SPDX-License-Identifier: MIT
#pragma once

#include "compose/raster.h"

namespace ornalume {

// Turns the picture by quarter turns, moving pixels exactly (no interpolation): code 0 none,
// 1 a quarter turn clockwise, 2 a half turn, 3 a quarter turn counter-clockwise. Quarter turns
// swap width and height. Returns false, leaving the picture as it was, when the turned copy
// cannot be allocated or the code is out of range.
[[nodiscard]] bool RotateQuarterTurns(RasterImage& image, int code);

// The same, turning through a caller-owned scratch picture that keeps its allocation from one
// photo to the next (a fresh 24-megapixel buffer costs more in page faults than the turn
// itself). Afterwards scratch holds the old pixels.
[[nodiscard]] bool RotateQuarterTurns(RasterImage& image, int code, RasterImage& scratch);

}  // namespace ornalume
