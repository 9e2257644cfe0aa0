// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <span>

#include "compose/codec/image_types.h"
#include "compose/raster.h"

namespace ornalume {

// Truevision Targa: colour-mapped, true-colour (15/16/24/32 bits) and grey, raw or RLE, with
// the origin at any corner.
CodecResult DecodeTgaMemory(std::span<const uint8_t> data, RasterImage& out);

}  // namespace ornalume
