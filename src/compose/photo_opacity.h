// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

#include "compose/raster.h"

namespace ornalume {

// Photos are decoded without their opacity; a canvas frame reads it on its own when the photo's
// type can carry one (PNG and WebP, chosen by the extension as the decoder is).
bool MayCarryOpacity(std::string_view path);

// The photo's opacity plane, at the photo's size as stored. False, with the mask's content
// undefined, when the photo has none, every pixel of it is opaque, or it cannot be read.
bool LoadPhotoOpacity(const std::string& path, AlphaMask& mask);

// Turns the plane by quarter turns as RotateQuarterTurns turns a picture (code 0..3). False when
// the turned copy cannot be allocated or the code is out of range.
[[nodiscard]] bool TurnOpacity(AlphaMask& mask, int code);

}  // namespace ornalume
