// SPDX-License-Identifier: MIT
#include "compose/codec/image_header.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

#include "compose/codec/byte_source.h"
#include "compose/codec/emf_size.h"
#include "compose/codec/heif_codec.h"
#include "compose/codec/ico_codec.h"
#include "compose/codec/pnm_codec.h"
#include "compose/codec/webp_codec.h"

namespace ornalume {

namespace {

// Reads n bytes at an offset (fewer at the end). Lets the same parser walk a file on disk,
// where JPEG markers and TIFF directories may lie far apart, or a buffer in memory.
using RangeReader = std::function<std::vector<uint8_t>(uint64_t offset, size_t n)>;

// Every format except JPEG, TIFF, icons and HEIF is parsed from this prefix alone.
constexpr size_t kPrefix = 4096;

// Sizes are clamped into the int range: a negative width becomes 0, and a 64-bit value above
// INT32_MAX becomes INT32_MAX.
ImageHeader Make(ImageFileType type, int64_t w, int64_t h, int bits, int samples) {
  ImageHeader header;
  header.type = type;
  header.width = static_cast<int>(std::clamp<int64_t>(w, 0, INT32_MAX));
  header.height = static_cast<int>(std::clamp<int64_t>(h, 0, INT32_MAX));
  header.bits_per_sample = bits;
  header.samples_per_pixel = samples;
  return header;
}

// Reads 10 bytes at each marker, enough for a frame header's precision, height, width and
// component count, and seeks with the RangeReader between segments.
ImageHeader JpegHeader(const RangeReader& read) {
  // Position 2 skips the two bytes that open the signature Recognise matched.
  uint64_t pos = 2;
  // Walk the marker segments up to the frame header; a few thousand are plenty for any file.
  for (int guard = 0; guard < 4096; ++guard) {
    std::vector<uint8_t> m = read(pos, 10);
    if (m.size() < 4 || m[0] != 0xFF)
      break;
    const uint8_t marker = m[1];
    if (marker == 0xFF) {  // fill byte
      ++pos;
      continue;
    }
    // The big-endian length counts its own two bytes, so the next marker lies at pos + 2 + length.
    const uint32_t length = m[2] << 8 | m[3];
    // Markers C0 to CF carry a frame header except C4, C8 and CC, which are skipped like any other
    // segment.
    const bool sof = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (sof) {
      if (m.size() < 10)
        break;
      return Make(ImageFileType::Jpeg, m[7] << 8 | m[8], m[5] << 8 | m[6], m[4], m[9]);
    }
    // Stops at D9 or DA, and at a length below 2, which cannot cover its own length field.
    if (marker == 0xD9 || marker == 0xDA || length < 2)
      break;
    pos += 2 + length;
  }
  // With no frame header found the type is still reported, with zero size, 8 bits and 3 samples.
  return Make(ImageFileType::Jpeg, 0, 0, 8, 3);
}

ImageHeader PngHeader(std::span<const uint8_t> p) {
  // Offset 16 is past the signature and the IHDR chunk's length and type, where width comes first.
  ByteCursor c(p, 16);
  const uint32_t w = c.U32be();
  const uint32_t h = c.U32be();
  const int depth = c.U8();
  const int type = c.U8();
  // Colour types 2, 4 and 6 give 3, 2 and 4 samples; grey and palette give 1, so a palette PNG
  // reports its index depth.
  const int samples = type == 2 ? 3 : type == 4 ? 2 : type == 6 ? 4 : 1;
  return Make(ImageFileType::Png, w, h, depth, samples);
}

// Example: 24 gives 8 bits and 3 samples, 32 gives 8 and 4, while 8 or 16 stay one sample of that
// many bits.
ImageHeader DepthHeader(ImageFileType type, int64_t w, int64_t h, int bit_count) {
  // Palette and packed depths report their index depth; colour reports 8 bits per sample.
  if (bit_count == 24)
    return Make(type, w, h, 8, 3);
  if (bit_count == 32)
    return Make(type, w, h, 8, 4);
  return Make(type, w, h, bit_count, 1);
}

ImageHeader BmpHeader(std::span<const uint8_t> p) {
  // Offset 14 skips the file header; the info header's own size says which layout follows.
  ByteCursor c(p, 14);
  const uint32_t size = c.U32le();
  int64_t w = 0, h = 0;
  int bits = 0;
  // A 12-byte header holds 16-bit unsigned sizes; longer ones hold signed 32-bit sizes.
  if (size == 12) {
    w = c.U16le();
    h = c.U16le();
    c.U16le();
    bits = c.U16le();
  } else {
    w = c.I32le();
    h = c.I32le();
    c.U16le();
    bits = c.U16le();
  }
  if (c.Failed())
    return Make(ImageFileType::Bmp, 0, 0, 0, 0);
  // A negative height marks top-down rows, so only its magnitude is the size.
  return DepthHeader(ImageFileType::Bmp, w, h < 0 ? -h : h, bits);
}

ImageHeader TiffHeader(const RangeReader& read, bool big) {
  // 1 bit and 1 sample stand when the directory lacks those tags.
  ImageHeader header = Make(ImageFileType::Tiff, 0, 0, 1, 1);
  auto u16 = [big](const uint8_t* b) -> uint32_t { return big ? (b[0] << 8 | b[1]) : (b[0] | b[1] << 8); };
  auto u32 = [&](const uint8_t* b) -> uint32_t {
    return big ? (u16(b) << 16 | u16(b + 2)) : (u16(b) | u16(b + 2) << 16);
  };
  std::vector<uint8_t> head = read(0, 8);
  if (head.size() < 8)
    return header;
  // Only the first directory is read, at the offset held in bytes 4 to 7.
  const uint32_t ifd = u32(head.data() + 4);
  std::vector<uint8_t> count_bytes = read(ifd, 2);
  if (count_bytes.size() < 2)
    return header;
  const uint32_t count = u16(count_bytes.data());
  // Each entry is 12 bytes; a directory cut short by the file's end yields fewer whole entries,
  // and the loop reads only those.
  std::vector<uint8_t> entries = read(uint64_t{ifd} + 2, size_t{count} * 12);
  for (size_t i = 0; i + 12 <= entries.size(); i += 12) {
    const uint8_t* e = entries.data() + i;
    const uint32_t tag = u16(e);
    const uint32_t type = u16(e + 2);
    const uint32_t n = u32(e + 4);
    // First value of the entry: SHORT or LONG, inline or (for several SHORTs) at an offset.
    uint32_t value = 0;
    if (type == 3) {
      // Up to two SHORTs fit the 4-byte value field; with more, the field is an offset and only
      // the first value is read there, as with bits per sample 8,8,8.
      if (n <= 2) {
        value = u16(e + 8);
      } else {
        std::vector<uint8_t> v = read(u32(e + 8), 2);
        if (v.size() == 2)
          value = u16(v.data());
      }
    } else if (type == 4) {
      value = u32(e + 8);
    } else {
      // Entries of other types are ignored, even for the tags below.
      continue;
    }
    // For several bits-per-sample values, the first stands for all.
    if (tag == 256)
      header.width = static_cast<int>(std::min<uint32_t>(value, INT32_MAX));
    if (tag == 257)
      header.height = static_cast<int>(std::min<uint32_t>(value, INT32_MAX));
    if (tag == 258)
      header.bits_per_sample = static_cast<int>(value);
    if (tag == 277)
      header.samples_per_pixel = static_cast<int>(value);
  }
  return header;
}

ImageHeader PcxHeader(std::span<const uint8_t> p) {
  // Offset 3 holds bits per pixel per plane, followed by the window bounds.
  ByteCursor c(p, 3);
  const int bits = c.U8();
  const int xmin = c.U16le(), ymin = c.U16le(), xmax = c.U16le(), ymax = c.U16le();
  c.Seek(65);
  const int planes = c.U8();
  // Bounds are inclusive: xmin 0 and xmax 639 give 640; reversed bounds give 0.
  const int64_t w = xmax >= xmin ? xmax - xmin + 1 : 0;
  const int64_t h = ymax >= ymin ? ymax - ymin + 1 : 0;
  if (planes == 1)
    return Make(ImageFileType::Pcx, w, h, bits, 1);
  // 8-bit planes are channels: 3 planes give 8 bits and 3 samples.
  if (bits == 8)
    return Make(ImageFileType::Pcx, w, h, 8, planes);
  return Make(ImageFileType::Pcx, w, h, bits * planes, 1);  // bit planes form one palette index
}

// Needs the whole file, as the directory's offsets may point anywhere in it.
ImageHeader IconHeader(std::span<const uint8_t> whole, ImageFileType type) {
  IconChoice choice;
  if (!ChooseIconImage(whole, choice))
    return Make(type, 0, 0, 0, 0);
  // A PNG's bit_count is depth times channels, so 32 becomes 8 bits by 4 samples; other images go
  // through the DIB depth rules.
  if (choice.png && choice.bit_count % 8 == 0 && choice.bit_count >= 16)
    return Make(type, choice.width, choice.height, 8, choice.bit_count / 8);
  return DepthHeader(type, choice.width, choice.height, choice.bit_count);
}

ImageHeader WmfHeader(std::span<const uint8_t> p) {
  ByteCursor c(p);
  // Otherwise the bytes are read as a plain metafile header.
  if (c.U32le() == 0x9AC6CDD7u) {
    // Placeable: bounding box in logical units and units per inch; shown at 96 pixels per inch.
    c.U16le();
    const int left = c.I16le(), top = c.I16le(), right = c.I16le(), bottom = c.I16le();
    const int inch = c.U16le();
    if (c.Failed() || inch == 0)
      return Make(ImageFileType::Wmf, 0, 0, 8, 3);
    // Rounded to nearest: 2880 units at 1440 per inch give (2880*96+720)/1440 = 192 pixels.
    return Make(ImageFileType::Wmf, (int64_t{std::abs(right - left)} * 96 + inch / 2) / inch,
                (int64_t{std::abs(bottom - top)} * 96 + inch / 2) / inch, 8, 3);
  }
  // Plain metafile: the first window extent record gives the drawing's size.
  c.Seek(18);
  // Each record starts with its size in 16-bit words, including its 6-byte header, then its
  // function.
  while (c.Remaining() >= 6) {
    const uint32_t words = c.U32le();
    const uint16_t function = c.U16le();
    // A size under 3 words or function 0 ends the walk, so a broken record cannot stall it.
    if (words < 3 || function == 0)
      break;
    if (function == 0x020C) {  // SetWindowExt: height, then width
      const int h = c.I16le();
      const int w = c.I16le();
      if (c.Failed())
        break;
      return Make(ImageFileType::Wmf, std::abs(w), std::abs(h), 8, 3);
    }
    // Skips the parameters: a 5-word record has 4 bytes left after its header.
    c.Skip((size_t{words} - 3) * 2);
  }
  return Make(ImageFileType::Wmf, 0, 0, 8, 3);
}

ImageHeader EmfHeader(std::span<const uint8_t> p) {
  // Without a size, the type is still reported with zero size.
  const std::optional<EmfSize> size = EmfDrawingSize(p);
  if (!size)
    return Make(ImageFileType::Emf, 0, 0, 8, 3);
  return Make(ImageFileType::Emf, size->width, size->height, 8, 3);
}

// TGA has no signature, so this checks the fixed header for combinations a TGA can hold; Recognise
// tries it last.
bool LooksLikeTga(std::span<const uint8_t> p) {
  if (p.size() < 18)
    return false;
  const uint8_t map_type = p[1], type = p[2], depth = p[16];
  const int w = p[12] | p[13] << 8, h = p[14] | p[15] << 8;
  // Both sizes must be nonzero and the top two bits of byte 17 clear.
  if (map_type > 1 || w == 0 || h == 0 || (p[17] & 0xC0) != 0)
    return false;
  // Clearing bit 3 lets types 1 and 9, 2 and 10, and 3 and 11 share a case.
  switch (type & ~8) {
    case 1:
      return map_type == 1 && depth == 8 && (type == 1 || type == 9);
    case 2:
      return map_type == 0 && (depth == 15 || depth == 16 || depth == 24 || depth == 32);
    case 3:
      return map_type == 0 && (depth == 8 || depth == 16);
    default:
      return false;
  }
}

ImageHeader TgaHeader(std::span<const uint8_t> p) {
  // Called only after LooksLikeTga, which ensures 18 header bytes.
  const int w = p[12] | p[13] << 8, h = p[14] | p[15] << 8, depth = p[16];
  // Through DepthHeader, 24 and 32 become 8-bit samples, while 15 and 16 stay one sample of that
  // depth.
  if ((p[2] & 7) == 2)
    return DepthHeader(ImageFileType::Tga, w, h, depth);
  if ((p[2] & 7) == 3 && depth == 16)
    return Make(ImageFileType::Tga, w, h, 8, 2);  // grey and alpha
  // Palette and 8-bit grey images report one 8-bit sample.
  return Make(ImageFileType::Tga, w, h, 8, 1);
}

// An ISO media file whose major or compatible brands name a HEIF still image.
bool LooksLikeHeif(std::span<const uint8_t> p) {
  if (p.size() < 16 || std::memcmp(p.data() + 4, "ftyp", 4) != 0)
    return false;
  // The ftyp box's big-endian size bounds the brand list, so bytes of the next box are not read as
  // brands.
  const size_t box = static_cast<size_t>(p[0]) << 24 | static_cast<size_t>(p[1]) << 16 | p[2] << 8 | p[3];
  const size_t end = std::min(box, p.size());
  static constexpr const char* kBrands[] = {"heic", "heix", "heim", "heis", "hevc", "hevx", "mif1", "msf1"};
  // Brands are read in 4-byte steps from offset 8; with a 24-byte box, offsets 8, 16 and 20 are
  // checked.
  for (size_t at = 8; at + 4 <= end; at += 4) {
    if (at == 12)
      continue;  // minor version
    for (const char* brand : kBrands)
      if (std::memcmp(p.data() + at, brand, 4) == 0)
        return true;
  }
  return false;
}

// Strict signatures are tested first; the looser PCX, PNM and TGA tests come after, TGA last.
ImageHeader Recognise(const RangeReader& read, const std::function<std::vector<uint8_t>()>& whole) {
  const std::vector<uint8_t> p = read(0, kPrefix);
  auto starts = [&](std::initializer_list<uint8_t> bytes) {
    return p.size() >= bytes.size() && std::equal(bytes.begin(), bytes.end(), p.begin());
  };
  if (starts({0xFF, 0xD8, 0xFF}))
    return JpegHeader(read);
  if (starts({0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}) && p.size() >= 26)
    return PngHeader(p);
  if (starts({'B', 'M'}) && p.size() >= 26)
    return BmpHeader(p);
  if (starts({'I', 'I', 42, 0}))
    return TiffHeader(read, false);
  if (starts({'M', 'M', 0, 42}))
    return TiffHeader(read, true);
  // Reserved zero, type 1 or 2 and a nonzero count; 22 bytes hold the 6-byte header and one
  // 16-byte entry.
  if ((starts({0, 0, 1, 0}) || starts({0, 0, 2, 0})) && p.size() >= 22 && (p[4] | p[5]) != 0) {
    const ImageFileType type = p[2] == 1 ? ImageFileType::Ico : ImageFileType::Cur;
    // The directory points anywhere in the file; icons are small, so read it whole.
    return IconHeader(whole(), type);
  }
  // Either the placeable magic, or first bytes of 1 or 2, then 9, with byte 4 zero and byte 5 1 or
  // 3.
  if (starts({0xD7, 0xCD, 0xC6, 0x9A}) || ((starts({1, 0, 9, 0}) || starts({2, 0, 9, 0})) && p.size() >= 18 &&
                                           (p[4] == 0 && (p[5] == 1 || p[5] == 3))))
    return WmfHeader(p);
  // Record type 1 at the start and the signature at byte 40.
  if (starts({1, 0, 0, 0}) && p.size() >= 88 && std::memcmp(p.data() + 40, " EMF", 4) == 0)
    return EmfHeader(p);
  // No multi-byte magic: byte 0 is 0x0A, byte 1 at most 5, byte 2 at most 1, and byte 3, the bits
  // per plane, is 1, 2, 4 or 8.
  if (p.size() >= 128 && p[0] == 0x0A && p[1] <= 5 && p[2] <= 1 &&
      (p[3] == 1 || p[3] == 2 || p[3] == 4 || p[3] == 8))
    return PcxHeader(p);
  if (LooksLikeHeif(p)) {
    // Its boxes may lie anywhere in the file; libheif reads the structure, not the pixels.
    ImageHeader heif;
    if (ReadHeifHeader(whole(), heif))
      return heif;
    // A HEIF whose header cannot be read, as when the reader module is missing, still reports its
    // type with zero size.
    return Make(ImageFileType::Heif, 0, 0, 8, 3);
  }
  if (starts({'R', 'I', 'F', 'F'}) && p.size() >= 12 && std::memcmp(p.data() + 8, "WEBP", 4) == 0) {
    ImageHeader webp;
    // The WebP header is read from the prefix alone.
    if (ReadWebpHeader(p, webp))
      return webp;
    return Make(ImageFileType::Webp, 0, 0, 8, 3);
  }
  PnmHeader pnm;
  if (ParsePnmHeader(p, pnm)) {
    // Kinds 1 and 4 give one bit, and a maximum above 255 gives 16 bits; kind 6 with maximum 65535
    // reports 16 bits and 3 samples.
    const int bits = pnm.kind == 1 || pnm.kind == 4 ? 1 : pnm.max_value > 255 ? 16 : 8;
    const int samples = pnm.kind == 3 || pnm.kind == 6 ? 3 : 1;
    return Make(ImageFileType::Pnm, pnm.width, pnm.height, bits, samples);
  }
  if (LooksLikeTga(p))
    return TgaHeader(p);
  // Nothing matched; the interface documents this default header as Unknown.
  return {};
}

}  // namespace

ImageHeader ReadImageHeader(const std::string& path) {
  bool opened = false;
  (void)ReadFileRange(path, 0, 0, &opened);
  if (!opened)
    return {};
  auto read = [&path](uint64_t offset, size_t n) { return ReadFileRange(path, offset, n); };
  auto whole = [&path]() {
    std::vector<uint8_t> bytes;
    (void)ReadWholeFile(path, bytes, size_t{64} << 20);
    return bytes;
  };
  return Recognise(read, whole);
}

ImageHeader ReadImageHeaderMemory(std::span<const uint8_t> data) {
  // Reads past the end are clamped: offset 4090 with n 10 on 4096 bytes gives 6 bytes, and an
  // offset at or past the end gives none.
  auto read = [data](uint64_t offset, size_t n) {
    if (offset >= data.size())
      return std::vector<uint8_t>();
    const size_t count = std::min<uint64_t>(n, data.size() - offset);
    return std::vector<uint8_t>(data.begin() + static_cast<std::ptrdiff_t>(offset),
                                data.begin() + static_cast<std::ptrdiff_t>(offset + count));
  };
  auto whole = [data]() { return std::vector<uint8_t>(data.begin(), data.end()); };
  return Recognise(read, whole);
}

}  // namespace ornalume
