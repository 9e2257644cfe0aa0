// SPDX-License-Identifier: MIT
// Feeds arbitrary bytes to the JPEG marker walk that finds a photo's camera orientation.
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "compose/orientation.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0)
    return 0;
  std::FILE* file = fmemopen(const_cast<uint8_t*>(data), size, "rb");
  if (file == nullptr)
    return 0;
  (void)ornalume::ReadJpegOrientation(file);
  std::fclose(file);
  return 0;
}
