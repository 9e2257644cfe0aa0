// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

#include "compose/raster.h"

namespace ornalume {

// Blends srcRect of src over destRect of dest through mask (the size of src, same coordinates):
// d := (a * s + (255 - a) * d + 255) >> 8 for each of the three bytes.
// The source rectangle is cut to the source, the destination's left/top are raised to 0 and its
// right/bottom cut to the destination; the area then starts at both clamped top-left corners, so
// cutting the destination on the left does not shift the source. Nothing outside dest is written.
void BlendWithMask(RasterImage& dest, Rect destRect, const RasterImage& src, Rect srcRect,
                   const AlphaMask& mask);
// The part of that blend that falls on destination rows [rowBegin, rowEnd). Blending a rectangle
// band by band, in any order of bands, writes the bytes of blending it at once.
void BlendWithMaskRows(RasterImage& dest, Rect destRect, const RasterImage& src, Rect srcRect,
                       const AlphaMask& mask, int rowBegin, int rowEnd);
// The same blend over `width` pixels of one row: d and s 3 bytes a pixel, a one.
void BlendMaskedRow(uint8_t* d, const uint8_t* s, const uint8_t* a, int width);

}  // namespace ornalume
