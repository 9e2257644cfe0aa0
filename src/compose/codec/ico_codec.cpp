// SPDX-License-Identifier: MIT
#include "compose/codec/ico_codec.h"

#include <algorithm>
#include <cstring>

#include "compose/codec/bmp_codec.h"
#include "compose/codec/byte_source.h"
#include "compose/codec/png_codec.h"

namespace ornalume {

namespace {

constexpr uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// Reads the size and depth from the embedded image itself: the directory's fields are often
// 0 (256 pixels, unknown depth) and a cursor's hold the hot spot instead.
bool Describe(std::span<const uint8_t> image, IconChoice& c) {
  ByteCursor r(image);
  if (image.size() >= 24 && std::memcmp(image.data(), kPngSignature, 8) == 0) {
    r.Seek(16);
    c.png = true;
    c.width = static_cast<int>(r.U32be());
    c.height = static_cast<int>(r.U32be());
    const int depth = r.U8();
    const int type = r.U8();
    const int channels = type == 2 ? 3 : type == 4 ? 2 : type == 6 ? 4 : 1;
    c.bit_count = depth * channels;
    return !r.Failed() && c.width > 0 && c.height > 0;
  }
  const uint32_t header = r.U32le();
  if (header < 40)
    return false;
  c.png = false;
  c.width = r.I32le();
  c.height = r.I32le() / 2;
  r.U16le();
  c.bit_count = r.U16le();
  return !r.Failed() && c.width > 0 && c.height > 0;
}

}  // namespace

bool ChooseIconImage(std::span<const uint8_t> data, IconChoice& choice) {
  ByteCursor r(data);
  const uint16_t reserved = r.U16le();
  const uint16_t type = r.U16le();
  const uint16_t count = r.U16le();
  if (r.Failed() || reserved != 0 || (type != 1 && type != 2) || count == 0)
    return false;
  bool found = false;
  for (int i = 0; i < count; ++i) {
    // Size, colours, hot spot or planes and depth, then the byte count (see below).
    r.Skip(12);
    const uint32_t offset = r.U32le();
    if (r.Failed())
      return false;
    if (offset >= data.size())
      continue;
    // The directory's byte count is not to be trusted either way: writers count padding beyond
    // the file's end, leave it 0, or give less than the image's own header says it holds (tiny
    // cursors say 8). Each image says itself how many bytes it takes, so the reader is given
    // everything from its offset on, and says itself when too few are there.
    IconChoice c;
    c.offset = offset;
    c.size = data.size() - offset;
    if (!Describe(data.subspan(offset, c.size), c))
      continue;
    const int64_t area = int64_t{c.width} * c.height;
    const int64_t best = int64_t{choice.width} * choice.height;
    if (!found || area > best || (area == best && c.bit_count > choice.bit_count)) {
      choice = c;
      found = true;
    }
  }
  return found;
}

CodecResult DecodeIcoMemory(std::span<const uint8_t> data, RasterImage& out) {
  IconChoice choice;
  if (!ChooseIconImage(data, choice))
    return CodecResult::Fail(CodecError::kCorrupt, "ICO: no readable image in the directory");
  std::span<const uint8_t> image = data.subspan(choice.offset, choice.size);
  return choice.png ? DecodePngMemory(image, out) : DecodeIconDibMemory(image, out);
}

}  // namespace ornalume
