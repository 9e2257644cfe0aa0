// SPDX-License-Identifier: MIT
#pragma once

#include "compose/codec/image_types.h"
#include "compose/codec/output_metadata.h"
#include "compose/raster.h"

namespace ornalume {

struct WebpWriteParams {
  int quality = 90;       // 1 … 100 for lossy pictures
  bool lossless = false;  // the exact pixels
  int threads = 2;        // more than one: libwebp's own second thread
  // The profile, EXIF and XMP as ICCP, EXIF and "XMP " chunks of an extended (VP8X) file; WebP
  // has no place for IPTC. Without any, the file is the plain one cwebp makes (sRGB untagged).
  OutputMetadata metadata;
};

// The largest side a WebP picture can have.
inline constexpr int kMaxWebpSide = 16383;

// A still WebP picture of the whole canvas, with libwebp's default method (4), as cwebp makes it.
CodecResult EncodeWebpMemory(const RasterImage& image, const WebpWriteParams& params, EncodedBytes& out);

}  // namespace ornalume
