// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace ornalume {

// What a HEIF/HEIC/AVIF file (ISO base media file format) holds for the metadata reader: the
// EXIF block of its primary image (TIFF-headed, the file's 4-byte offset taken off), its XMP
// packet, and the primary image's size as shown (its "ispe" turned by its "irot").
struct BmffMetadata {
  std::vector<uint8_t> exif;
  std::vector<uint8_t> xmp;
  int width = 0;
  int height = 0;
};

// Reads `size` bytes at `offset` into `out`; false when they are not all there.
using ReadAt = std::function<bool(uint64_t offset, size_t size, uint8_t* out)>;

// nullopt when the file does not start with an "ftyp" box naming a HEIF or AVIF brand. Only
// the "meta" box and the items it points to are read; every length is checked against the
// file and against limits of a few megabytes, so a hostile file costs no more than that.
std::optional<BmffMetadata> ReadBmffMetadata(const ReadAt& read, uint64_t fileSize);

}  // namespace ornalume
