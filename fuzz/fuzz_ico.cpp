// SPDX-License-Identifier: MIT
#include <cstddef>
#include <cstdint>
#include <span>

#include "compose/codec/ico_codec.h"
#include "compose/codec/image_header.h"

// Gives the same bytes to the header reader and then the ICO decoder; both results are dropped, so
// only a crash counts.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> bytes(data, size);
  (void)ornalume::ReadImageHeaderMemory(bytes);
  ornalume::RasterImage image;
  (void)ornalume::DecodeIcoMemory(bytes, image);
  return 0;
}
