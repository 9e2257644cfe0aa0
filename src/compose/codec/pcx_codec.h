// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <span>

#include "compose/codec/image_types.h"
#include "compose/raster.h"

namespace ornalume {

// ZSoft PCX: 1-bit mono, 1-bit × 4 planes (EGA), 2/4-bit packed, 8-bit palette, 8-bit × 3 or
// 4 planes (colour), raw or run-length encoded.
CodecResult DecodePcxMemory(std::span<const uint8_t> data, RasterImage& out);

}  // namespace ornalume
