// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "compose/codec/image_reader.h"
#include "compose/codec/image_writer.h"
#include "compose/codec/png_codec.h"
#include "compose/codec_fixtures.h"

namespace ornalume {
namespace {

using testing::Bytes;

constexpr int kW = 7;  // odd, so packed rows end mid-byte
constexpr int kH = 5;

// Sample value (0 .. 2^depth - 1) of channel c at (x, y).
int Sample(int x, int y, int c, int depth) {
  // Values wrap at 2^depth, capped at 8 bits, so 16-bit samples stay within 0 to 255. Example: x
  // 2, y 1, channel 0 at depth 2 gives (6 + 5) % 4 = 3.
  return (x * 3 + y * 5 + c * 7) % (1 << std::min(depth, 8));
}

// Stores samples as PNG does: big-endian for 16 bits (the 8-bit value repeated, so it scales
// back exactly), packed from the high bit below 8 bits.
Bytes PackRow(const std::vector<int>& samples, int depth) {
  Bytes row;
  if (depth >= 8) {
    for (int s : samples) {
      // At depth 16 the byte is written twice, so 200 becomes 0xC8C8 = 51400, and 51400 / 257
      // returns exactly 200.
      row.push_back(static_cast<uint8_t>(s));
      if (depth == 16)
        row.push_back(static_cast<uint8_t>(s));
    }
    return row;
  }
  // The byte count is rounded up: 7 samples at depth 2 are 14 bits, which gives 2 bytes with the
  // last 2 bits left zero.
  row.assign((samples.size() * depth + 7) / 8, 0);
  for (size_t i = 0; i < samples.size(); ++i)
    row[i * depth / 8] |= static_cast<uint8_t>(samples[i] << (8 - depth - i * depth % 8));
  return row;
}

uint8_t To8(int sample, int depth) {
  // Below 8 bits a sample is stretched to the full range: at depth 2, value 3 gives 255 and value
  // 1 gives 85. At depth 16 Sample already keeps values within 8 bits.
  return static_cast<uint8_t>(depth >= 8 ? sample : sample * 255 / ((1 << depth) - 1));
}

// Palette entries are red, green, blue triples; i * 91 wraps modulo 256 through the uint8_t cast.
Bytes Palette(int entries) {
  Bytes p;
  for (int i = 0; i < entries; ++i)
    p.insert(p.end(), {uint8_t(i * 13), uint8_t(255 - i * 7), uint8_t(i * 91)});
  return p;
}

// color_type uses the PNG codes: 0 grey, 2 RGB, 3 palette, 4 grey with alpha and 6 RGB with alpha,
// as the channel counts in BuildPng show.
struct PngCase {
  int color_type;
  int depth;
  bool interlaced;
};

// Builds the fixture and the picture it must decode to.
testing::PngFixture BuildPng(const PngCase& c, RasterImage& expected) {
  testing::PngFixture fixture;
  fixture.width = kW;
  fixture.height = kH;
  fixture.color_type = c.color_type;
  fixture.bit_depth = c.depth;
  fixture.interlaced = c.interlaced;
  const int channels = c.color_type == 2 ? 3 : c.color_type == 4 ? 2 : c.color_type == 6 ? 4 : 1;
  if (c.color_type == 3)
    fixture.palette = Palette(1 << c.depth);
  EXPECT_TRUE(expected.Resize(kW, kH));
  for (int y = 0; y < kH; ++y) {
    std::vector<int> samples;
    for (int x = 0; x < kW; ++x) {
      for (int ch = 0; ch < channels; ++ch)
        samples.push_back(Sample(x, y, ch, c.depth));
      const int s0 = Sample(x, y, 0, c.depth);
      if (c.color_type == 3) {
        // The palette stores red, green, blue, but the pixel is given as blue, green, red, so the
        // triple is reversed.
        expected.SetPixel(
            x, y, {fixture.palette[3 * s0 + 2], fixture.palette[3 * s0 + 1], fixture.palette[3 * s0]});
      } else if (c.color_type == 0 || c.color_type == 4) {
        const uint8_t g = To8(s0, c.depth);
        expected.SetPixel(x, y, {g, g, g});
      } else {
        // Channel 0 is red and channel 2 is blue. For type 6 the fourth, alpha channel does not
        // appear in the expected colour.
        expected.SetPixel(x, y,
                          {To8(Sample(x, y, 2, c.depth), c.depth), To8(Sample(x, y, 1, c.depth), c.depth),
                           To8(s0, c.depth)});
      }
    }
    fixture.rows.push_back(PackRow(samples, c.depth));
  }
  return fixture;
}

TEST(PngDecode, EveryColourTypeAndDepthDecodesExactlyToColour) {
  // The cases cover every depth the PNG standard allows for each colour type, plus a few
  // interlaced cases that exercise the pass layout.
  const PngCase cases[] = {
      {0, 1, false}, {0, 2, false},  {0, 4, false},  {0, 8, false}, {0, 16, false},
      {2, 8, false}, {2, 16, false}, {3, 1, false},  {3, 2, false}, {3, 4, false},
      {3, 8, false}, {4, 8, false},  {4, 16, false}, {6, 8, false}, {6, 16, false},
      {0, 1, true},  {2, 8, true},   {3, 4, true},   {6, 8, true},
  };
  for (const PngCase& c : cases) {
    RasterImage expected;
    const Bytes png = testing::MakePng(BuildPng(c, expected));
    RasterImage out;
    const CodecResult r = DecodePngMemory(png, out);
    ASSERT_TRUE(r.ok()) << c.color_type << "/" << c.depth << ": " << r.message;
    EXPECT_EQ(testing::MaxDifference(out, expected), 0)
        << "type " << c.color_type << " depth " << c.depth << " interlaced " << c.interlaced;
  }
}

TEST(PngPicture, AlphaChannelBytesArriveUnchangedAndColourIsNotPremultiplied) {
  for (bool interlaced : {false, true}) {
    for (int type : {4, 6}) {
      testing::PngFixture fixture;
      fixture.width = 3;
      fixture.height = 2;
      fixture.color_type = type;
      fixture.interlaced = interlaced;
      // Colour 200 under opacities 0, 1, 128, 254, 255, 77.
      const uint8_t alpha[6] = {0, 1, 128, 254, 255, 77};
      for (int y = 0; y < 2; ++y) {
        Bytes row;
        for (int x = 0; x < 3; ++x) {
          if (type == 6)
            row.insert(row.end(), {200, 100, 50});
          if (type == 4)
            row.push_back(200);
          row.push_back(alpha[y * 3 + x]);
        }
        fixture.rows.push_back(row);
      }
      RasterImage picture;
      AlphaMask mask;
      const PngPictureResult r = LoadPngPictureMemory(testing::MakePng(fixture), picture, mask);
      ASSERT_TRUE(r.result.ok()) << r.result.message;
      EXPECT_TRUE(r.has_alpha);
      ASSERT_EQ(mask.Width(), 3);
      ASSERT_EQ(mask.Height(), 2);
      for (int i = 0; i < 6; ++i) {
        // The mask must hold the file's alpha bytes as they are, while colour 200 survives even at
        // alpha 0, which shows no premultiplication.
        EXPECT_EQ(mask.At(i % 3, i / 3), alpha[i]) << type << " " << i;
        const Bgr p = picture.Pixel(i % 3, i / 3);
        EXPECT_EQ(p.r, 200) << type << " " << i;
        // Type 6 stores blue 50. Type 4 is grey 200, so blue is 200 as well.
        EXPECT_EQ(p.b, type == 6 ? 50 : 200) << type << " " << i;
      }
    }
  }
}

TEST(PngPicture, ColourAndPaletteTypesHaveNoAlphaEvenWithATransparencyChunk) {
  struct Case {
    int type;
    Bytes trns;
  };
  // The cases are RGB without tRNS, palette without tRNS, palette with both entries made fully
  // transparent, and grey with a key colour of 9 stored as two big-endian bytes.
  for (const Case& c : {Case{2, {}}, Case{3, {}}, Case{3, {0, 0}}, Case{0, {0, 9}}}) {
    testing::PngFixture fixture;
    fixture.width = 2;
    fixture.height = 1;
    fixture.color_type = c.type;
    fixture.trns = c.trns;
    if (c.type == 3) {
      fixture.palette = {10, 20, 30, 40, 50, 60};
      fixture.rows = {{0, 1}};
    } else if (c.type == 2) {
      fixture.rows = {{10, 20, 30, 40, 50, 60}};
    } else {
      // The first grey pixel equals the tRNS key 9, so it is the one that would turn transparent
      // if the key were applied.
      fixture.rows = {{9, 40}};
    }
    RasterImage picture;
    AlphaMask mask;
    // The mask is pre-filled with 123 so that any write to it by the loader would show.
    ASSERT_TRUE(mask.Resize(2, 1));
    mask.FillAll(123);
    const PngPictureResult r = LoadPngPictureMemory(testing::MakePng(fixture), picture, mask);
    ASSERT_TRUE(r.result.ok()) << r.result.message;
    EXPECT_FALSE(r.has_alpha) << c.type;
    // A transparent key colour still shows its own colour, opaquely.
    EXPECT_EQ(picture.Pixel(0, 0).r, c.type == 0 ? 9 : 10) << c.type;
    EXPECT_EQ(mask.At(0, 0), 123) << "no opacity is written";
    EXPECT_EQ(mask.At(1, 0), 123) << "no opacity is written";
  }
}

TEST(PngPicture, MissingOrDamagedFilesReportTheFileAndReason) {
  testing::TempDir dir;
  RasterImage picture;
  AlphaMask mask;
  PngPictureResult r = LoadPngPicture(dir.File("absent.png"), picture, mask);
  // A missing file must give kOpenFailed, and its message must include the path.
  EXPECT_EQ(r.result.error, CodecError::kOpenFailed);
  EXPECT_NE(r.result.message.find("absent.png"), std::string::npos);

  RasterImage expected;
  Bytes png = testing::MakePng(BuildPng({6, 8, false}, expected));
  png.resize(png.size() - 20);  // cut into the image data
  testing::WriteBytes(dir.File("cut.png"), png);
  r = LoadPngPicture(dir.File("cut.png"), picture, mask);
  EXPECT_EQ(r.result.error, CodecError::kCorrupt);
  EXPECT_NE(r.result.message.find("cut.png"), std::string::npos);
}

// A file written by WritePng must decode with no difference at all from the source picture.
TEST(PngWrite, OwnWriterIsLossless) {
  testing::TempDir dir;
  const RasterImage image = testing::PatternImage(13, 9);
  ASSERT_TRUE(WritePng(dir.File("p.png"), image).ok());
  RasterImage back;
  ASSERT_TRUE(DecodeImage(dir.File("p.png"), back).ok());
  EXPECT_EQ(testing::MaxDifference(back, image), 0);
}

}  // namespace
}  // namespace ornalume
