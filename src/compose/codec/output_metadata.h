// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "compose/codec/image_types.h"

namespace ornalume {

// What of a photo's metadata its output keeps ("MetadataMode").
enum class MetadataMode {
  kKeep = 0,        // EXIF, XMP, IPTC and the profile
  kNoLocation = 1,  // the same without any place: the GPS IFD, XMP and IPTC location fields
  kNone = 2,        // nothing; only a profile the pixels need to be read right
};
inline constexpr int kMetadataModeCount = 3;

// The names `--metadata` takes, by mode: "keep", "no-location", "none".
const char* MetadataModeName(MetadataMode mode);
// The mode a name gives; false when it is none of them.
bool ParseMetadataMode(std::string_view name, MetadataMode& mode);

// What an output carries besides its pixels, decided once per photo from its source by the
// policy, so that every encoder writes the same choice in its own form. Each block is empty when
// the output gets none.
struct OutputMetadata {
  std::vector<uint8_t> exif;  // TIFF-headed EXIF ("II*\0" or "MM\0*"), Orientation 1, no thumbnail
  std::vector<uint8_t> xmp;   // the XMP packet
  std::vector<uint8_t> iptc;  // IPTC-IIM datasets
  std::vector<uint8_t> icc;   // the profile of the output's pixels; empty: sRGB, untagged
  // The same for a JPEG output as the marker segments to write after its JFIF header, in order.
  // A JPEG source's segments that the policy leaves alone stay byte for byte as they were.
  std::vector<JpegSegment> jpeg_segments;
};

// Builds the output's metadata from what the photo's decode reported. The output is tagged with
// the profile its pixels are in: sRGB's after a conversion, the photo's own when they were kept
// in it, none for a photo without a profile. EXIF loses its embedded thumbnail (it shows the
// photo without its frame); the marker index of further pictures (MPF) is never carried, and
// XMP that announces a gain map loses that announcement when the gain map is left out.
OutputMetadata BuildOutputMetadata(const SourceInfo& source, MetadataMode mode);

// Writes the EXIF (TIFF-headed, as OutputMetadata::exif) into a complete TIFF file in place: its
// first directory's descriptive tags beside the picture's own, which stay as they are, and its
// EXIF and GPS directories. An EXIF block that cannot be read leaves the file as it is. False,
// with the reason in why and the file untouched, when the file cannot be written.
bool AddExifToTiff(EncodedBytes& file, std::span<const uint8_t> exif, std::string& why);

// The pieces, for tests and the fuzzer. Each returns the edited block, or an empty one when
// the block cannot be read (a block that may hold a place is then not carried at all).
std::vector<uint8_t> EditExif(std::span<const uint8_t> tiff, bool dropLocation);
std::string EditXmp(std::string_view packet, bool dropLocation, bool dropGainMap);
std::vector<uint8_t> EditIptc(std::span<const uint8_t> datasets);
// The IPTC datasets of an APP13 "Photoshop 3.0" payload; empty when it holds none.
std::vector<uint8_t> IptcOfPhotoshopSegment(std::span<const uint8_t> app13);
// An APP13 payload holding these datasets as its one resource.
std::vector<uint8_t> PhotoshopSegmentOfIptc(std::span<const uint8_t> datasets);
// ICC profile bytes as APP2 "ICC_PROFILE" chunks.
std::vector<JpegSegment> IccSegments(std::span<const uint8_t> profile);

}  // namespace ornalume
