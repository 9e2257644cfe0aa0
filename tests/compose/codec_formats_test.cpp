// SPDX-License-Identifier: MIT
// The remaining photo formats: TIFF, PCX, Targa, PNM, icons and cursors, Windows metafiles.
#include <gtest/gtest.h>

#include <zlib.h>
#include <set>

#include "compose/codec/ico_codec.h"
#include "compose/codec/image_reader.h"
#include "compose/codec/metafile_codec.h"
#include "compose/codec/pcx_codec.h"
#include "compose/codec/png_codec.h"
#include "compose/codec/pnm_codec.h"
#include "compose/codec/tga_codec.h"
#include "compose/codec/tiff_codec.h"
#include "compose/codec_fixtures.h"

namespace ornalume {
namespace {

using testing::Bytes;

void Put16(Bytes& b, size_t at, unsigned v) {
  // Writes a little-endian 16-bit value over two existing bytes; at + 1 must already lie inside b.
  b[at] = static_cast<uint8_t>(v);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}

TEST(TiffDecode, RgbAndGreyPlainAndLzwDecodeExactly) {
  const RasterImage image = testing::PatternImage(9, 150);  // taller than one band of rows
  for (bool lzw : {false, true}) {
    RasterImage out;
    // With two rows per strip, 150 rows span many strips, so decoding must continue past the first
    // strip with and without LZW.
    ASSERT_TRUE(DecodeTiffMemory(testing::MakeTiff(image, false, lzw), out).ok());
    EXPECT_EQ(testing::MaxDifference(out, image), 0) << lzw;
    ASSERT_TRUE(DecodeTiffMemory(testing::MakeTiff(image, true, lzw), out).ok());
    // The grey fixture stores the green channel, so the decoded pixel must repeat that green value
    // in all three channels.
    EXPECT_EQ(out.Pixel(3, 2), (Bgr{image.Pixel(3, 2).g, image.Pixel(3, 2).g, image.Pixel(3, 2).g})) << lzw;
  }
  Bytes cut = testing::MakeTiff(image, false, true);
  // Half an LZW file loses strips that the directory still points at, and the decoder must report
  // failure instead of returning a partial picture.
  cut.resize(cut.size() / 2);
  RasterImage out;
  EXPECT_FALSE(DecodeTiffMemory(cut, out).ok());
}

TEST(TiffDecode, AlphaComesOutUnpremultipliedInBothKinds) {
  struct Pixel {
    uint8_t r, g, b, a;
  };
  // Opaque, half, quarter and mostly opaque alphas; the colours are chosen so premultiplied
  // rounding differs between them.
  const Pixel plain[] = {{200, 100, 50, 255}, {200, 100, 50, 128}, {240, 60, 20, 64}, {90, 180, 30, 200}};
  for (int kind : {1, 2}) {  // associated (stored premultiplied), unassociated
    Bytes row;
    for (const Pixel& p : plain) {
      // Associated alpha stores each channel premultiplied and rounded: r = 200 at a = 128 becomes
      // (25600 + 127) / 255 = 100. Dividing back gives about 199, which is within the tolerance of
      // 2.
      auto stored = [&](uint8_t c) { return static_cast<uint8_t>(kind == 1 ? (c * p.a + 127) / 255 : c); };
      testing::Append(row, {stored(p.r), stored(p.g), stored(p.b), p.a});
    }
    RasterImage out;
    const CodecResult r = DecodeTiffMemory(
        testing::MakeTiffRows(
            {.width = 4, .bits = 8, .samples = 4, .photometric = 2, .extra_sample = kind, .rows = {row}}),
        out);
    ASSERT_TRUE(r.ok()) << r.message;
    for (int x = 0; x < 4; ++x) {
      const Bgr got = out.Pixel(x, 0);
      EXPECT_NEAR(got.r, plain[x].r, 2) << kind << " " << x;
      EXPECT_NEAR(got.g, plain[x].g, 2) << kind << " " << x;
      EXPECT_NEAR(got.b, plain[x].b, 2) << kind << " " << x;
    }
  }
}

TEST(TiffDecode, GreyWithAlphaInSeparatePlanes) {
  // Every row of the grey plane, then every row of the alpha plane; three rows of four pixels.
  const uint8_t grey[4] = {200, 120, 30, 255};
  const uint8_t alpha[4] = {255, 128, 64, 0};
  // The grey plane comes first and the alpha plane second, as MakeTiffRows maps entries to planes.
  for (int kind : {1, 2}) {  // associated (grey stored premultiplied), unassociated
    testing::TiffRowsFixture f;
    f.width = 4;
    f.samples = 2;
    f.photometric = 1;
    f.extra_sample = kind;
    f.separate_planes = true;
    for (int plane = 0; plane < 2; ++plane)
      for (int y = 0; y < 3; ++y) {
        Bytes row;
        for (int x = 0; x < 4; ++x) {
          // Premultiplying grey 120 at alpha 128 stores (15360 + 127) / 255 = 60; at alpha 0 it
          // stores 0.
          const uint8_t g = static_cast<uint8_t>(kind == 1 ? (grey[x] * alpha[x] + 127) / 255 : grey[x]);
          // Unassociated rows subtract y so each row differs, which shows that rows of the grey
          // plane land on the right lines.
          row.push_back(plane == 0 ? static_cast<uint8_t>(g - (kind == 1 ? 0 : y)) : alpha[x]);
        }
        f.rows.push_back(row);
      }
    RasterImage out;
    const CodecResult r = DecodeTiffMemory(testing::MakeTiffRows(f), out);
    ASSERT_TRUE(r.ok()) << r.message;
    ASSERT_EQ(out.Width(), 4);
    ASSERT_EQ(out.Height(), 3);
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 4; ++x) {
        // Fully transparent pixels hold no grey once unpremultiplied.
        const int expected = kind == 1 ? (alpha[x] == 0 ? 0 : grey[x]) : grey[x] - y;
        const Bgr got = out.Pixel(x, y);
        EXPECT_NEAR(got.r, expected, 2) << kind << " " << x << "," << y;
        EXPECT_TRUE(got.r == got.g && got.g == got.b) << kind << " " << x << "," << y;
      }
  }
}

TEST(TiffDecode, TwelveBitGreyIsReadAndScaled) {
  // 0, 2048 and 4095 packed as 12-bit samples from the high bit on, two rows.
  const Bytes row = {0x00, 0x08, 0x00, 0xFF, 0xF0};
  struct Case {
    int photometric;
    bool lzw;
    uint8_t levels[3];
  };
  for (const Case& c :
       {Case{1, false, {0, 128, 255}}, Case{1, true, {0, 128, 255}}, Case{0, false, {255, 127, 0}}}) {
    RasterImage out;
    const CodecResult r = DecodeTiffMemory(testing::MakeTiffRows({.width = 3,
                                                                  .bits = 12,
                                                                  .samples = 1,
                                                                  .photometric = c.photometric,
                                                                  .lzw = c.lzw,
                                                                  .rows = {row, row}}),
                                           out);
    ASSERT_TRUE(r.ok()) << r.message;
    ASSERT_EQ(out.Height(), 2);
    for (int x = 0; x < 3; ++x)
      EXPECT_EQ(out.Pixel(x, 1), (Bgr{c.levels[x], c.levels[x], c.levels[x]})) << c.photometric << " " << x;
  }
  // The defaults here are photometric 1 and no LZW, so the half-length file fails on raw strip
  // data that is missing.
  Bytes cut = testing::MakeTiffRows({.width = 3, .bits = 12, .rows = {row, row}});
  cut.resize(cut.size() / 2);
  RasterImage out;
  EXPECT_FALSE(DecodeTiffMemory(cut, out).ok());
}

// PCX with a 128-byte header; body already encoded.
Bytes PcxFile(int bits, int planes, int width, int height, int bytes_per_line, bool rle, const Bytes& body,
              const Bytes& header_palette = {}) {
  // A 128-byte header: byte 2 flags RLE, the window is stored as inclusive maxima (width - 1,
  // height - 1), the 16-colour palette sits at offset 16, the plane count at 65, and the bytes per
  // line per plane at 66.
  Bytes b(128, 0);
  b[0] = 0x0A;
  b[1] = 5;
  b[2] = rle ? 1 : 0;
  b[3] = static_cast<uint8_t>(bits);
  Put16(b, 8, static_cast<unsigned>(width - 1));
  Put16(b, 10, static_cast<unsigned>(height - 1));
  std::copy(header_palette.begin(), header_palette.end(), b.begin() + 16);
  b[65] = static_cast<uint8_t>(planes);
  Put16(b, 66, static_cast<unsigned>(bytes_per_line));
  testing::Append(b, body);
  return b;
}

TEST(PcxDecode, PaletteColourPlanesAndEgaPlanesDecodeExactly) {
  // 8-bit with the 256-colour palette at the end; a run crossing into the next line.
  Bytes palette(769, 0);
  // The palette block is a marker byte followed by 256 RGB triples, which is 769 bytes.
  palette[0] = 0x0C;
  for (int i = 0; i < 256; ++i) {
    palette[1 + 3 * i] = static_cast<uint8_t>(i);
    palette[2 + 3 * i] = static_cast<uint8_t>(255 - i);
    palette[3 + 3 * i] = 7;
  }
  // A byte with its two top bits set is a run count in its low six bits, so the literal 0xC5 has
  // to be sent as a run of one.
  Bytes body = {0xC4, 9, 0xC1, 0xC5, 0xC1, 4};  // 9 9 9 | 9 0xC5 4 (lines of 3 bytes, 2 lines)
  testing::Append(body, palette);
  RasterImage out;
  ASSERT_TRUE(DecodePcxMemory(PcxFile(8, 1, 3, 2, 3, true, body), out).ok());
  // Palette entry 9 has r = 9, g = 246 and b = 7; Bgr lists blue first.
  EXPECT_EQ(out.Pixel(2, 0), (Bgr{7, 255 - 9, 9}));
  EXPECT_EQ(out.Pixel(0, 1), (Bgr{7, 255 - 9, 9}));
  EXPECT_EQ(out.Pixel(1, 1), (Bgr{7, 255 - 0xC5, 0xC5}));
  EXPECT_EQ(out.Pixel(2, 1), (Bgr{7, 255 - 4, 4}));

  // 24-bit as three 8-bit planes, uncompressed, a padded line of 4 bytes per plane.
  const Bytes rgb = {10, 20, 30, 0, 40, 50, 60, 0, 70, 80, 90, 0};
  // The planes come in R, G, B order, each padded to 4 bytes, so pixel 0 takes 10, 40 and 70 from
  // the three planes.
  ASSERT_TRUE(DecodePcxMemory(PcxFile(8, 3, 3, 1, 4, false, rgb), out).ok());
  EXPECT_EQ(out.Pixel(0, 0), (Bgr{70, 40, 10}));
  EXPECT_EQ(out.Pixel(2, 0), (Bgr{90, 60, 30}));

  // 16 colours as four bit planes; index bits from plane 0 (low) to plane 3 (high).
  Bytes ega_palette(48);
  for (int i = 0; i < 16; ++i)
    ega_palette[3 * i] = static_cast<uint8_t>(i * 16);
  const Bytes planes = {0b10000000, 0, 0b10000000, 0, 0b11000000, 0, 0b00000000, 0};  // x0: 1+2+4=7, x1: 4
  // The header palette gives entry i a red of i * 16 and zero green and blue, so red reads back
  // the index.
  ASSERT_TRUE(DecodePcxMemory(PcxFile(1, 4, 2, 1, 2, false, planes, ega_palette), out).ok());
  EXPECT_EQ(out.Pixel(0, 0).r, 7 * 16);
  EXPECT_EQ(out.Pixel(1, 0).r, 4 * 16);

  // Mono: black on white.
  ASSERT_TRUE(DecodePcxMemory(PcxFile(1, 1, 3, 1, 2, false, {0b10100000, 0}), out).ok());
  // The mono bits 1, 0, 1 give white, black, white: a set bit is white.
  EXPECT_EQ(out.Pixel(0, 0), kWhite);
  EXPECT_EQ(out.Pixel(1, 0), (Bgr{0, 0, 0}));

  // The 256-colour palette right after the data, with a trailer behind it that ends in a stray
  // palette marker 769 bytes from the end.
  Bytes padded = {0xC4, 9, 0xC1, 0xC5, 0xC1, 4};
  testing::Append(padded, palette);
  Bytes trailer(800, 0);
  // A stray 0x0C sits exactly 769 bytes before the end of the file, where a final palette would
  // start. The expected colour still comes from the palette directly after the pixel data.
  trailer[800 - 769] = 0x0C;
  testing::Append(padded, trailer);
  ASSERT_TRUE(DecodePcxMemory(PcxFile(8, 1, 3, 2, 3, true, padded), out).ok());
  EXPECT_EQ(out.Pixel(1, 1), (Bgr{7, 255 - 0xC5, 0xC5}));

  // Version 3 files carry no palette: the standard 16 colours (index 7 light grey, 4 dark red).
  Bytes v3 = PcxFile(1, 4, 2, 1, 2, false, planes, ega_palette);
  // Byte 1 is the version. Set to 3, the header palette filled above must be ignored in favour of
  // the fixed colours.
  v3[1] = 3;
  ASSERT_TRUE(DecodePcxMemory(v3, out).ok());
  EXPECT_EQ(out.Pixel(0, 0), (Bgr{170, 170, 170}));
  EXPECT_EQ(out.Pixel(1, 0), (Bgr{0, 0, 170}));

  // A missing palette, a truncated body and an unknown layout fail.
  EXPECT_FALSE(DecodePcxMemory(PcxFile(8, 1, 3, 2, 3, true, {0xC3, 9, 0xC3, 4}), out).ok());
  // Three bytes cannot fill three 4-byte planes.
  EXPECT_FALSE(DecodePcxMemory(PcxFile(8, 3, 3, 1, 4, false, {1, 2, 3}), out).ok());
  // Four bits in two planes is not a layout the reader accepts, and the decoder says so with
  // kUnsupported instead of kCorrupt.
  EXPECT_EQ(DecodePcxMemory(PcxFile(4, 2, 3, 1, 4, false, rgb), out).error, CodecError::kUnsupported);
}

// Targa header + body.
Bytes TgaFile(int type, int depth, int width, int height, uint8_t descriptor, const Bytes& body,
              const Bytes& colour_map = {}) {
  // An 18-byte header: byte 1 is the colour-map flag, byte 2 the image type, the map length at 5,
  // the map entry size 24 at 7, width at 12, height at 14, depth at 16 and the descriptor at 17.
  Bytes b(18, 0);
  b[1] = colour_map.empty() ? 0 : 1;
  b[2] = static_cast<uint8_t>(type);
  Put16(b, 5, static_cast<unsigned>(colour_map.size() / 3));
  b[7] = colour_map.empty() ? 0 : 24;
  Put16(b, 12, static_cast<unsigned>(width));
  Put16(b, 14, static_cast<unsigned>(height));
  b[16] = static_cast<uint8_t>(depth);
  b[17] = descriptor;
  testing::Append(b, colour_map);
  testing::Append(b, body);
  return b;
}

TEST(TgaDecode, RawAndRleInEveryOriginAndDepth) {
  // 2 x 2 true colour, stored bottom row first unless the top-origin bit is set.
  const Bytes raw = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  struct Case {
    uint8_t descriptor;
    Bgr top_left;
  };
  for (const Case& c :
       {Case{0x00, {7, 8, 9}}, Case{0x20, {1, 2, 3}}, Case{0x10, {10, 11, 12}}, Case{0x30, {4, 5, 6}}}) {
    RasterImage out;
    ASSERT_TRUE(DecodeTgaMemory(TgaFile(2, 24, 2, 2, c.descriptor, raw), out).ok());
    EXPECT_EQ(out.Pixel(0, 0), c.top_left) << int(c.descriptor);
  }
  RasterImage out;
  // RLE: a run of three, then a raw packet of one; the run wraps into the second row.
  const Bytes rle = {0x82, 50, 60, 70, 0x00, 1, 2, 3};
  // 0x82 is a run packet of three (high bit set, count + 1) and 0x00 a raw packet of one. The run
  // fills (0,0), (1,0) and (0,1), and the raw pixel fills (1,1).
  ASSERT_TRUE(DecodeTgaMemory(TgaFile(10, 24, 2, 2, 0x20, rle), out).ok());
  EXPECT_EQ(out.Pixel(0, 1), (Bgr{50, 60, 70}));
  EXPECT_EQ(out.Pixel(1, 1), (Bgr{1, 2, 3}));
  // 32 bits (alpha ignored), 16 bits 5-5-5, grey, colour-mapped RLE.
  ASSERT_TRUE(DecodeTgaMemory(TgaFile(2, 32, 1, 1, 0x28, {9, 8, 7, 0}), out).ok());
  // The low nibble 8 of the descriptor counts alpha bits; the fourth byte of each pixel is
  // dropped.
  EXPECT_EQ(out.Pixel(0, 0), (Bgr{9, 8, 7}));
  ASSERT_TRUE(DecodeTgaMemory(TgaFile(2, 16, 1, 1, 0x20, {0x1F, 0x7C}), out).ok());
  // 0x7C1F read little-endian has blue 31, green 0 and red 31 in its 5-bit fields, and each field
  // is scaled so that 31 becomes 255.
  EXPECT_EQ(out.Pixel(0, 0), (Bgr{255, 0, 255}));
  ASSERT_TRUE(DecodeTgaMemory(TgaFile(11, 8, 3, 1, 0x20, {0x82, 99}), out).ok());
  EXPECT_EQ(out.Pixel(2, 0), (Bgr{99, 99, 99}));
  // Type 9 is a colour-mapped RLE picture. A run of two of index 1 picks the second three-byte map
  // entry, which is stored B, G, R.
  ASSERT_TRUE(DecodeTgaMemory(TgaFile(9, 8, 2, 1, 0x20, {0x81, 1}, {10, 20, 30, 40, 50, 60}), out).ok());
  EXPECT_EQ(out.Pixel(1, 0), (Bgr{40, 50, 60}));
  // 16-bit grey with alpha (the alpha byte is not shown), raw and RLE, in every origin.
  const Bytes grey_alpha = {10, 0xFF, 20, 0x80, 30, 0x00, 40, 0x40};
  // 0x03 is a raw packet of four grey-alpha pairs, the same pixels as the uncompressed body.
  const Bytes grey_rle = {0x03, 10, 0xFF, 20, 0x80, 30, 0x00, 40, 0x40};
  struct GreyCase {
    uint8_t descriptor;
    uint8_t top_left;
  };
  // The first stored pair (10, 20) is the bottom row unless 0x20 is set, and 0x10 reverses each
  // row. So bottom-left shows 30, top-left 10, bottom-right 40 and top-right 20.
  for (const GreyCase& c : {GreyCase{0x08, 30}, GreyCase{0x28, 10}, GreyCase{0x18, 40}, GreyCase{0x38, 20}}) {
    for (int type : {3, 11}) {
      ASSERT_TRUE(
          DecodeTgaMemory(TgaFile(type, 16, 2, 2, c.descriptor, type == 3 ? grey_alpha : grey_rle), out).ok())
          << type;
      EXPECT_EQ(out.Pixel(0, 0), (Bgr{c.top_left, c.top_left, c.top_left}))
          << type << " " << int(c.descriptor);
    }
  }
  // Truncated body and an out-of-range map index.
  EXPECT_FALSE(DecodeTgaMemory(TgaFile(2, 24, 2, 2, 0, {1, 2, 3}), out).ok());
  ASSERT_TRUE(DecodeTgaMemory(TgaFile(1, 8, 1, 1, 0x20, {200}, {10, 20, 30}), out).ok());
  // Index 200 lies outside a one-entry map and is read as black instead of failing the file.
  EXPECT_EQ(out.Pixel(0, 0), (Bgr{0, 0, 0}));
}

Bytes Text(const std::string& s) {
  return Bytes(s.begin(), s.end());
}

TEST(PnmDecode, TextAndBinaryBitmapsGreymapsAndPixmapsIncludingSixteenBit) {
  struct Case {
    const char* name;
    Bytes file;
    Bgr first, last;
  };
  Bytes p6 = Text("P6\n# comment\n2 1\n255\n");
  p6.insert(p6.end(), {1, 2, 3, 4, 5, 6});
  // With a maximum of 65535 each sample is two big-endian bytes scaled to 8 bits: 0xFFFF becomes
  // 255, 0x8080 becomes 128 and 0 stays 0.
  Bytes p6_16 = Text("P6 1 1 65535\n");
  p6_16.insert(p6_16.end(), {0xFF, 0xFF, 0x80, 0x80, 0x00, 0x00});
  // With a maximum of 15, 15 scales to 255.
  Bytes p5 = Text("P5 2 1 15\n");
  p5.insert(p5.end(), {0, 15});
  // Comments start straight after a token with no space before them and must still end that token.
  Bytes glued = Text("P6#made here\n2#w\n1 255#max\n");
  glued.insert(glued.end(), {1, 2, 3, 4, 5, 6});
  // Nine bitmap pixels need two bytes per row. 0x80 0x80 sets pixels 0 and 8, and a set bit is
  // black.
  Bytes p4 = Text("P4\n9 1\n");
  p4.insert(p4.end(), {0x80, 0x80});
  const Case cases[] = {
      {"P1", Text("P1\n3 1\n1 0 1"), {0, 0, 0}, {0, 0, 0}},
      {"P1 packed", Text("P1 2 1 01"), {255, 255, 255}, {0, 0, 0}},
      {"P2", Text("P2 2 1 100 0 100"), {0, 0, 0}, {255, 255, 255}},
      {"P3", Text("P3 2 1 255 1 2 3 4 5 6"), {3, 2, 1}, {6, 5, 4}},
      {"P4", p4, {0, 0, 0}, {0, 0, 0}},
      {"P5", p5, {0, 0, 0}, {255, 255, 255}},
      {"P6", p6, {3, 2, 1}, {6, 5, 4}},
      {"P6 16-bit", p6_16, {0, 128, 255}, {0, 128, 255}},
      {"P6 glued comments", glued, {3, 2, 1}, {6, 5, 4}},
      {"P2 glued comments", Text("P2#c\n2 1 100#c\n0 100"), {0, 0, 0}, {255, 255, 255}},
  };
  for (const Case& c : cases) {
    RasterImage out;
    const CodecResult r = DecodePnmMemory(c.file, out);
    ASSERT_TRUE(r.ok()) << c.name << ": " << r.message;
    EXPECT_EQ(out.Pixel(0, 0), c.first) << c.name;
    EXPECT_EQ(out.Pixel(out.Width() - 1, 0), c.last) << c.name;
  }
  RasterImage out;
  // One sample short of the six that two RGB pixels need.
  EXPECT_FALSE(DecodePnmMemory(Text("P3 2 1 255 1 2 3 4 5"), out).ok());
  EXPECT_FALSE(DecodePnmMemory(Text("P6 2 1 255\n\x01\x02"), out).ok());
  // Refused on the header alone, before any sample data is needed.
  EXPECT_EQ(DecodePnmMemory(Text("P6 100000 100000 255\n"), out).error, CodecError::kTooLarge);
  // Within the limit but far more pixels than the file holds: refused before allocating.
  EXPECT_EQ(DecodePnmMemory(Text("P6 16000 16000 255\n\x01\x02\x03"), out).error, CodecError::kCorrupt);
}

// An icon directory of the given images (each a complete embedded PNG or DIB).
Bytes IconFile(int type, const std::vector<Bytes>& images) {
  // Two reserved bytes, the type (1 icon, 2 cursor) and the image count, followed by one 16-byte
  // entry per image. Width, height and the other leading entry bytes stay 0 here.
  Bytes b = {0, 0, static_cast<uint8_t>(type), 0, static_cast<uint8_t>(images.size()), 0};
  // Data starts after the 6-byte header and the directory, and the images are laid out in the same
  // order as their entries.
  size_t offset = 6 + 16 * images.size();
  for (const Bytes& image : images) {
    Bytes entry(16, 0);
    for (int i = 0; i < 4; ++i) {
      // Each entry carries the image byte size at offset 8 and its file offset at 12, both
      // little-endian 32-bit.
      entry[8 + i] = static_cast<uint8_t>(image.size() >> (8 * i));
      entry[12 + i] = static_cast<uint8_t>(offset >> (8 * i));
    }
    testing::Append(b, entry);
    offset += image.size();
  }
  for (const Bytes& image : images)
    testing::Append(b, image);
  return b;
}

// A DIB as icons hold it: doubled height, pixels, then the AND mask.
Bytes IconDib(int size, int bits, Bgr colour) {
  // The doubled height covers the colour image followed by the 1-bit AND mask of the same size.
  testing::BmpFixture s{.width = size, .height = size * 2, .bits = bits};
  const size_t row = (static_cast<size_t>(size) * bits + 31) / 32 * 4;
  if (bits == 8 || bits == 4) {
    // Only palette entry 1 carries the colour, and every pixel uses index 1: byte value 1 at 8
    // bits, or 0x11 to fill both nibbles at 4 bits.
    s.palette.assign((size_t{1} << bits) * 4, 0);
    s.palette[4] = colour.b;
    s.palette[5] = colour.g;
    s.palette[6] = colour.r;
    s.pixels.assign(row * size, bits == 8 ? 1 : 0x11);
  } else {
    // 32-bit pixels are opaque BGRA.
    for (int y = 0; y < size; ++y) {
      for (int x = 0; x < size; ++x)
        s.pixels.insert(s.pixels.end(), {colour.b, colour.g, colour.r, 255});
    }
  }
  // One bit per pixel, with rows padded to 4 bytes. All zeros leave every pixel of the image
  // showing.
  s.pixels.resize(s.pixels.size() + (static_cast<size_t>(size) + 31) / 32 * 4 * size, 0);  // AND mask
  Bytes file = testing::MakeBmp(s);
  // Icons embed the bitmap from its info header on, so the 14-byte file header is cut away.
  return Bytes(file.begin() + 14, file.end());  // no file header inside an icon
}

TEST(IconDecode, ChoosesTheLargestThenDeepestImageBmpOrPng) {
  testing::PngFixture png;
  png.width = png.height = 4;
  png.color_type = 2;
  for (int y = 0; y < 4; ++y)
    png.rows.push_back(Bytes(12, 33));
  const Bytes small8 = IconDib(2, 8, {1, 2, 3});
  const Bytes big8 = IconDib(4, 8, {4, 5, 6});
  const Bytes big32 = IconDib(4, 32, {7, 8, 9});
  const Bytes big_png = testing::MakePng(png);
  struct Case {
    int type;
    std::vector<Bytes> images;
    Bgr expected;
  };
  // The 4×4 images always win over the 2×2 ones. Among equal sizes the 32-bit image beats the
  // 8-bit one in any position, and a 4×4 PNG beats a smaller bitmap.
  for (const Case& c :
       {Case{1, {small8, big8}, {4, 5, 6}}, Case{1, {big32, small8, big8}, {7, 8, 9}},
        Case{2, {small8, big8, big32}, {7, 8, 9}}, Case{1, {small8, big_png}, {33, 33, 33}}}) {
    RasterImage out;
    const CodecResult r = DecodeIcoMemory(IconFile(c.type, c.images), out);
    ASSERT_TRUE(r.ok()) << r.message;
    EXPECT_EQ(out.Width(), 4);
    EXPECT_EQ(out.Height(), 4);
    EXPECT_EQ(out.Pixel(3, 3), c.expected);
  }
  RasterImage out;
  Bytes broken = IconFile(1, {big8});
  // Byte 18 is the lowest byte of the first entry's offset field.
  broken[18] = 0xFF;  // offset beyond the file
  EXPECT_FALSE(DecodeIcoMemory(broken, out).ok());
}

TEST(IconDecode, OfManyImagesTheRichestOfTheLargestIsShown) {
  // As icon editors write them: five sizes in 16 and 256 colours and 32 bits, then three of
  // 256 pixels, 16-colour and 256-colour bitmaps first and a 32-bit PNG last.
  std::vector<Bytes> images;
  for (int size : {16, 24, 32, 48, 64})
    for (int bits : {4, 8, 32})
      images.push_back(IconDib(size, bits, {10, 10, 10}));
  for (int size : {20, 40, 96, 128, 180})
    images.push_back(IconDib(size, 8, {20, 20, 20}));
  images.push_back(IconDib(256, 4, {1, 2, 3}));
  images.push_back(IconDib(256, 8, {4, 5, 6}));
  testing::PngFixture png;
  png.width = png.height = 256;
  png.color_type = 6;
  for (int y = 0; y < 256; ++y) {
    Bytes row;
    for (int x = 0; x < 256; ++x)
      row.insert(row.end(), {90, 80, 70, 255});
    png.rows.push_back(row);
  }
  images.push_back(testing::MakePng(png));
  // Fifteen images in three depths, five more 8-bit sizes, and three at 256 make 23.
  ASSERT_EQ(images.size(), 23u);
  RasterImage out;
  const CodecResult r = DecodeIcoMemory(IconFile(1, images), out);
  ASSERT_TRUE(r.ok()) << r.message;
  EXPECT_EQ(out.Width(), 256);
  // The 256-pixel PNG has RGBA 90, 80, 70, so Bgr reads 70, 80, 90; the two 256-pixel bitmaps of
  // lower depth are passed over.
  EXPECT_EQ(out.Pixel(100, 100), (Bgr{70, 80, 90}));
}

TEST(IconDecode, TinyCursorsAndDirectorySizesBeyondTheFile) {
  // A 1 x 4 cursor, 1-bit and 8-bit, each with its AND mask; the second palette colour drawn.
  auto tiny = [](int bits) {
    testing::BmpFixture s{.width = 1, .height = 8, .bits = bits};
    // The 1-bit palette has two 4-byte entries and the 8-bit one has 256. Entry 1 is set to blue
    // 30, green 20 and red 10.
    s.palette.assign(bits == 1 ? 8 : 1024, 0);
    s.palette[4] = 30;
    s.palette[5] = 20;
    s.palette[6] = 10;
    // Each four-byte padded row holds one pixel of index 1: the top bit at 1 bit, the whole first
    // byte at 8 bits.
    for (int y = 0; y < 4; ++y)
      testing::Append(s.pixels, {static_cast<uint8_t>(bits == 1 ? 0x80 : 1), 0, 0, 0});
    s.pixels.resize(s.pixels.size() + 16, 0);  // AND mask: four padded rows
    const Bytes file = testing::MakeBmp(s);
    return Bytes(file.begin() + 14, file.end());
  };
  const Bytes big8 = IconDib(4, 8, {4, 5, 6});
  const Bytes big32 = IconDib(4, 32, {7, 8, 9});
  struct Case {
    const char* name;
    std::vector<Bytes> images;
    uint32_t last_size;  // what the directory says of the last image; 0 = as written
    int width, height;
    Bgr expected;
  };
  const Case cases[] = {
      {"tiny 1-bit", {tiny(1)}, 0, 1, 4, {30, 20, 10}},
      {"tiny 8-bit", {tiny(8)}, 0, 1, 4, {30, 20, 10}},
      {"size beyond the file", {tiny(8)}, 5000, 1, 4, {30, 20, 10}},
      {"size left 0", {tiny(1)}, 0xFFFFFFFF, 1, 4, {30, 20, 10}},
      // The directory counts 8 bytes, far fewer than the bitmap it points at.
      {"1-bit counted short", {tiny(1)}, 8, 1, 4, {30, 20, 10}},
      {"8-bit counted short", {tiny(8)}, 8, 1, 4, {30, 20, 10}},
      // The deepest of the largest images, although its size overshoots the file.
      {"deepest with size beyond the file", {big8, big32}, 9000, 4, 4, {7, 8, 9}},
  };
  for (const Case& c : cases) {
    Bytes file = IconFile(2, c.images);
    if (c.last_size != 0) {
      // The size field of the last directory entry: past the 6-byte header, the earlier 16-byte
      // entries, and 8 bytes into its own entry.
      const size_t at = 6 + 16 * (c.images.size() - 1) + 8;
      // 0xFFFFFFFF stands for a written size of 0, since a last_size of 0 already means the size
      // is left as written.
      const uint32_t size = c.last_size == 0xFFFFFFFF ? 0 : c.last_size;
      for (int i = 0; i < 4; ++i)
        file[at + i] = static_cast<uint8_t>(size >> (8 * i));
    }
    RasterImage out;
    const CodecResult r = DecodeIcoMemory(file, out);
    ASSERT_TRUE(r.ok()) << c.name << ": " << r.message;
    EXPECT_EQ(out.Width(), c.width) << c.name;
    EXPECT_EQ(out.Height(), c.height) << c.name;
    // Bottom-left pixel, where the colour image's first stored row ends up.
    EXPECT_EQ(out.Pixel(0, c.height - 1), c.expected) << c.name;
  }
}

// A placeable metafile drawing a filled rectangle: 1 inch = 96 units, so units are pixels.
Bytes MetafileWithRectangle(int width, int height) {
  Bytes b;
  auto u16 = [&](unsigned v) { b.insert(b.end(), {uint8_t(v), uint8_t(v >> 8)}); };
  auto u32 = [&](uint32_t v) {
    u16(v & 0xFFFF);
    u16(v >> 16);
  };
  // The placeable header: key, handle 0, bounds left 0 and top 0, right = width, bottom = height,
  // 96 units per inch, and a reserved 32-bit zero.
  u32(0x9AC6CDD7);
  u16(0);
  u16(0);
  u16(0);
  u16(static_cast<unsigned>(width));
  u16(static_cast<unsigned>(height));
  u16(96);
  u32(0);
  uint16_t checksum = 0;
  // The checksum is the XOR of the ten 16-bit words before it, which is all 20 header bytes so
  // far.
  for (size_t i = 0; i < 20; i += 2)
    checksum ^= static_cast<uint16_t>(b[i] | b[i + 1] << 8);
  u16(checksum);
  // Parameters are listed last first: SetWindowExt takes height then width, and Rectangle takes
  // bottom, right, top, left.
  const std::vector<std::vector<uint16_t>> records = {
      {0x020B, 0, 0},                                     // SetWindowOrg
      {0x020C, uint16_t(height), uint16_t(width)},        // SetWindowExt
      {0x02FC, 0, 0x00FF, 0x0000, 0},                     // CreateBrushIndirect: solid red
      {0x012D, 0},                                        // SelectObject
      {0x041B, uint16_t(height), uint16_t(width), 0, 0},  // Rectangle(0, 0, w, h)
      {0x0000},                                           // end
  };
  // The count starts with the 9-word standard header. Each record adds its 2-word size field plus
  // its function word and parameters, which together make r.size().
  size_t words = 9;
  uint32_t largest = 0;
  for (const auto& r : records) {
    words += 2 + r.size();
    largest = std::max<uint32_t>(largest, static_cast<uint32_t>(2 + r.size()));
  }
  // Standard header: type, header size in words, version, total size in words, object count,
  // largest record in words, and a zero parameter count.
  u16(1);  // memory metafile
  u16(9);
  u16(0x0300);
  u32(static_cast<uint32_t>(words));
  u16(1);  // objects
  u32(largest);
  u16(0);
  for (const auto& r : records) {
    u32(static_cast<uint32_t>(2 + r.size()));
    for (uint16_t v : r)
      u16(v);
  }
  return b;
}

TEST(WmfDecode, DrawsTheMetafileAtItsOwnSize) {
  RasterImage out;
  const CodecResult r = DecodeWmfMemory(MetafileWithRectangle(40, 30), out);
  ASSERT_TRUE(r.ok()) << r.message;
  EXPECT_EQ(out.Width(), 40);
  EXPECT_EQ(out.Height(), 30);
  const Bgr centre = out.Pixel(20, 15);
  // The brush colour's low word 0x00FF is red, so the centre of the filled rectangle must be
  // strongly red and low in green and blue.
  EXPECT_GE(centre.r, 200);
  EXPECT_LE(centre.g, 50);
  EXPECT_LE(centre.b, 50);
  // Forty bytes of 0x55 lack the placeable key and must be rejected.
  EXPECT_FALSE(DecodeWmfMemory(Bytes(40, 0x55), out).ok());
}

// A PNG chunk: length, type and data (given together), checksum.
void AppendChunk(Bytes& png, const Bytes& type_and_data) {
  // The length counts the data only, without the 4-byte type. The CRC covers type and data, and
  // both are written big-endian.
  const uint32_t length = static_cast<uint32_t>(type_and_data.size() - 4);
  const uLong crc = crc32(0, type_and_data.data(), static_cast<uInt>(type_and_data.size()));
  for (int shift = 24; shift >= 0; shift -= 8)
    png.push_back(static_cast<uint8_t>(length >> shift));
  testing::Append(png, type_and_data);
  for (int shift = 24; shift >= 0; shift -= 8)
    png.push_back(static_cast<uint8_t>(crc >> shift));
}

TEST(HostileFiles, HugeHeadersAreRefusedBeforeAnyPixelMemory) {
  // PNG: IHDR of 100000 x 100000 and the start of the data, with valid checksums (the header
  // is read up to the first data chunk).
  Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  AppendChunk(png, {'I', 'H', 'D', 'R', 0, 1, 0x86, 0xA0, 0, 1, 0x86, 0xA0, 8, 2, 0, 0, 0});
  // Only the two-byte zlib header starts the image data; the reader must stop at the dimensions
  // before this matters.
  AppendChunk(png, {'I', 'D', 'A', 'T', 0x78, 0x9C});
  // TIFF: one directory giving 100000 x 100000, 8-bit grey, one strip of 4 bytes.
  Bytes tiff = {'I', 'I', 42, 0, 8, 0, 0, 0, 6, 0};
  auto entry = [&](uint16_t tag, uint16_t type, uint32_t value) {
    // Each entry is tag, type, count 1 and the value inline in the 4-byte field.
    const Bytes e = {
        uint8_t(tag),        uint8_t(tag >> 8),    uint8_t(type),       0, 1, 0, 0, 0, uint8_t(value),
        uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
    testing::Append(tiff, e);
  };
  // The tags are width, length, bits per sample, photometric, strip offset and strip byte count.
  entry(256, 4, 100000);
  entry(257, 4, 100000);
  entry(258, 3, 8);
  entry(262, 3, 1);
  entry(273, 4, 90);
  entry(279, 4, 4);
  // Eight zero bytes: the next-IFD offset 0 and four more bytes.
  testing::Append(tiff, Bytes(8, 0));
  // The oversized PNG wrapped as the only image of an icon, so the limit must also hold for
  // embedded images.
  Bytes ico = IconFile(1, {png});
  Bytes tga = TgaFile(2, 24, 65535, 65535, 0, Bytes(16, 0));
  Bytes pcx = PcxFile(8, 3, 65535, 65535, 65535, true, Bytes(16, 0));
  struct Case {
    const char* name;
    CodecResult (*decode)(std::span<const uint8_t>, RasterImage&);
    const Bytes& data;
  };
  for (const Case& c : {Case{"png", &DecodePngMemory, png}, Case{"tiff", &DecodeTiffMemory, tiff},
                        Case{"ico", &DecodeIcoMemory, ico}, Case{"tga", &DecodeTgaMemory, tga},
                        Case{"pcx", &DecodePcxMemory, pcx}}) {
    RasterImage out;
    const CodecResult r = c.decode(c.data, out);
    EXPECT_EQ(r.error, CodecError::kTooLarge) << c.name << ": " << r.message;
    // A default RasterImage reads as width 1 here, so equality shows that the refused decode did
    // not resize the output.
    EXPECT_EQ(out.Width(), 1) << c.name;  // untouched
  }
  // Within the limit, but far more pixels than the data could hold even at deflate's best ratio.
  Bytes claims_more = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  AppendChunk(claims_more, {'I', 'H', 'D', 'R', 0, 0, 0x40, 0, 0, 0, 0x40, 0, 8, 2, 0, 0, 0});
  // The deflate stream holds only two bytes after its header, which is far too little for the
  // claimed rows at any compression ratio.
  AppendChunk(claims_more, {'I', 'D', 'A', 'T', 0x78, 0x9C, 0, 0});
  RasterImage out;
  EXPECT_EQ(DecodePngMemory(claims_more, out).error, CodecError::kCorrupt);
  EXPECT_EQ(out.Width(), 1);
}

TEST(ImageReader, ChoosesTheDecoderByExtensionWhateverTheContent) {
  testing::TempDir dir;
  const RasterImage image = testing::PatternImage(6, 4);
  testing::JpegFixture fixture;
  fixture.width = 6;
  fixture.height = 4;
  fixture.samples = testing::RgbSamples(image);
  const Bytes jpeg = testing::MakeJpeg(fixture);
  testing::WriteBytes(dir.File("UPPER.JPG"), jpeg);
  testing::WriteBytes(dir.File("disguised.bmp"), jpeg);
  testing::WriteBytes(dir.File("photo.xyz"), jpeg);
  RasterImage out;
  EXPECT_TRUE(DecodeImage(dir.File("UPPER.JPG"), out).ok());
  // The extension alone picks the decoder: JPEG bytes named .bmp and .xyz both fail with
  // kUnknownFormat, and upper case .JPG still decodes.
  EXPECT_EQ(DecodeImage(dir.File("disguised.bmp"), out).error, CodecError::kUnknownFormat);
  EXPECT_EQ(DecodeImage(dir.File("photo.xyz"), out).error, CodecError::kUnknownFormat);
  EXPECT_EQ(DecodeImage(dir.File("absent.png"), out).error, CodecError::kOpenFailed);
  testing::WriteBytes(dir.File("x.emf"), jpeg);
  // An .emf name with JPEG content also fails as an unknown format.
  EXPECT_EQ(DecodeImage(dir.File("x.emf"), out).error, CodecError::kUnknownFormat);

  struct Case {
    const char* name;
    ImageFileType type;
  };
  for (const Case& c : {Case{"a.jpeg", ImageFileType::Jpeg}, Case{"b.Tif", ImageFileType::Tiff},
                        Case{"c.PGM", ImageFileType::Pnm}, Case{"d.cur", ImageFileType::Cur},
                        Case{"dir.png/e", ImageFileType::Unknown}, Case{"f", ImageFileType::Unknown}}) {
    EXPECT_EQ(DecoderForName(c.name), c.type) << c.name;
  }
}

TEST(ImageTypeTable, ReaderChoosesItsDecodersFromTheOneTable) {
  // The extension-to-decoder pairs the reader used before the table existed.
  const std::pair<const char*, ImageFileType> before[] = {
      {"jpg", ImageFileType::Jpeg},  {"jpeg", ImageFileType::Jpeg}, {"jpe", ImageFileType::Jpeg},
      {"jfif", ImageFileType::Jpeg}, {"png", ImageFileType::Png},   {"bmp", ImageFileType::Bmp},
      {"dib", ImageFileType::Bmp},   {"rle", ImageFileType::Bmp},   {"tif", ImageFileType::Tiff},
      {"tiff", ImageFileType::Tiff}, {"pcx", ImageFileType::Pcx},   {"tga", ImageFileType::Tga},
      {"targa", ImageFileType::Tga}, {"vst", ImageFileType::Tga},   {"ppm", ImageFileType::Pnm},
      {"pgm", ImageFileType::Pnm},   {"pbm", ImageFileType::Pnm},   {"pnm", ImageFileType::Pnm},
      {"ico", ImageFileType::Ico},   {"cur", ImageFileType::Cur},   {"wmf", ImageFileType::Wmf},
      {"emf", ImageFileType::Emf},
  };
  // And the phone photo types added since.
  const std::pair<const char*, ImageFileType> added[] = {{"heic", ImageFileType::Heif},
                                                         {"HEIF", ImageFileType::Heif},
                                                         {"hif", ImageFileType::Heif},
                                                         {"webp", ImageFileType::Webp}};
  for (const auto& [ext, type] : before) {
    EXPECT_EQ(DecoderForName(std::string("x.") + ext), type) << ext;
  }
  for (const auto& [ext, type] : added) {
    EXPECT_EQ(DecoderForName(std::string("x.") + ext), type) << ext;
  }
  // Near misses (too short, too long, an empty extension, a leading space) must all map to
  // Unknown.
  for (const char* near : {"x.jp", "x.pngx", "x.", "x.tiffs", "x. png"}) {
    EXPECT_EQ(DecoderForName(near), ImageFileType::Unknown) << near;
  }
  // Every type once, each with a name and at least one well-formed MIME type.
  std::set<ImageFileType> seen;
  for (const ImageTypeInfo& info : ImageTypeTable()) {
    // insert(...).second is false for a type already seen, so a repeated table entry fails here.
    EXPECT_TRUE(seen.insert(info.type).second) << info.name;
    EXPECT_STREQ(ImageFileTypeName(info.type), info.name);
    const std::string mime = info.mime_types;
    // Every mime_types string starts with image/ and ends with a semicolon.
    EXPECT_TRUE(mime.starts_with("image/") && mime.ends_with(";")) << mime;
  }
  // This compares the number of distinct table types with Webp's numeric value; with Unknown
  // excluded, the two match only if the types run from 1 up to Webp, each listed once.
  EXPECT_EQ(seen.size(), static_cast<size_t>(ImageFileType::Webp));
  EXPECT_EQ(seen.count(ImageFileType::Unknown), 0u);
  EXPECT_STREQ(ImageFileTypeName(ImageFileType::Unknown), "unknown");
}

}  // namespace
}  // namespace ornalume
