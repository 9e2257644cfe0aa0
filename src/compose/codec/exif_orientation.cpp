// SPDX-License-Identifier: MIT
#include "compose/codec/exif_orientation.h"

#include <cstring>

namespace ornalume {

namespace {

constexpr size_t kTiffStart = 6;  // after "Exif\0\0"
constexpr uint16_t kOrientationTag = 0x0112;
constexpr uint16_t kTypeShort = 3;

// Offset of the two value bytes of the Orientation entry in app1, or 0 when there is none.
size_t OrientationValueOffset(const std::vector<uint8_t>& app1, bool& big_endian) {
  // The payload is "Exif\0\0" and an 8-byte TIFF header: byte order, the number 42, and the first
  // IFD's offset, all offsets counted from the TIFF start.
  if (app1.size() < kTiffStart + 8 || std::memcmp(app1.data(), "Exif\0\0", 6) != 0)
    return 0;
  const uint8_t* t = app1.data() + kTiffStart;
  const size_t size = app1.size() - kTiffStart;
  if (t[0] == 'I' && t[1] == 'I') {
    big_endian = false;
  } else if (t[0] == 'M' && t[1] == 'M') {
    big_endian = true;
  } else {
    return 0;
  }
  auto u16 = [&](size_t at) -> uint32_t {
    return big_endian ? (t[at] << 8 | t[at + 1]) : (t[at] | t[at + 1] << 8);
  };
  auto u32 = [&](size_t at) -> uint64_t {
    return big_endian ? (u16(at) << 16 | u16(at + 2)) : (u16(at) | uint64_t{u16(at + 2)} << 16);
  };
  if (u16(2) != 42)
    return 0;
  const uint64_t ifd = u32(4);
  if (ifd + 2 > size)
    return 0;
  // An IFD starts with a 16-bit entry count followed by 12-byte entries: tag, type, value count,
  // then the value or its offset.
  const uint32_t count = u16(ifd);
  for (uint32_t i = 0; i < count; ++i) {
    const uint64_t entry = ifd + 2 + uint64_t{i} * 12;
    if (entry + 12 > size)
      return 0;
    if (u16(entry) == kOrientationTag) {
      // Only a single SHORT is accepted; it fits in the entry's 4-byte value field, so its two
      // bytes sit inline at entry + 8.
      if (u16(entry + 2) != kTypeShort || u32(entry + 4) != 1)
        return 0;
      // Adding kTiffStart turns the TIFF-relative offset into one within app1; for a real entry it
      // is never 0, which lets 0 mean none.
      return kTiffStart + entry + 8;
    }
  }
  return 0;
}

}  // namespace

std::optional<int> ExifOrientation(const std::vector<uint8_t>& app1) {
  bool big_endian = false;
  const size_t at = OrientationValueOffset(app1, big_endian);
  if (at == 0)
    return std::nullopt;
  return big_endian ? (app1[at] << 8 | app1[at + 1]) : (app1[at] | app1[at + 1] << 8);
}

bool SetExifOrientationToNormal(std::vector<uint8_t>& app1) {
  bool big_endian = false;
  const size_t at = OrientationValueOffset(app1, big_endian);
  if (at == 0)
    return false;
  // Writes 1 in the payload's byte order: 00 01 for big-endian, 01 00 for little-endian.
  app1[at] = big_endian ? 0 : 1;
  app1[at + 1] = big_endian ? 1 : 0;
  return true;
}

}  // namespace ornalume
