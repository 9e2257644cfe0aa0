// SPDX-License-Identifier: MIT
// Feeds arbitrary bytes to the photo metadata reader (exiv2 for JPEG, TIFF, PNG, WebP and the rest
// it knows; our own box reader for HEIF), then writes every field it found through a template.
#include <cstddef>
#include <cstdint>
#include <span>

#include "compose/metadata/photo_metadata.h"
#include "compose/text/caption_template.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const ornalume::PhotoMetadata m = ornalume::ReadPhotoMetadataMemory(std::span<const uint8_t>(data, size));
  (void)ornalume::FormatCaption(
      "{Make} {Model} {Lens} {FocalLength} {FocalLength35} {FNumber} {ExposureTime} ISO{ISO} {ExposureBias} "
      "{Date} {DateTimeOriginal:%A %j %p} {Artist} {Copyright} {Description} {GPS} {Width}x{Height}",
      m);
  return 0;
}
