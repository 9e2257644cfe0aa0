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

// HEIC with what phones store beside the picture: an embedded ICC profile, or colour code
// points (nclx) when primaries is not 0; an XMP packet; a second top-level picture.
struct HeicFixture {
  RasterImage image;
  Bytes icc = {};
  int primaries = 0;
  int transfer = 0;
  Bytes xmp = {};
  bool second_picture = false;
  int quality = 90;
};
Bytes MakeHeic(const HeicFixture& fixture);

// A WebP (lossless unless told) in the extended format carrying an ICCP chunk with this profile,
// and EXIF and XMP chunks when given.
Bytes MakeWebpWithProfile(const RasterImage& image, const Bytes& icc, const Bytes& exif = {},
                          const Bytes& xmp = {}, bool lossless = true);

// WebP through libwebp: lossless (exact) or lossy; with_alpha stores a fourth channel whose
// values vary across the picture (255 everywhere otherwise).
Bytes MakeWebp(const RasterImage& image, bool lossless, bool with_alpha = false);

}  // namespace ornalume::testing
