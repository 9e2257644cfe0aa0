// SPDX-License-Identifier: MIT
#pragma once

#include <string>

#include "compose/codec/image_types.h"
#include "compose/raster.h"

namespace ornalume {

// The size a width x height picture takes when fitted into maxWidth x maxHeight with its
// proportions kept; never larger than the picture itself, never below 1 x 1.
struct ThumbnailSize {
  int width = 0;
  int height = 0;
};
ThumbnailSize FitThumbnailSize(int width, int height, int maxWidth, int maxHeight);

// The picture reduced into out to fit maxWidth x maxHeight (Lanczos-3, on the calling thread).
// False when out's memory cannot be allocated.
[[nodiscard]] bool ReduceToThumbnail(const RasterImage& picture, int maxWidth, int maxHeight,
                                     RasterImage& out);

// The JPEG decode reduction for a thumbnail: the largest of 1, 2, 4 and 8 that still leaves the
// photo's shorter side at least twice the box's longer side, so the resampler has detail to work
// with.
int ThumbnailDecodeScale(int width, int height, int maxWidth, int maxHeight);

// A photo as the photo list shows it: read with the reduced JPEG decode, turned upright by its
// recorded camera orientation when autoOrient is set, and reduced to fit the box.
CodecResult LoadPhotoThumbnail(const std::string& path, int maxWidth, int maxHeight, bool autoOrient,
                               RasterImage& out);

}  // namespace ornalume
