// SPDX-License-Identifier: MIT
// Feeds arbitrary marker segments, as a photo's decode reports them, to the policy that decides
// what an output carries under each metadata mode: the EXIF, XMP and IPTC editing behind it, and
// the PNG, WebP and TIFF writers that put the result in their own places (exiv2 rewriting the
// TIFF for its EXIF).
// Input: a run of segments, each a kind byte (low nibble: APPn, 0x10 set: a comment, 0x20 set:
// the photo's colour profile instead, its pixels kept in it), a two-byte big-endian length and
// that many payload bytes.
#include <cstddef>
#include <cstdint>

#include "compose/codec/output_encoder.h"
#include "compose/codec/output_metadata.h"
#include "compose/raster.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ornalume::SourceInfo source;
  size_t at = 0;
  while (at + 3 <= size && source.segments.size() < 16) {
    const uint8_t kind = data[at];
    const size_t length = size_t{data[at + 1]} << 8 | data[at + 2];
    at += 3;
    const size_t take = length < size - at ? length : size - at;
    if ((kind & 0x20) != 0) {
      source.icc_profile.assign(data + at, data + at + take);
      at += take;
      continue;
    }
    ornalume::JpegSegment segment;
    segment.marker = (kind & 0x10) != 0 ? 0xFE : static_cast<uint8_t>(0xE0 | (kind & 0x0F));
    segment.data.assign(data + at, data + at + take);
    source.segments.push_back(std::move(segment));
    at += take;
  }
  if (size % 2 == 1)
    source.left_out.push_back(ornalume::ExtraPicture::kGainMap);
  ornalume::RasterImage picture;
  if (!picture.Resize(2, 2))
    return 0;
  for (int mode = 0; mode < ornalume::kMetadataModeCount; ++mode) {
    ornalume::EncodeSettings settings;
    settings.metadata = static_cast<ornalume::MetadataMode>(mode);
    settings.threads = 1;
    (void)ornalume::BuildOutputMetadata(source, settings.metadata);
    for (const ornalume::OutputFormat format :
         {ornalume::OutputFormat::kPng, ornalume::OutputFormat::kWebp, ornalume::OutputFormat::kTiff}) {
      ornalume::EncodedBytes out;
      (void)ornalume::EncodeOutput(picture, format, settings, source, out);
    }
  }
  return 0;
}
