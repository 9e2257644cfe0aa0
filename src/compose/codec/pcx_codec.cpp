// SPDX-License-Identifier: MIT
#include "compose/codec/pcx_codec.h"

#include <array>
#include <string>
#include <vector>

#include "compose/codec/byte_source.h"

namespace ornalume {

namespace {

constexpr size_t kHeaderSize = 128;

CodecResult Corrupt(const char* why) {
  return CodecResult::Fail(CodecError::kCorrupt, std::string("PCX: ") + why);
}

// Where the picture data ends: after total decoded bytes, counting runs as the decoder does.
// npos when the data ends first.
size_t EncodedEnd(std::span<const uint8_t> data, bool rle, size_t total) {
  if (!rle)
    return data.size() - kHeaderSize >= total ? kHeaderSize + total : std::string::npos;
  size_t pos = kHeaderSize;
  size_t decoded = 0;
  while (decoded < total) {
    if (pos >= data.size())
      return std::string::npos;
    const uint8_t b = data[pos++];
    if (b >= 0xC0) {
      if (pos >= data.size())
        return std::string::npos;
      ++pos;
      decoded += b & 0x3F;
    } else {
      ++decoded;
    }
  }
  return pos;
}

// The 256-colour palette: the marker byte 12 and 768 bytes of RGB. It follows the picture
// data; files with bytes after it (padding, a trailer) keep it there, so the place right after
// the data comes first and the last 769 bytes of the file only when nothing is there.
const uint8_t* FindVgaPalette(std::span<const uint8_t> data, size_t data_end) {
  if (data_end != std::string::npos && data_end < data.size() && data.size() - data_end >= 769 &&
      data[data_end] == 0x0C)
    return data.data() + data_end + 1;
  if (data.size() >= kHeaderSize + 769 && data[data.size() - 769] == 0x0C)
    return data.data() + data.size() - 768;
  return nullptr;
}

// The standard 16 colours, for files written before the header carried a palette (versions 0
// and 3 say so).
constexpr uint8_t kEgaPalette[48] = {0,   0,  0,  0,   0,  170, 0,   170, 0,  0,   170, 170,
                                     170, 0,  0,  170, 0,  170, 170, 85,  0,  170, 170, 170,
                                     85,  85, 85, 85,  85, 255, 85,  255, 85, 85,  255, 255,
                                     255, 85, 85, 255, 85, 255, 255, 255, 85, 255, 255, 255};

}  // namespace

CodecResult DecodePcxMemory(std::span<const uint8_t> data, RasterImage& out) {
  ByteCursor c(data);
  if (c.U8() != 0x0A)
    return CodecResult::Fail(CodecError::kUnknownFormat, "PCX: not a PCX file");
  const uint8_t version = c.U8();
  const uint8_t encoding = c.U8();
  const int bits = c.U8();
  const int xmin = c.U16le(), ymin = c.U16le(), xmax = c.U16le(), ymax = c.U16le();
  c.Seek(16);
  std::span<const uint8_t> header_palette = c.Bytes(48);
  c.Seek(65);
  const int planes = c.U8();
  const size_t bytes_per_line = c.U16le();
  if (c.Failed() || data.size() < kHeaderSize)
    return Corrupt("truncated header");
  if (encoding > 1)
    return Corrupt("unknown encoding");
  if (xmax < xmin || ymax < ymin)
    return Corrupt("bad size");
  const int width = xmax - xmin + 1;
  const int height = ymax - ymin + 1;
  const bool known = (planes == 1 && (bits == 1 || bits == 2 || bits == 4 || bits == 8)) ||
                     (bits == 1 && (planes == 2 || planes == 3 || planes == 4)) ||
                     (bits == 8 && (planes == 3 || planes == 4));
  if (!known)
    return CodecResult::Fail(CodecError::kUnsupported, "PCX: unsupported bit depth or plane count");
  if (bytes_per_line * 8 < static_cast<size_t>(width) * static_cast<size_t>(bits))
    return Corrupt("line too short for the width");
  // Raw data needs every byte of every line, RLE at least two bytes per 63: a short file is
  // refused before its claimed size is allocated.
  if (!PixelCountAllowed(width, height))
    return CodecResult::Fail(CodecError::kTooLarge, "PCX: the picture is too large to hold");
  const size_t image_bytes = bytes_per_line * static_cast<size_t>(planes) * static_cast<size_t>(height);
  if (data.size() - kHeaderSize < (encoding == 1 ? image_bytes / 32 : image_bytes))
    return Corrupt("truncated pixel data");
  if (!PixelCountAllowed(width, height) || !out.Resize(width, height))
    return CodecResult::Fail(CodecError::kTooLarge, "PCX: the picture is too large to hold");

  // Palette: the 256-colour one at the end of the file for 8-bit single-plane images, the
  // header's 16 colours otherwise; a mono image without one is black on white.
  std::array<Bgr, 256> palette{};
  if (planes == 1 && bits == 8) {
    const uint8_t* p = FindVgaPalette(data, EncodedEnd(data, encoding == 1, image_bytes));
    if (p == nullptr)
      return Corrupt("missing 256-colour palette");
    for (int i = 0; i < 256; ++i)
      palette[i] = {p[3 * i + 2], p[3 * i + 1], p[3 * i]};
  } else {
    const uint8_t* p = version == 0 || version == 3 ? kEgaPalette : header_palette.data();
    for (int i = 0; i < 16; ++i)
      palette[i] = {p[3 * i + 2], p[3 * i + 1], p[3 * i]};
    if (bits == 1 && planes == 1) {
      palette[0] = {0, 0, 0};
      palette[1] = {255, 255, 255};
    }
  }

  const size_t line_size = bytes_per_line * static_cast<size_t>(planes);
  std::vector<uint8_t> line(line_size);
  c.Seek(kHeaderSize);
  // A run may carry over into the next line, so its state lives outside the line loop.
  uint8_t run_value = 0;
  size_t run_left = 0;
  for (int y = 0; y < height; ++y) {
    for (size_t i = 0; i < line_size; ++i) {
      if (run_left == 0) {
        const uint8_t b = c.U8();
        if (encoding == 1 && b >= 0xC0) {
          run_left = b & 0x3F;
          run_value = c.U8();
        } else {
          run_left = 1;
          run_value = b;
        }
        if (c.Failed())
          return Corrupt("truncated pixel data");
        if (run_left == 0) {
          --i;  // an empty run contributes nothing
          continue;
        }
      }
      line[i] = run_value;
      --run_left;
    }
    uint8_t* d = out.Row(y);
    for (int x = 0; x < width; ++x, d += 3) {
      Bgr p;
      if (bits == 8 && planes >= 3) {
        p = {line[2 * bytes_per_line + x], line[bytes_per_line + x], line[x]};
      } else if (planes == 1) {
        const int per_byte = 8 / bits;
        const int shift = 8 - bits * (x % per_byte + 1);
        p = palette[(line[x / per_byte] >> shift) & ((1 << bits) - 1)];
      } else {  // 1 bit per plane, planes give the index bits from low to high
        int index = 0;
        for (int plane = 0; plane < planes; ++plane)
          index |= ((line[plane * bytes_per_line + x / 8] >> (7 - x % 8)) & 1) << plane;
        p = palette[index];
      }
      d[0] = p.b;
      d[1] = p.g;
      d[2] = p.r;
    }
  }
  return CodecResult::Ok();
}

}  // namespace ornalume
