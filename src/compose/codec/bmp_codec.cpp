// SPDX-License-Identifier: MIT
#include "compose/codec/bmp_codec.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <iterator>
#include <new>
#include <vector>

#include "compose/codec/byte_source.h"

namespace ornalume {

namespace {

// The compression codes the decoder accepts; ReadInfo refuses every other value, and treats 3 as
// bit fields only outside the OS/2 2.x header sizes.
constexpr uint32_t kBiRgb = 0;
constexpr uint32_t kBiRle8 = 1;
constexpr uint32_t kBiRle4 = 2;
constexpr uint32_t kBiBitfields = 3;
constexpr uint32_t kBiAlphaBitfields = 6;

// Both helpers prefix the reason with "BMP: " so a caller's message names the codec that failed.
CodecResult Corrupt(const char* why) {
  return CodecResult::Fail(CodecError::kCorrupt, std::string("BMP: ") + why);
}
CodecResult Unsupported(const char* why) {
  return CodecResult::Fail(CodecError::kUnsupported, std::string("BMP: ") + why);
}

// One channel of a bit-field pixel: where it sits and how to stretch it to 0–255.
struct Channel {
  // The bits of the pixel that hold this channel; 0 means the channel is absent, and Extract then
  // yields 0.
  uint32_t mask = 0;
  int shift = 0;
  uint32_t max = 0;
  // Scales the field to 0–255 with rounding: for a 5-bit field (max 31) a raw 16 gives
  // (16*255+15)/31 = 132, and a raw 31 gives 255.
  uint8_t Extract(uint32_t pixel) const {
    if (max == 0)
      return 0;
    return static_cast<uint8_t>((((pixel & mask) >> shift) * 255 + max / 2) / max);
  }
  // shift is the count of trailing zero bits and max the field moved down by it; e.g. 0x03E0 gives
  // shift 5 and max 31.
  static Channel From(uint32_t mask) {
    Channel c;
    if (mask == 0)
      return c;
    c.mask = mask;
    c.shift = std::countr_zero(mask);
    c.max = mask >> c.shift;
    return c;
  }
};

// What ReadInfo learns from the info header and the later steps rely on; once read, height is
// positive, with the stored sign kept in top_down.
struct DibInfo {
  int32_t width = 0;
  int32_t height = 0;  // rows of colour data
  bool top_down = false;
  int bit_count = 0;
  uint32_t compression = kBiRgb;
  uint32_t colours_used = 0;
  Channel red, green, blue;
  size_t palette_pos = 0;  // offset of the palette in the data
  int palette_entry = 4;   // bytes per palette entry (3 for OS/2 1.x)
};

// Reads the info header at pos. For an icon the stored height includes the AND mask.
CodecResult ReadInfo(std::span<const uint8_t> data, size_t pos, bool icon, DibInfo& info) {
  ByteCursor c(data, pos);
  // The header's own size picks the layout: 12 bytes is the OS/2 1.x core header with 16-bit
  // sizes, 16 to 124 the longer Windows and OS/2 2.x forms.
  const uint32_t size = c.U32le();
  if (c.Failed())
    return Corrupt("truncated header");
  if (size == 12) {
    info.width = c.U16le();
    info.height = c.U16le();
    // Skips the plane count.
    c.U16le();
    info.bit_count = c.U16le();
    info.palette_entry = 3;
  } else if (size >= 16 && size <= 124) {
    info.width = c.I32le();
    info.height = c.I32le();
    c.U16le();
    info.bit_count = c.U16le();
    if (size >= 20)
      info.compression = c.U32le();
    if (size >= 36) {
      // Skips the image size and both resolutions to reach the used colour count.
      c.Skip(12);
      info.colours_used = c.U32le();
    }
    // OS/2 2.x headers use compression 3 for Huffman 1D, not bit fields.
    if (size == 64 || size == 16) {
      if (info.compression == kBiBitfields)
        return Unsupported("OS/2 Huffman compression");
    }
  } else {
    return Unsupported("unknown header size");
  }
  // Reads past the end return 0 and set the cursor's failed flag, so this one check covers every
  // read above.
  if (c.Failed())
    return Corrupt("truncated header");
  // A negative height marks rows stored top to bottom; INT32_MIN has no positive counterpart and
  // is refused before negating.
  if (info.height < 0) {
    if (info.height == INT32_MIN)
      return Corrupt("bad height");
    info.height = -info.height;
    info.top_down = true;
  }
  // In an icon the AND mask rows follow the colour rows, so only half the stored height is colour
  // data; e.g. a 32-row icon stores 64.
  if (icon)
    info.height /= 2;
  if (info.width <= 0 || info.height <= 0)
    return Corrupt("bad size");
  if (!PixelCountAllowed(info.width, info.height))
    return CodecResult::Fail(CodecError::kTooLarge, "BMP: the picture is too large to hold");

  // The palette starts right after the header unless bit-field masks sit between them.
  const size_t after_header = pos + size;
  info.palette_pos = after_header;
  uint32_t masks[3] = {0, 0, 0};
  if (info.compression == kBiBitfields || info.compression == kBiAlphaBitfields) {
    if (info.bit_count != 16 && info.bit_count != 32)
      return Corrupt("bit fields need 16 or 32 bits");
    // Version 2+ headers hold the masks; the 40-byte header is followed by them.
    ByteCursor m(data, size >= 52 ? pos + 40 : after_header);
    for (uint32_t& v : masks)
      v = m.U32le();
    if (m.Failed())
      return Corrupt("truncated bit fields");
    // With a header too short to hold the masks, the three masks (four with the alpha one) take 12
    // or 16 bytes before the palette.
    if (size < 52)
      info.palette_pos += info.compression == kBiAlphaBitfields ? 16 : 12;
  } else if (info.compression == kBiRgb && info.bit_count == 16) {
    // Uncompressed 16-bit pixels are 5-5-5 with the top bit unused; 32-bit ones hold blue, green
    // and red in the low three bytes.
    masks[0] = 0x7C00;
    masks[1] = 0x03E0;
    masks[2] = 0x001F;
  } else if (info.compression == kBiRgb && info.bit_count == 32) {
    masks[0] = 0x00FF0000;
    masks[1] = 0x0000FF00;
    masks[2] = 0x000000FF;
  }
  info.red = Channel::From(masks[0]);
  info.green = Channel::From(masks[1]);
  info.blue = Channel::From(masks[2]);

  // Each depth takes only its own compressions: RLE8 needs 8 bits, RLE4 needs 4, bit fields need
  // 16 or 32, and 24-bit data must be uncompressed.
  switch (info.bit_count) {
    case 1:
    case 4:
    case 8:
      if (info.compression == kBiRle8 && info.bit_count != 8)
        return Corrupt("RLE8 needs 8 bits");
      if (info.compression == kBiRle4 && info.bit_count != 4)
        return Corrupt("RLE4 needs 4 bits");
      if (info.compression != kBiRgb && info.compression != kBiRle8 && info.compression != kBiRle4)
        return Unsupported("compression");
      break;
    case 16:
    case 32:
      if (info.compression != kBiRgb && info.compression != kBiBitfields &&
          info.compression != kBiAlphaBitfields)
        return Unsupported("compression");
      break;
    case 24:
      if (info.compression != kBiRgb)
        return Unsupported("compression");
      break;
    default:
      return Unsupported("bit depth");
  }
  // Run-length data is laid out bottom-up, so a negative height combined with it is refused.
  if ((info.compression == kBiRle4 || info.compression == kBiRle8) && info.top_down)
    return Corrupt("compressed bitmaps cannot be top-down");
  return CodecResult::Ok();
}

using Palette = std::array<Bgr, 256>;

// Reads the declared colour count (all 2^bits when it is 0 or too large) in blue-green-red order,
// stopping when the data runs out; unread entries stay black. The returned end offset follows the
// declared count even when truncated, and DecodeDib uses it as the pixel offset when none is
// given.
size_t ReadPalette(std::span<const uint8_t> data, const DibInfo& info, Palette& palette) {
  palette.fill(Bgr{0, 0, 0});
  if (info.bit_count > 8)
    return info.palette_pos;
  const uint32_t max = 1u << info.bit_count;
  uint32_t n = info.colours_used == 0 || info.colours_used > max ? max : info.colours_used;
  ByteCursor c(data, info.palette_pos);
  for (uint32_t i = 0; i < n && c.Remaining() >= static_cast<size_t>(info.palette_entry); ++i) {
    palette[i].b = c.U8();
    palette[i].g = c.U8();
    palette[i].r = c.U8();
    if (info.palette_entry == 4)
      c.U8();
  }
  return info.palette_pos + static_cast<size_t>(n) * static_cast<size_t>(info.palette_entry);
}

// Maps a stored row to an output row: bottom-up data stores the last row first, so with height 4
// stored row 0 becomes row 3.
int RowOf(const DibInfo& info, int stored_row) {
  return info.top_down ? stored_row : info.height - 1 - stored_row;
}

CodecResult DecodeRows(std::span<const uint8_t> data, size_t pixels, const DibInfo& info,
                       const Palette& palette, RasterImage& out) {
  // Each stored row is padded to a multiple of 4 bytes; e.g. 3 pixels at 24 bits are 9 bytes,
  // rounded up to 12.
  const size_t row_bytes =
      ((static_cast<size_t>(info.width) * static_cast<size_t>(info.bit_count) + 31) / 32) * 4;
  // Dividing the remaining bytes by the row size, rather than multiplying height by it, keeps the
  // bound check free of overflow.
  if (pixels > data.size() || (data.size() - pixels) / row_bytes < static_cast<size_t>(info.height))
    return Corrupt("truncated pixel data");
  for (int r = 0; r < info.height; ++r) {
    const uint8_t* s = data.data() + pixels + static_cast<size_t>(r) * row_bytes;
    uint8_t* d = out.Row(RowOf(info, r));
    const int w = info.width;
    switch (info.bit_count) {
      case 1:
      case 4:
      case 8: {
        const int bits = info.bit_count;
        const int per_byte = 8 / bits;
        const unsigned mask = (1u << bits) - 1;
        for (int x = 0; x < w; ++x, d += 3) {
          // Pixels are packed from the high bits down; at 4 bits, x=0 takes shift 4 (the high
          // nibble) and x=1 shift 0.
          const int shift = 8 - bits * (x % per_byte + 1);
          const Bgr& p = palette[(s[x / per_byte] >> shift) & mask];
          d[0] = p.b;
          d[1] = p.g;
          d[2] = p.r;
        }
        break;
      }
      case 16:
        for (int x = 0; x < w; ++x, d += 3, s += 2) {
          const uint32_t v = s[0] | s[1] << 8;
          d[0] = info.blue.Extract(v);
          d[1] = info.green.Extract(v);
          d[2] = info.red.Extract(v);
        }
        break;
      case 24:
        // 24-bit rows are already blue-green-red, the layout of the output rows, so they copy
        // unchanged.
        std::memcpy(d, s, static_cast<size_t>(w) * 3);
        break;
      case 32:
        for (int x = 0; x < w; ++x, d += 3, s += 4) {
          // The fourth byte is widened before shifting so bit 31 lands in an unsigned value, not a
          // signed int.
          const uint32_t v = s[0] | s[1] << 8 | s[2] << 16 | static_cast<uint32_t>(s[3]) << 24;
          d[0] = info.blue.Extract(v);
          d[1] = info.green.Extract(v);
          d[2] = info.red.Extract(v);
        }
        break;
      default:
        break;
    }
  }
  return CodecResult::Ok();
}

// Reads two-byte pairs: a nonzero count repeats value that many times, alternating its two nibbles
// in RLE4, and a zero count starts an escape chosen by value. Rows are counted in stored order and
// mapped through RowOf.
CodecResult DecodeRle(std::span<const uint8_t> data, size_t pixels, const DibInfo& info,
                      const Palette& palette, RasterImage& out) {
  // Pixels the stream skips (delta, early end) keep the first palette colour.
  out.FillAll(palette[0]);
  const bool rle4 = info.compression == kBiRle4;
  ByteCursor c(data, std::min(pixels, data.size()));
  int x = 0;
  int row = 0;  // stored order, bottom-up
  auto put = [&](unsigned index) {
    if (x < info.width && row < info.height)
      out.SetPixel(x, RowOf(info, row), palette[index & 0xFF]);
    // Pixels past the end of a line are dropped; x stops there so long lines cannot overflow it.
    if (x < info.width)
      ++x;
  };
  // The loop also ends once every line is done, so a stream without the end-of-bitmap escape still
  // finishes.
  while (row < info.height) {
    const uint8_t count = c.U8();
    const uint8_t value = c.U8();
    if (c.Failed())
      return Corrupt("truncated RLE data");
    if (count > 0) {
      for (int i = 0; i < count; ++i)
        put(rle4 ? (i % 2 == 0 ? value >> 4 : value & 0x0F) : value);
      continue;
    }
    if (value == 0) {  // end of line
      x = 0;
      ++row;
    } else if (value == 1) {  // end of bitmap
      break;
    } else if (value == 2) {  // delta
      // The horizontal step is clamped to the width; the vertical step may carry row past height,
      // which ends the loop.
      x = std::min(x + c.U8(), info.width);
      row += c.U8();
    } else {  // absolute run of value pixels, padded to 16 bits
      // In RLE4 two pixels share a byte, so 5 pixels take 3 bytes; an odd byte count is followed
      // by one pad byte.
      const int bytes = rle4 ? (value + 1) / 2 : value;
      std::span<const uint8_t> run = c.Bytes(static_cast<size_t>(bytes));
      if (c.Failed())
        return Corrupt("truncated RLE data");
      for (int i = 0; i < value; ++i)
        put(rle4 ? (i % 2 == 0 ? run[i / 2] >> 4 : run[i / 2] & 0x0F) : run[i]);
      if (bytes % 2 != 0)
        c.U8();
    }
    // Catches truncation in the delta and pad bytes, which are read without a check of their own.
    if (c.Failed())
      return Corrupt("truncated RLE data");
  }
  return CodecResult::Ok();
}

// Shared by files and icons: reads the header and palette, takes the pixel offset from the caller
// or, when it is 0, from the palette's end, checks the data, sizes out and hands off to the RLE or
// row decoder.
CodecResult DecodeDib(std::span<const uint8_t> data, size_t header_pos, size_t pixel_pos, bool icon,
                      RasterImage& out) {
  DibInfo info;
  CodecResult r = ReadInfo(data, header_pos, icon, info);
  if (!r.ok())
    return r;
  Palette palette;
  const size_t after_palette = ReadPalette(data, info, palette);
  if (pixel_pos == 0)
    pixel_pos = after_palette;
  const bool rle = info.compression == kBiRle4 || info.compression == kBiRle8;
  const size_t row_bytes =
      ((static_cast<size_t>(info.width) * static_cast<size_t>(info.bit_count) + 31) / 32) * 4;
  // Uncompressed rows must all be there before the picture is allocated.
  if (!rle &&
      (pixel_pos > data.size() || (data.size() - pixel_pos) / row_bytes < static_cast<size_t>(info.height)))
    return Corrupt("truncated pixel data");
  // A failed resize is reported as too large, the same error PixelCountAllowed gives.
  if (!out.Resize(info.width, info.height))
    return CodecResult::Fail(CodecError::kTooLarge, "BMP: the picture is too large to hold");
  if (rle)
    return DecodeRle(data, pixel_pos, info, palette, out);
  return DecodeRows(data, pixel_pos, info, palette, out);
}

}  // namespace

// The 14-byte file header: "BM", a size and reserved fields that are skipped, then the pixel
// offset at byte 10; the info header follows at 14.
CodecResult DecodeBmpMemory(std::span<const uint8_t> data, RasterImage& out) {
  ByteCursor c(data);
  if (c.U8() != 'B' || c.U8() != 'M')
    return CodecResult::Fail(CodecError::kUnknownFormat, "BMP: not a BMP file");
  c.Skip(8);
  const uint32_t offset = c.U32le();
  if (c.Failed())
    return Corrupt("truncated header");
  // Some writers leave the offset at 0; the pixels then follow the palette.
  return DecodeDib(data, 14, offset, false, out);
}

// Icon data begins with the info header and gives no pixel offset, so the pixels are taken to
// follow the palette.
CodecResult DecodeIconDibMemory(std::span<const uint8_t> data, RasterImage& out) {
  return DecodeDib(data, 0, 0, true, out);
}

namespace {

// The 54-byte file and info header of a 24-bit picture; false when the format cannot hold it.
bool BmpHeader(const RasterImage& image, Density density, uint8_t (&header)[54], uint64_t& row_bytes) {
  const uint32_t w = static_cast<uint32_t>(image.Width());
  const uint32_t h = static_cast<uint32_t>(image.Height());
  // Rows are padded to 4 bytes: width 5 needs 15 bytes, stored as 16.
  row_bytes = (uint64_t{w} * 3 + 3) / 4 * 4;
  const uint64_t image_bytes = row_bytes * h;
  // The header's file size field is 32 bits, so a picture whose bytes plus the header exceed it
  // cannot be written.
  if (image_bytes + 54 > UINT32_MAX)
    return false;
  // Density is in dots per inch while the header wants pixels per metre: 300 dpi gives 300 /
  // 0.0254 ≈ 11811; negative values become 0.
  auto ppm = [](int dpi) { return static_cast<uint32_t>(std::lround(std::max(dpi, 0) / 0.0254)); };
  std::fill(std::begin(header), std::end(header), uint8_t{0});
  auto put16 = [&](int at, uint32_t v) {
    header[at] = static_cast<uint8_t>(v);
    header[at + 1] = static_cast<uint8_t>(v >> 8);
  };
  auto put32 = [&](int at, uint32_t v) {
    put16(at, v & 0xFFFF);
    put16(at + 2, v >> 16);
  };
  // Layout: file size at 2, pixel offset 54 at 10, a 40-byte info header at 14, then width, a
  // positive height (bottom-up rows), one plane, 24 bits, no compression, the pixel byte count and
  // the two densities.
  header[0] = 'B';
  header[1] = 'M';
  put32(2, static_cast<uint32_t>(image_bytes + 54));
  put32(10, 54);
  put32(14, 40);
  put32(18, w);
  put32(22, h);
  put16(26, 1);
  put16(28, 24);
  put32(30, kBiRgb);
  put32(34, static_cast<uint32_t>(image_bytes));
  put32(38, ppm(density.x));
  put32(42, ppm(density.y));
  return true;
}

}  // namespace

CodecResult EncodeBmpFile(std::FILE* file, const RasterImage& image, Density density) {
  uint8_t header[54];
  uint64_t row_bytes = 0;
  if (!BmpHeader(image, density, header, row_bytes))
    return CodecResult::Fail(CodecError::kWriteFailed, "BMP: the picture is too large for the format");
  if (std::fwrite(header, 1, sizeof header, file) != sizeof header)
    return CodecResult::Fail(CodecError::kWriteFailed, "BMP: cannot write the file");
  const uint32_t w = static_cast<uint32_t>(image.Width());
  const uint8_t padding[4] = {0, 0, 0, 0};
  // The padding after each row's pixels, 0 to 3 bytes.
  const size_t pad = static_cast<size_t>(row_bytes - uint64_t{w} * 3);
  // Rows go from the last to the first, as the positive height in the header declares bottom-up
  // order.
  for (int y = image.Height() - 1; y >= 0; --y) {
    if (std::fwrite(image.Row(y), 3, w, file) != w || std::fwrite(padding, 1, pad, file) != pad)
      return CodecResult::Fail(CodecError::kWriteFailed, "BMP: cannot write the file");
  }
  return CodecResult::Ok();
}

// Sizes out once to the whole file and fills it in place, rows last to first as in EncodeBmpFile,
// so the bytes match what that function writes.
CodecResult EncodeBmpMemory(const RasterImage& image, Density density, EncodedBytes& out) {
  out.clear();
  uint8_t header[54];
  uint64_t row_bytes = 0;
  if (!BmpHeader(image, density, header, row_bytes))
    return CodecResult::Fail(CodecError::kWriteFailed, "BMP: the picture is too large for the format");
  try {
    // An allocation failure is caught and reported as a write failure instead of escaping as an
    // exception.
    out.resize(54 + static_cast<size_t>(row_bytes) * static_cast<size_t>(image.Height()));
  } catch (const std::bad_alloc&) {
    return CodecResult::Fail(CodecError::kWriteFailed, "BMP: out of memory");
  }
  std::copy(std::begin(header), std::end(header), out.begin());
  const size_t used = static_cast<size_t>(image.Width()) * 3;
  uint8_t* at = out.data() + 54;
  for (int y = image.Height() - 1; y >= 0; --y, at += row_bytes) {
    std::memcpy(at, image.Row(y), used);
    std::memset(at + used, 0, static_cast<size_t>(row_bytes) - used);
  }
  return CodecResult::Ok();
}

}  // namespace ornalume
