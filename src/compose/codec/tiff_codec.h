// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "compose/codec/image_types.h"
#include "compose/raster.h"

namespace ornalume {

// The first image of a TIFF, in any layout libtiff's RGBA interface reads, as 24-bit BGR. icc,
// when given, receives the embedded colour profile (tag 34675), empty without one.
CodecResult DecodeTiffMemory(std::span<const uint8_t> data, RasterImage& out, std::vector<uint8_t>* icc);
CodecResult DecodeTiffMemory(std::span<const uint8_t> data, RasterImage& out);

}  // namespace ornalume
