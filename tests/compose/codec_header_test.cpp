// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cstring>

#include "compose/codec/image_header.h"
#include "compose/codec_fixtures.h"

namespace ornalume {
namespace {

using testing::Bytes;

// Copies the characters without a trailing NUL, so the PNM cases hand the reader exactly the
// header text and nothing more.
Bytes Text(const std::string& s) {
  return Bytes(s.begin(), s.end());
}

Bytes PngOf(int type, int depth) {
  testing::PngFixture s;
  s.width = 3;
  s.height = 2;
  s.color_type = type;
  s.bit_depth = depth;
  // Samples per pixel follow the PNG colour type: 2 gives 3, 4 gives 2, 6 gives 4, and 0 and 3
  // (grey and palette) give 1; the test expects the same counts back.
  const int channels = type == 2 ? 3 : type == 4 ? 2 : type == 6 ? 4 : 1;
  if (type == 3)
    s.palette.assign(3 * 16, 9);
  for (int y = 0; y < 2; ++y)
    s.rows.push_back(Bytes((3 * channels * depth + 7) / 8, 0));
  return testing::MakePng(s);
}

Bytes BmpOf(int header_size, int bits, int height) {
  testing::BmpFixture s{.header_size = header_size, .width = 5, .height = height, .bits = bits};
  // A negative height asks for a top-down bitmap: BmpOf(40, 8, -4) keeps the sign in top_down and
  // stores 4 rows, and the reader is expected to report height 4.
  s.top_down = height < 0;
  s.height = std::abs(height);
  return testing::MakeBmp(s);
}

Bytes JpegOf(int components) {
  testing::JpegFixture s;
  s.width = 17;
  s.height = 9;
  s.components = components;
  // One flat value of 100 for every sample, width times height times components of them.
  s.samples.assign(17 * 9 * components, 100);
  return testing::MakeJpeg(s);
}

Bytes PcxOf(int bits, int planes) {
  // A bare 128-byte header with no pixel data; byte 3 carries the bits per plane and byte 65 the
  // plane count.
  Bytes b(128, 0);
  b[0] = 0x0A;
  b[1] = 5;
  b[2] = 1;
  b[3] = static_cast<uint8_t>(bits);
  b[8] = 9;   // xmax: 10 wide
  b[10] = 3;  // ymax: 4 high
  b[65] = static_cast<uint8_t>(planes);
  return b;
}

Bytes TgaOf(int type, int depth) {
  // An 18-byte header only; byte 1 is set to 1 only for type 1, width 11 sits at byte 12, height 6
  // at byte 14, and the depth at byte 16.
  Bytes b(18, 0);
  b[1] = type == 1 ? 1 : 0;
  b[2] = static_cast<uint8_t>(type);
  b[12] = 11;
  b[14] = 6;
  b[16] = static_cast<uint8_t>(depth);
  return b;
}

Bytes IconOf(int type) {
  // One 32-bit 16 x 16 DIB; the directory's own size fields are left 0 as cursors often do.
  Bytes b = {0, 0, static_cast<uint8_t>(type), 0, 1, 0};
  Bytes entry(16, 0);
  entry[8] = 40;
  entry[12] = 22;
  testing::Append(b, entry);
  Bytes dib(40, 0);
  dib[0] = 40;
  dib[4] = 16;
  dib[8] = 32;
  dib[14] = 32;
  testing::Append(b, dib);
  return b;
}

Bytes EmfOf() {
  Bytes b(88, 0);
  b[0] = 1;
  b[4] = 88;
  b[16] = 199;  // device bounds: 200 x 80 pixels, which the frame overrides
  b[20] = 79;
  b[32] = 0x56;  // frame: 2646 x 1323 hundredths of a millimetre, 100 x 50 pixels at 96 dpi
  b[33] = 0x0A;
  b[36] = 0x2B;
  b[37] = 0x05;
  std::memcpy(b.data() + 40, " EMF", 4);
  return b;
}

Bytes WmfPlaceable() {
  // Bounding box 0,0 - 1440,720 at 1440 units per inch: 1 x 0.5 inch, 96 x 48 pixels.
  Bytes b = {0xD7, 0xCD, 0xC6, 0x9A, 0, 0, 0, 0, 0, 0, 0xA0, 0x05, 0xD0, 0x02, 0xA0, 0x05, 0, 0, 0, 0, 0, 0};
  Bytes std_header = {1, 0, 9, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  testing::Append(b, std_header);
  return b;
}

Bytes WmfPlain() {
  Bytes b = {1, 0, 9, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  const Bytes window_ext = {5, 0, 0, 0, 0x0C, 0x02, 70, 0, 120, 0};  // height 70, width 120
  testing::Append(b, window_ext);
  return b;
}

TEST(ImageHeader, ReportsTypeSizeAndDepthOfEveryFormatFromItsContent) {
  testing::TempDir dir;
  const Bytes tiff_rgb = testing::MakeTiff(testing::PatternImage(7, 3), false, true);
  const Bytes tiff_grey = testing::MakeTiff(testing::PatternImage(7, 3), true, false);
  Bytes p6_16 = Text("P6\n4 2\n65535\n");
  struct Case {
    const char* name;
    Bytes data;
    ImageHeader expected;
  };
  // The expectations report bits per sample per channel: a 24-bit TGA or BMP becomes 8 x 3, and
  // TGA type 11 at 16 bits becomes 8 x 2. A 16-bit BMP stays 16 x 1, and PCX with 1 bit over 4
  // planes becomes 4 x 1. Text and empty input expect a default ImageHeader.
  const Case cases[] = {
      {"jpeg colour", JpegOf(3), {ImageFileType::Jpeg, 17, 9, 8, 3}},
      {"jpeg grey", JpegOf(1), {ImageFileType::Jpeg, 17, 9, 8, 1}},
      {"jpeg cmyk", JpegOf(4), {ImageFileType::Jpeg, 17, 9, 8, 4}},
      {"png grey 1", PngOf(0, 1), {ImageFileType::Png, 3, 2, 1, 1}},
      {"png rgb", PngOf(2, 8), {ImageFileType::Png, 3, 2, 8, 3}},
      {"png palette 4", PngOf(3, 4), {ImageFileType::Png, 3, 2, 4, 1}},
      {"png grey alpha", PngOf(4, 8), {ImageFileType::Png, 3, 2, 8, 2}},
      {"png rgba", PngOf(6, 8), {ImageFileType::Png, 3, 2, 8, 4}},
      {"png rgb 16", PngOf(2, 16), {ImageFileType::Png, 3, 2, 16, 3}},
      {"bmp 1-bit", BmpOf(40, 1, 4), {ImageFileType::Bmp, 5, 4, 1, 1}},
      {"bmp 8-bit top-down", BmpOf(40, 8, -4), {ImageFileType::Bmp, 5, 4, 8, 1}},
      {"bmp 16-bit", BmpOf(40, 16, 4), {ImageFileType::Bmp, 5, 4, 16, 1}},
      {"bmp 24-bit", BmpOf(40, 24, 4), {ImageFileType::Bmp, 5, 4, 8, 3}},
      {"bmp 32-bit", BmpOf(108, 32, 4), {ImageFileType::Bmp, 5, 4, 8, 4}},
      {"bmp OS/2", BmpOf(12, 4, 4), {ImageFileType::Bmp, 5, 4, 4, 1}},
      {"tiff rgb", tiff_rgb, {ImageFileType::Tiff, 7, 3, 8, 3}},
      {"tiff grey", tiff_grey, {ImageFileType::Tiff, 7, 3, 8, 1}},
      {"pcx 8-bit palette", PcxOf(8, 1), {ImageFileType::Pcx, 10, 4, 8, 1}},
      {"pcx 24-bit", PcxOf(8, 3), {ImageFileType::Pcx, 10, 4, 8, 3}},
      {"pcx ega", PcxOf(1, 4), {ImageFileType::Pcx, 10, 4, 4, 1}},
      {"tga 24", TgaOf(2, 24), {ImageFileType::Tga, 11, 6, 8, 3}},
      {"tga 32 rle", TgaOf(10, 32), {ImageFileType::Tga, 11, 6, 8, 4}},
      {"tga mapped", TgaOf(1, 8), {ImageFileType::Tga, 11, 6, 8, 1}},
      {"tga grey alpha rle", TgaOf(11, 16), {ImageFileType::Tga, 11, 6, 8, 2}},
      {"pgm glued comments", Text("P5#c\n3#c\n3 255#c\n"), {ImageFileType::Pnm, 3, 3, 8, 1}},
      {"pbm", Text("P4 8 2\n"), {ImageFileType::Pnm, 8, 2, 1, 1}},
      {"pgm", Text("P2 3 3 255\n"), {ImageFileType::Pnm, 3, 3, 8, 1}},
      {"ppm 16-bit", p6_16, {ImageFileType::Pnm, 4, 2, 16, 3}},
      {"ico", IconOf(1), {ImageFileType::Ico, 16, 16, 8, 4}},
      {"cur", IconOf(2), {ImageFileType::Cur, 16, 16, 8, 4}},
      {"wmf placeable", WmfPlaceable(), {ImageFileType::Wmf, 96, 48, 8, 3}},
      {"wmf plain", WmfPlain(), {ImageFileType::Wmf, 120, 70, 8, 3}},
      {"emf", EmfOf(), {ImageFileType::Emf, 100, 50, 8, 3}},
      {"text", Text("just some words, not a picture at all"), {}},
      {"empty", {}, {}},
  };
  // Every case overwrites the same file.dat, so the file read only ever sees the bytes of the
  // current case.
  for (const Case& c : cases) {
    // Through a file too, with a name that says nothing: recognition is by content.
    const std::string path = dir.File("file.dat");
    testing::WriteBytes(path, c.data);
    // The memory reader and the path reader must agree field by field on each case.
    for (const ImageHeader& h : {ReadImageHeaderMemory(c.data), ReadImageHeader(path)}) {
      EXPECT_EQ(h.type, c.expected.type) << c.name;
      EXPECT_EQ(h.width, c.expected.width) << c.name;
      EXPECT_EQ(h.height, c.expected.height) << c.name;
      EXPECT_EQ(h.bits_per_sample, c.expected.bits_per_sample) << c.name;
      EXPECT_EQ(h.samples_per_pixel, c.expected.samples_per_pixel) << c.name;
    }
  }
  // A file that does not exist yields an Unknown type rather than a failure, even with a .jpg
  // name.
  EXPECT_EQ(ReadImageHeader(dir.File("absent.jpg")).type, ImageFileType::Unknown);
}

TEST(ImageHeader, FindsTheJpegFrameBehindLargeSegments) {
  testing::JpegFixture s;
  s.width = 30;
  s.height = 20;
  s.samples.assign(30 * 20 * 3, 50);
  // Two segments of 60000 and 40000 bytes come before the frame header, so the 30 x 20 size lies
  // more than 100000 bytes into the data.
  s.segments = {{0xE1, Bytes(60000, 7)}, {0xFE, Bytes(40000, 'c')}};
  const Bytes jpeg = testing::MakeJpeg(s);
  const ImageHeader h = ReadImageHeaderMemory(jpeg);
  EXPECT_EQ(h.width, 30);
  EXPECT_EQ(h.height, 20);
}

}  // namespace
}  // namespace ornalume
