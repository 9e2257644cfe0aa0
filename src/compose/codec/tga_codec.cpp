// SPDX-License-Identifier: MIT
#include "compose/codec/tga_codec.h"

#include <string>
#include <vector>

#include "compose/codec/byte_source.h"

namespace ornalume {

namespace {

// Builds the failure for a damaged or short file, with the reason after the format's name.
CodecResult Corrupt(const char* why) {
  return CodecResult::Fail(CodecError::kCorrupt, std::string("TGA: ") + why);
}

// Colour of one stored pixel. Grey pictures of 16 bits hold the grey byte, then an alpha byte
// that a photo does not use.
Bgr FromBytes(const uint8_t* p, int bytes, bool grey) {
  if (grey)
    return {p[0], p[0], p[0]};
  // Three or four bytes are taken in stored order, so a 32-bit pixel's fourth byte is left out.
  if (bytes >= 3)
    return {p[0], p[1], p[2]};
  if (bytes == 2) {  // 5-5-5, top bit unused
    // The two bytes are little-endian; the low five bits fill the first channel, as p[0] does in
    // the three-byte case.
    const unsigned v = p[0] | p[1] << 8;
    // stretch copies a 5-bit value's top bits into the three low bits so the range reaches 255: 31
    // gives 248|7 = 255, 16 gives 128|4 = 132, and 0 stays 0.
    auto stretch = [](unsigned c) { return static_cast<uint8_t>((c << 3) | (c >> 2)); };
    return {stretch(v & 0x1F), stretch((v >> 5) & 0x1F), stretch((v >> 10) & 0x1F)};
  }
  return {p[0], p[0], p[0]};
}

}  // namespace

CodecResult DecodeTgaMemory(std::span<const uint8_t> data, RasterImage& out) {
  ByteCursor c(data);
  const uint8_t id_length = c.U8();
  const uint8_t map_type = c.U8();
  const uint8_t image_type = c.U8();
  const uint16_t map_first = c.U16le();
  const uint16_t map_length = c.U16le();
  const uint8_t map_bits = c.U8();
  c.Skip(4);  // origin
  const int width = c.U16le();
  const int height = c.U16le();
  const int depth = c.U8();
  const uint8_t descriptor = c.U8();
  if (c.Failed())
    return Corrupt("truncated header");
  // The low three bits pick the kind (1 colour-mapped, 2 true-colour, 3 grey) and bit 3 marks RLE;
  // any other set bit is refused below. For example, type 10 is 8|2, RLE true-colour.
  const int kind = image_type & 7;
  const bool rle = (image_type & 8) != 0;
  if (map_type > 1 || (kind != 1 && kind != 2 && kind != 3) || (image_type & ~0x0B) != 0)
    return CodecResult::Fail(CodecError::kUnknownFormat, "TGA: not a Targa file");
  if (kind == 1 && (map_type != 1 || depth != 8))
    return CodecResult::Fail(CodecError::kUnsupported, "TGA: colour map layout");
  if (kind == 2 && depth != 15 && depth != 16 && depth != 24 && depth != 32)
    return CodecResult::Fail(CodecError::kUnsupported, "TGA: pixel depth");
  if (kind == 3 && depth != 8 && depth != 16)
    return CodecResult::Fail(CodecError::kUnsupported, "TGA: grey depth");
  if (width == 0 || height == 0)
    return Corrupt("bad size");
  if (!PixelCountAllowed(width, height))
    return CodecResult::Fail(CodecError::kTooLarge, "TGA: the picture is too large to hold");
  // Raw data needs every pixel's bytes, RLE at least two bytes per 128 pixels: a short file
  // is refused before its claimed size is allocated.
  const size_t pixel_count = static_cast<size_t>(width) * static_cast<size_t>(height);
  // Bytes per stored pixel round the depth up: 15 and 16 give 2, 24 gives 3, and 32 gives 4.
  const size_t pixel_bytes = static_cast<size_t>((depth + 7) / 8);
  // Example: a raw 1000 by 1000 picture at 24 bits needs 3,000,000 bytes left, and the same
  // picture as RLE needs 15,625.
  if (c.Remaining() < (rle ? pixel_count / 64 : pixel_count * pixel_bytes))
    return Corrupt("truncated pixel data");
  if (!out.Resize(width, height))
    return CodecResult::Fail(CodecError::kTooLarge, "TGA: the picture is too large to hold");

  c.Skip(id_length);
  std::vector<Bgr> palette;
  if (map_type == 1) {
    // Entry size in whole bytes: 15 or 16 bits give 2, 24 give 3, and 32 give 4. FromBytes then
    // reads them as 5-5-5 or as three colour bytes.
    const int entry = (map_bits + 7) / 8;
    if (entry < 2 || entry > 4)
      return CodecResult::Fail(CodecError::kUnsupported, "TGA: colour map entry size");
    std::span<const uint8_t> map = c.Bytes(static_cast<size_t>(map_length) * entry);
    if (c.Failed())
      return Corrupt("truncated colour map");
    // Indices below map_first keep Bgr{}, so the stored byte indexes the palette directly. For
    // example, map_first 16 with 240 entries makes 256 slots.
    palette.assign(size_t{map_first} + map_length, Bgr{});
    for (int i = 0; i < map_length; ++i)
      palette[map_first + i] = FromBytes(map.data() + i * entry, entry, false);
  }

  const int bytes = (depth + 7) / 8;
  const bool top_origin = (descriptor & 0x20) != 0;
  const bool right_origin = (descriptor & 0x10) != 0;
  const size_t total = static_cast<size_t>(width) * static_cast<size_t>(height);
  size_t n = 0;
  // store places the n-th pixel in file order and flips it for the origin. With width 4, height 3
  // and a bottom-left origin, n = 5 gives sx 1 and sy 1, so y = 3 - 1 - 1 = 1; with a right
  // origin, x would be 2.
  auto store = [&](const uint8_t* p) {
    const int sx = static_cast<int>(n % static_cast<size_t>(width));
    const int sy = static_cast<int>(n / static_cast<size_t>(width));
    const int x = right_origin ? width - 1 - sx : sx;
    const int y = top_origin ? sy : height - 1 - sy;
    Bgr colour;
    if (kind == 1) {
      // An index past the palette's end gives Bgr{} and is not looked up.
      colour = p[0] < palette.size() ? palette[p[0]] : Bgr{};
    } else {
      colour = FromBytes(p, bytes, kind == 3);
    }
    out.SetPixel(x, y, colour);
    ++n;
  };
  // Runs until every pixel is stored; any bytes after that are not read.
  while (n < total) {
    if (!rle) {
      std::span<const uint8_t> p = c.Bytes(static_cast<size_t>(bytes));
      if (c.Failed())
        return Corrupt("truncated pixel data");
      store(p.data());
      continue;
    }
    const uint8_t packet = c.U8();
    // The low seven bits hold one less than the count, so a packet covers 1 to 128 pixels.
    const size_t count = (packet & 0x7F) + 1u;
    // A set top bit makes a run, one stored pixel repeated count times; otherwise count pixels
    // follow one after another.
    if (packet & 0x80) {
      std::span<const uint8_t> p = c.Bytes(static_cast<size_t>(bytes));
      if (c.Failed())
        return Corrupt("truncated pixel data");
      // n < total cuts short a packet that reaches past the last pixel.
      for (size_t i = 0; i < count && n < total; ++i)
        store(p.data());
    } else {
      for (size_t i = 0; i < count && n < total; ++i) {
        std::span<const uint8_t> p = c.Bytes(static_cast<size_t>(bytes));
        if (c.Failed())
          return Corrupt("truncated pixel data");
        store(p.data());
      }
    }
    if (c.Failed())
      return Corrupt("truncated pixel data");
  }
  return CodecResult::Ok();
}

}  // namespace ornalume
