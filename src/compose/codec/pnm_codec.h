// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <span>

#include "compose/codec/image_types.h"
#include "compose/raster.h"

namespace ornalume {

// Portable bitmap, greymap and pixmap (P1–P6), text and binary, samples up to 16 bits.
CodecResult DecodePnmMemory(std::span<const uint8_t> data, RasterImage& out);

struct PnmHeader {
  int kind = 0;  // 1–6 as in "P1"–"P6"
  int width = 0;
  int height = 0;
  int max_value = 1;
  size_t data_pos = 0;  // first byte after the header
};

// Parses the text header; false when it is not a complete PNM header.
bool ParsePnmHeader(std::span<const uint8_t> data, PnmHeader& header);

}  // namespace ornalume
