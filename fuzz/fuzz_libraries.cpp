// SPDX-License-Identifier: MIT
// Our entry points into libjpeg, libpng and libtiff: the first byte picks the reader (and the
// JPEG scale), the rest is the file.
#include <cstddef>
#include <cstdint>
#include <span>

#include "compose/codec/image_header.h"
#include "compose/codec/jpeg_codec.h"
#include "compose/codec/png_codec.h"
#include "compose/codec/tiff_codec.h"

constexpr int64_t kFuzzPixelLimit = int64_t{1} << 22;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1)
    return 0;
  const uint8_t selector = data[0];
  const std::span<const uint8_t> bytes(data + 1, size - 1);
  const ornalume::ImageHeader header = ornalume::ReadImageHeaderMemory(bytes);
  // Legitimately huge pictures (up to the decoders' own limit, which the tests cover) would
  // only slow the search down by allocating and filling hundreds of megabytes.
  if (int64_t{header.width} * header.height > kFuzzPixelLimit)
    return 0;
  ornalume::RasterImage image;
  switch (selector % 4) {
    case 0: {
      ornalume::SourceInfo info;
      (void)ornalume::DecodeJpegMemory(bytes, 1 << ((selector >> 2) % 4), image, &info);
      break;
    }
    case 1:
      (void)ornalume::DecodePngMemory(bytes, image);
      break;
    case 2: {
      ornalume::AlphaMask mask;
      (void)ornalume::LoadPngPictureMemory(bytes, image, mask);
      break;
    }
    default:
      (void)ornalume::DecodeTiffMemory(bytes, image);
      break;
  }
  return 0;
}
