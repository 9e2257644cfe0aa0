// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "compose/codec/bmp_codec.h"
#include "compose/codec/image_reader.h"
#include "compose/codec/image_writer.h"
#include "compose/codec_fixtures.h"

namespace ornalume {
namespace {

using testing::Bytes;

constexpr int kW = 5;  // rows of 15 bytes at 24 bits: one byte of padding
// Three rows, so bottom-up and top-down row orders give different files.
constexpr int kH = 3;

// Palette indices are (x + 2y) mod colours, so neighbouring pixels and rows differ and the 1-bit
// case uses both indices.
std::vector<std::vector<int>> Indices(int colours) {
  std::vector<std::vector<int>> rows(kH, std::vector<int>(kW));
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x)
      rows[y][x] = (x + 2 * y) % colours;
  return rows;
}

// A colour for each index, with each channel cut to a byte.
Bgr PaletteColour(int i) {
  return {uint8_t(i * 17), uint8_t(250 - i * 9), uint8_t(i * 53)};
}

// Palette entries are stored blue, green, red. Entries for the 40-byte header carry a fourth zero
// byte, while OS/2 entries have three bytes.
Bytes PaletteBytes(int colours, int entry_size) {
  Bytes p;
  for (int i = 0; i < colours; ++i) {
    const Bgr c = PaletteColour(i);
    p.insert(p.end(), {c.b, c.g, c.r});
    if (entry_size == 4)
      p.push_back(0);
  }
  return p;
}

// The expected picture, with each index replaced by its palette colour.
RasterImage FromIndices(const std::vector<std::vector<int>>& rows) {
  RasterImage image;
  EXPECT_TRUE(image.Resize(kW, kH));
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x)
      image.SetPixel(x, y, PaletteColour(rows[y][x]));
  return image;
}

// Scales an n-bit channel to 0 to 255 with rounding: 16 of 31 is 131.6, so 132.
uint8_t Stretch(uint32_t v, uint32_t max) {
  return static_cast<uint8_t>(std::lround(v * 255.0 / max));
}

// Fixture and expected picture for one variant.
struct Variant {
  const char* name;
  Bytes file;
  RasterImage expected;
};

// Each variant pairs an encoded file with the picture it must decode to. Rows stored bottom-up are
// written last image row first.
std::vector<Variant> Variants() {
  std::vector<Variant> v;
  const RasterImage pattern = testing::PatternImage(kW, kH);
  for (bool top_down : {false, true}) {
    testing::BmpFixture s{.width = kW, .height = kH, .bits = 24, .top_down = top_down};
    for (int r = 0; r < kH; ++r) {
      const int y = top_down ? r : kH - 1 - r;
      s.pixels.insert(s.pixels.end(), pattern.Row(y), pattern.Row(y) + kW * 3);
      // Pads the 15-byte row to 16, the next multiple of four.
      s.pixels.push_back(0);
    }
    v.push_back({top_down ? "24-bit top-down" : "24-bit", testing::MakeBmp(s), pattern});
  }
  for (int bits : {1, 4, 8}) {
    // Colours is 2 for 1 bit and 16 for both 4 and 8 bits, so the 8-bit file has a 16-entry
    // palette.
    const int colours = 1 << std::min(bits, 4);
    const auto idx = Indices(colours);
    testing::BmpFixture s{.width = kW, .height = kH, .bits = bits};
    s.palette = PaletteBytes(colours, 4);
    s.pixels = testing::PackBmpRows(idx, bits, true);
    v.push_back({bits == 1 ? "1-bit" : bits == 4 ? "4-bit" : "8-bit", testing::MakeBmp(s), FromIndices(idx)});
  }
  {  // OS/2 1.x: 12-byte header, three-byte palette entries
    const auto idx = Indices(16);
    testing::BmpFixture s{.header_size = 12, .width = kW, .height = kH, .bits = 8};
    // A full 256-entry palette of three-byte entries, though the pixels use only 16 indices.
    s.palette = PaletteBytes(256, 3);
    s.pixels = testing::PackBmpRows(idx, 8, true);
    v.push_back({"OS/2 8-bit", testing::MakeBmp(s), FromIndices(idx)});
  }
  // 16 bits: default 5-5-5, and 5-6-5 bit fields.
  for (bool bitfields : {false, true}) {
    testing::BmpFixture s{.width = kW, .height = kH, .bits = 16, .compression = bitfields ? 3u : 0u};
    if (bitfields)
      s.masks = {0xF800, 0x07E0, 0x001F};
    RasterImage expected;
    EXPECT_TRUE(expected.Resize(kW, kH));
    // Green has six bits in 5-6-5 and five in 5-5-5, and red sits at bit 11 or bit 10 to match.
    const uint32_t gmax = bitfields ? 63 : 31;
    for (int r = 0; r < kH; ++r) {
      const int y = kH - 1 - r;
      for (int x = 0; x < kW; ++x) {
        // Channel values come from the coordinates, and the modulo keeps each within its field
        // width.
        const uint32_t red = (x * 7 + y) % 32, green = (x * 13 + y * 3) % (gmax + 1),
                       blue = (y * 11 + x) % 32;
        const uint32_t px = bitfields ? (red << 11 | green << 5 | blue) : (red << 10 | green << 5 | blue);
        // Each pixel is two bytes, low byte first.
        s.pixels.insert(s.pixels.end(), {uint8_t(px), uint8_t(px >> 8)});
        // Expected colours scale each field to a byte; for example, red 7 of 31 is 57.6, so 58.
        expected.SetPixel(x, y, {Stretch(blue, 31), Stretch(green, gmax), Stretch(red, 31)});
      }
      s.pixels.insert(s.pixels.end(), {0, 0});  // 10 bytes -> 12
    }
    v.push_back({bitfields ? "16-bit 5-6-5" : "16-bit 5-5-5", testing::MakeBmp(s), expected});
  }
  // 32 bits: plain BGRX, and a V4 header whose masks put red in the low byte.
  for (bool v4 : {false, true}) {
    testing::BmpFixture s{
        .header_size = v4 ? 108 : 40, .width = kW, .height = kH, .bits = 32, .compression = v4 ? 3u : 0u};
    if (v4)
      s.masks = {0x000000FF, 0x0000FF00, 0x00FF0000, 0xFF000000};
    for (int r = 0; r < kH; ++r) {
      for (int x = 0; x < kW; ++x) {
        const Bgr p = pattern.Pixel(x, kH - 1 - r);
        if (v4) {
          s.pixels.insert(s.pixels.end(), {p.r, p.g, p.b, 0x80});
        } else {
          s.pixels.insert(s.pixels.end(), {p.b, p.g, p.r, 0x80});
        }
      }
    }
    v.push_back({v4 ? "32-bit V4 bit fields" : "32-bit", testing::MakeBmp(s), pattern});
  }
  {  // RLE8: a run, an absolute run with padding, a delta, end of line, end of bitmap
    testing::BmpFixture s{.width = kW, .height = kH, .bits = 8, .compression = 1};
    s.palette = PaletteBytes(8, 4);
    s.pixels = {3, 2, 0, 3, 5, 6, 7, 0,  // row 0 (bottom): 2 2 2 5 6 7 (cut at 5 wide)
                0, 0,                    // end of line
                0, 2, 1, 1,              // delta: right 1, up 1 -> row 2, x 1
                2, 4, 0, 1};             // 4 4, then end of bitmap
    // Expected rows run top to bottom, so the first decoded (bottom) row comes last. Pixels the
    // delta skips and rows never written are index 0.
    std::vector<std::vector<int>> idx = {{0, 4, 4, 0, 0}, {0, 0, 0, 0, 0}, {2, 2, 2, 5, 6}};
    v.push_back({"RLE8", testing::MakeBmp(s), FromIndices(idx)});
  }
  {  // RLE4: a run alternating two indices, an absolute run of three nibbles
    testing::BmpFixture s{.width = kW, .height = kH, .bits = 4, .compression = 2};
    s.palette = PaletteBytes(16, 4);
    // Decoded bottom row first: a run of 2 from 0x31 gives 3 1, and an absolute run of 3 nibbles
    // from 0x79 0xA0 gives 7 9 10, then end of line. A run of 5 from 0x44 gives 4 4 4 4 4, then
    // end of line. A run of 5 from 0x12 gives 1 2 1 2 1, then end of bitmap.
    s.pixels = {2, 0x31, 0, 3, 0x79, 0xA0, 0, 0, 5, 0x44, 0, 0, 5, 0x12, 0, 1};
    std::vector<std::vector<int>> idx = {{1, 2, 1, 2, 1}, {4, 4, 4, 4, 4}, {3, 1, 7, 9, 10}};
    v.push_back({"RLE4", testing::MakeBmp(s), FromIndices(idx)});
  }
  return v;
}

// Each decode must match its expected picture down to the last channel value.
TEST(BmpDecode, EveryDepthCompressionAndHeaderDecodesExactly) {
  for (const Variant& variant : Variants()) {
    RasterImage out;
    const CodecResult r = DecodeBmpMemory(variant.file, out);
    ASSERT_TRUE(r.ok()) << variant.name << ": " << r.message;
    EXPECT_EQ(testing::MaxDifference(out, variant.expected), 0) << variant.name;
  }
}

TEST(BmpDecode, TruncatedOrImpossibleFilesFailCleanly) {
  for (const Variant& variant : Variants()) {
    // Every prefix at three-byte steps, from empty up to just short of the whole file, must fail
    // rather than decode.
    for (size_t keep = 0; keep < variant.file.size(); keep += 3) {
      Bytes cut(variant.file.begin(), variant.file.begin() + static_cast<std::ptrdiff_t>(keep));
      RasterImage out;
      EXPECT_FALSE(DecodeBmpMemory(cut, out).ok()) << variant.name << " cut at " << keep;
    }
  }
  // 100000 x 100000 at 24 bits: refused from the header.
  testing::BmpFixture huge{.width = 100000, .height = 100000, .bits = 24};
  RasterImage out;
  EXPECT_EQ(DecodeBmpMemory(testing::MakeBmp(huge), out).error, CodecError::kTooLarge);
  // Seven bits per pixel is no BMP depth and gives kUnsupported.
  testing::BmpFixture odd{.width = 4, .height = 4, .bits = 7};
  EXPECT_EQ(DecodeBmpMemory(testing::MakeBmp(odd), out).error, CodecError::kUnsupported);
}

TEST(BmpWrite, WritesUncompressed24BitWithDensityAndRoundTrips) {
  testing::TempDir dir;
  const RasterImage image = testing::PatternImage(kW, kH);
  struct Case {
    Density density;
    uint32_t ppm;
  };
  for (const Case& c : {Case{kDefaultDensity, 11811}, Case{{72, 72}, 2835}}) {
    const std::string path = dir.File("out.bmp");
    ASSERT_TRUE(WriteBmp(path, image, c.density).ok());
    const Bytes file = testing::ReadBytes(path);
    // A 54-byte header and three rows of 15 pixel bytes, each padded to 16.
    ASSERT_EQ(file.size(), 54u + 16u * kH);
    // Reads a little-endian 32-bit field at the given offset.
    auto u32 = [&](size_t at) {
      return uint32_t(file[at] | file[at + 1] << 8 | file[at + 2] << 16 | file[at + 3] << 24);
    };
    // Offset 28 is the bit count, 30 the compression, and 38 and 42 the horizontal and vertical
    // pixels per metre. 72 per inch is 72 / 0.0254 = 2834.6, so 2835.
    EXPECT_EQ(file[28], 24);
    EXPECT_EQ(u32(30), 0u) << "no compression";
    EXPECT_EQ(u32(38), c.ppm);
    EXPECT_EQ(u32(42), c.ppm);
    RasterImage back;
    ASSERT_TRUE(DecodeImage(path, back).ok());
    EXPECT_EQ(testing::MaxDifference(back, image), 0);
    // The in-memory encoder the batch run uses gives the same file, padding bytes included.
    EncodedBytes memory;
    ASSERT_TRUE(EncodeBmpMemory(image, c.density, memory).ok());
    EXPECT_EQ(Bytes(memory.begin(), memory.end()), file);
  }
}

TEST(ImageWriter, ReplacesExistingFilesWholeAndLeavesNothingBehindOnFailure) {
  testing::TempDir dir;
  const std::string path = dir.File("photo.bmp");
  // A 10-byte file is in place first, so reading back the whole picture shows the file was
  // replaced whole.
  testing::WriteBytes(path, Bytes(10, 'x'));
  const RasterImage image = testing::PatternImage(4, 4);
  ASSERT_TRUE(WriteBmp(path, image).ok());
  RasterImage back;
  ASSERT_TRUE(DecodeImage(path, back).ok());
  EXPECT_EQ(testing::MaxDifference(back, image), 0);

  // A target that cannot be replaced (a folder) and one in a missing folder: both fail, the
  // folder survives and no temporary file is left.
  std::filesystem::create_directory(dir.File("taken.jpg"));
  EXPECT_EQ(WriteJpeg(dir.File("taken.jpg"), image, {}).error, CodecError::kWriteFailed);
  EXPECT_TRUE(std::filesystem::is_directory(dir.File("taken.jpg")));
  EXPECT_EQ(WriteBmp(dir.File("missing/x.bmp"), image).error, CodecError::kWriteFailed);
  int entries = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.Path()))
    ++entries;
  EXPECT_EQ(entries, 2);  // photo.bmp and the folder taken.jpg
}

}  // namespace
}  // namespace ornalume
