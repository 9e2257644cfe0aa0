// SPDX-License-Identifier: MIT
// One harness for each decoder we wrote ourselves; the build picks the decoder with
// ORNALUME_FUZZ_DECODER (DecodeBmpMemory, DecodePcxMemory, …).
#include <cstddef>
#include <cstdint>
#include <span>

#include "compose/codec/bmp_codec.h"
#include "compose/codec/ico_codec.h"
#include "compose/codec/image_header.h"
#include "compose/codec/pcx_codec.h"
#include "compose/codec/pnm_codec.h"
#include "compose/codec/tga_codec.h"

constexpr int64_t kFuzzPixelLimit = int64_t{1} << 22;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> bytes(data, size);
  const ornalume::ImageHeader header = ornalume::ReadImageHeaderMemory(bytes);
  // Legitimately huge pictures (up to the decoder's own limit, which the tests cover) would
  // only slow the search down by allocating and filling hundreds of megabytes.
  if (int64_t{header.width} * header.height > kFuzzPixelLimit)
    return 0;
  ornalume::RasterImage image;
  (void)ornalume::ORNALUME_FUZZ_DECODER(bytes, image);
  return 0;
}
