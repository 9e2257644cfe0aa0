// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <span>

#include "compose/codec/image_types.h"
#include "compose/raster.h"

namespace ornalume {

// The first image of a TIFF, in any layout libtiff's RGBA interface reads, as 24-bit BGR.
CodecResult DecodeTiffMemory(std::span<const uint8_t> data, RasterImage& out);

}  // namespace ornalume
