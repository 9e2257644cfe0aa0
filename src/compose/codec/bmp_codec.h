// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <cstdio>
#include <span>
#include <vector>

#include "compose/codec/image_types.h"
#include "compose/raster.h"

namespace ornalume {

// A BMP file: 1/4/8/16/24/32 bits per pixel, RLE4/RLE8, bit-field masks, bottom-up or
// top-down, Windows and OS/2 headers. The picture becomes 24-bit BGR; alpha is ignored.
CodecResult DecodeBmpMemory(std::span<const uint8_t> data, RasterImage& out);

// A device-independent bitmap as icons and cursors embed it: the info header first, the
// palette and pixels after it, the height counting the colour rows and the AND mask.
CodecResult DecodeIconDibMemory(std::span<const uint8_t> data, RasterImage& out);

// 24-bit uncompressed BMP with the given density.
CodecResult EncodeBmpFile(std::FILE* file, const RasterImage& image, Density density);
// The same bytes into memory; out is replaced.
CodecResult EncodeBmpMemory(const RasterImage& image, Density density, EncodedBytes& out);

}  // namespace ornalume
