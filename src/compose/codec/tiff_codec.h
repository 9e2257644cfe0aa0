// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <cstdio>
#include <span>
#include <vector>

#include "compose/codec/image_types.h"
#include "compose/codec/row_sink.h"
#include "compose/raster.h"

namespace ornalume {

// The first image of a TIFF, in any layout libtiff's RGBA interface reads, as 24-bit BGR. icc,
// when given, receives the embedded colour profile (tag 34675), empty without one.
CodecResult DecodeTiffMemory(std::span<const uint8_t> data, RasterImage& out, std::vector<uint8_t>* icc);
CodecResult DecodeTiffMemory(std::span<const uint8_t> data, RasterImage& out);
// The same pixels handed to the sink a band of rows at a time, every layout DecodeTiffMemory
// reads (strips and tiles alike, the Orientation tag's flips included); icc as there, filled
// before the sink's Begin.
CodecResult DecodeTiffRows(std::span<const uint8_t> data, RowSink& sink, std::vector<uint8_t>* icc);
// The same from the open file, read where libtiff asks: even an uncompressed picture's bytes are
// never held whole.
CodecResult DecodeTiffFileRows(std::FILE* file, RowSink& sink, std::vector<uint8_t>* icc);

}  // namespace ornalume
