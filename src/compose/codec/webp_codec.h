// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "compose/codec/image_types.h"
#include "compose/codec/row_sink.h"
#include "compose/raster.h"

namespace ornalume {

// A still WebP picture (lossy or lossless) into 24-bit BGR, alpha dropped like every photo's.
// Animations are refused as unsupported. icc, when given, receives the embedded colour profile
// (ICCP chunk), empty without one.
CodecResult DecodeWebpMemory(std::span<const uint8_t> data, RasterImage& out, std::vector<uint8_t>* icc);
CodecResult DecodeWebpMemory(std::span<const uint8_t> data, RasterImage& out);
// The same pixels handed to the sink as the incremental decoder finishes them; icc as there,
// filled before the sink's Begin. The decoder still writes into a picture of the whole size.
CodecResult DecodeWebpRows(std::span<const uint8_t> data, RowSink& sink, std::vector<uint8_t>* icc);
// Whether the file is worth reading by rows (a still, lossy picture), from its header;
// transparent tells whether it has an alpha channel.
bool WebpRowsReadable(std::span<const uint8_t> data, bool& transparent);

// The payload of the file's first chunk of this four-letter name ("ICCP", "EXIF", "XMP "), empty
// when there is none or the file's chunks do not add up to it.
std::span<const uint8_t> FindWebpChunk(std::span<const uint8_t> data, const char (&name)[5]);

// The opacity of a WebP picture that has an alpha channel, into mask; has_alpha false (mask
// untouched) for one without.
CodecResult DecodeWebpOpacityMemory(std::span<const uint8_t> data, AlphaMask& mask, bool& has_alpha);

// Size and depth from the header chunks alone; false when the data is not WebP.
bool ReadWebpHeader(std::span<const uint8_t> data, ImageHeader& header);

}  // namespace ornalume
