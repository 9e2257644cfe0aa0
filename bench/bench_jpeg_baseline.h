// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "compose/raster.h"

namespace ornalume::bench {

// libjpeg-turbo used directly, as the yardstick the resampler is measured against: a full-size
// decode of the same photo. Both return false on any libjpeg error.
bool EncodeJpeg(const RasterImage& image, int quality, std::vector<uint8_t>& out);
bool DecodeJpegFull(const std::vector<uint8_t>& jpeg, RasterImage& image);
// What `djpeg -scale 1/N -outfile /dev/null FILE` does: the file read through libjpeg's own
// stdio source, decoded at 1/N, every row thrown away.
bool DecodeJpegFileScaled(const std::string& path, int denominator);

}  // namespace ornalume::bench
