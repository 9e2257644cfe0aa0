// SPDX-License-Identifier: MIT
// One harness for each photo decoder that hands the file to a library of its own: HEIF/HEIC
// (libheif, through the reader module), WebP (libwebp) and enhanced metafiles (libemf2svg and
// librsvg, through the renderer module); the modules are loaded exactly as the engine loads
// them. The build picks one with ORNALUME_FUZZ_DECODER.
#include <cstddef>
#include <cstdint>
#include <span>

#include "compose/codec/heif_codec.h"
#include "compose/codec/image_header.h"
#include "compose/codec/metafile_codec.h"
#include "compose/codec/webp_codec.h"

namespace {

constexpr int64_t kFuzzPixelLimit = int64_t{1} << 22;

// With the EXIF hand-over, as the photo loader asks for it.
[[maybe_unused]] ornalume::CodecResult DecodeHeifWithInfo(std::span<const uint8_t> bytes,
                                                          ornalume::RasterImage& out) {
  ornalume::SourceInfo info;
  return ornalume::DecodeHeifMemory(bytes, out, &info);
}

using ornalume::DecodeEmfMemory;
using ornalume::DecodeWebpMemory;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> bytes(data, size);
  const ornalume::ImageHeader header = ornalume::ReadImageHeaderMemory(bytes);
  // Legitimately huge pictures (up to the decoder's own limit, which the tests cover) would
  // only slow the search down by allocating and filling hundreds of megabytes.
  if (int64_t{header.width} * header.height > kFuzzPixelLimit)
    return 0;
  ornalume::RasterImage image;
  (void)ORNALUME_FUZZ_DECODER(bytes, image);
  return 0;
}
