// SPDX-License-Identifier: MIT
// Phone photo formats written by their own reference libraries; empty when the library
// refuses. Used by the tests and by the sample maker for the command-line checks and fuzz seeds.
#pragma once

#include <cstdint>
#include <vector>

#include "compose/raster.h"

namespace ornalume::testing {

using Bytes = std::vector<uint8_t>;

// HEIC through libheif's HEVC encoder at the given quality. orientation (1–8, as EXIF counts
// them) is stored as the file's rotation and mirror properties; exif, when not empty, is a
// TIFF-headed EXIF block attached to the image.
Bytes MakeHeic(const RasterImage& image, int orientation = 1, const Bytes& exif = {}, int quality = 90);

// WebP through libwebp: lossless (exact) or lossy; with_alpha stores a fourth channel whose
// values vary across the picture (255 everywhere otherwise).
Bytes MakeWebp(const RasterImage& image, bool lossless, bool with_alpha = false);

}  // namespace ornalume::testing
