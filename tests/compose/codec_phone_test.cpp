// SPDX-License-Identifier: MIT
// Phone photos: HEIF/HEIC through libheif, WebP through libwebp.
#include <gtest/gtest.h>

#include "compose/codec/exif_orientation.h"
#include "compose/codec/heif_codec.h"
#include "compose/codec/image_header.h"
#include "compose/codec/image_reader.h"
#include "compose/codec/image_writer.h"
#include "compose/codec/webp_codec.h"
#include "compose/codec_fixtures.h"
#include "compose/phone_fixtures.h"

namespace ornalume {
namespace {

using testing::Bytes;

// Components are listed blue, green, red, as Near and the PNG tests below read them, so kRed has
// 255 only in its last field and kYellow is green plus red.
constexpr Bgr kRed{0, 0, 255}, kGreen{0, 255, 0}, kBlue{255, 0, 0}, kYellow{0, 255, 255};

// Four flat quadrants, so that every turn and mirror puts a different colour in a corner.
RasterImage Quadrants(int w, int h) {
  RasterImage image;
  EXPECT_TRUE(image.Resize(w, h));
  // Red is top-left, green top-right, blue bottom-left and yellow bottom-right; the expected
  // corners in the orientation table are read against this layout.
  image.Fill({0, 0, w / 2, h / 2}, kRed);
  image.Fill({w / 2, 0, w, h / 2}, kGreen);
  image.Fill({0, h / 2, w / 2, h}, kBlue);
  image.Fill({w / 2, h / 2, w, h}, kYellow);
  return image;
}

// Each channel is compared on its own, so one channel far off fails even when the others match;
// the tolerance absorbs lossy coding.
bool Near(Bgr a, Bgr b, int tolerance) {
  return std::abs(a.b - b.b) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
         std::abs(a.r - b.r) <= tolerance;
}

TEST(HeifDecode, AppliesTheFilesRotationAndMirrorInEveryOrientation) {
  const RasterImage stored = Quadrants(64, 32);
  struct Case {
    int orientation;
    bool swapped;
    Bgr top_left, top_right;  // as shown
  };
  // Orientations 5 to 8 swap width and height. For example, 6 turns the picture a quarter
  // clockwise: the stored bottom-left blue moves to the top-left and the stored top-left red moves
  // to the top-right. Orientation 5 transposes, so red stays top-left and blue becomes top-right.
  const Case cases[] = {
      {1, false, kRed, kGreen},   {2, false, kGreen, kRed},   {3, false, kYellow, kBlue},
      {4, false, kBlue, kYellow}, {5, true, kRed, kBlue},     {6, true, kBlue, kRed},
      {7, true, kYellow, kGreen}, {8, true, kGreen, kYellow},
  };
  for (const Case& c : cases) {
    const Bytes file = testing::MakeHeic(stored, c.orientation);
    RasterImage out;
    const CodecResult r = DecodeHeifMemory(file, out);
    ASSERT_TRUE(r.ok()) << c.orientation << ": " << r.message;
    // The stored 64 by 32 picture is expected as 32 by 64 whenever the orientation swaps the axes.
    const int w = c.swapped ? 32 : 64, h = c.swapped ? 64 : 32;
    ASSERT_EQ(out.Width(), w) << c.orientation;
    ASSERT_EQ(out.Height(), h) << c.orientation;
    // Sampling at a quarter and three quarters of the width, both at a quarter of the height,
    // lands in the middle of the two upper quadrants, away from the colour boundaries. For the
    // swapped size 32 by 64 these points are (8, 16) and (24, 16).
    EXPECT_TRUE(Near(out.Pixel(w / 4, h / 4), c.top_left, 12)) << c.orientation;
    EXPECT_TRUE(Near(out.Pixel(3 * w / 4, h / 4), c.top_right, 12)) << c.orientation;
    // The header must report the size as shown, after rotation, not the stored size.
    const ImageHeader header = ReadImageHeaderMemory(file);
    EXPECT_EQ(header.type, ImageFileType::Heif) << c.orientation;
    EXPECT_EQ(header.width, w) << c.orientation;
    EXPECT_EQ(header.height, h) << c.orientation;
    EXPECT_EQ(header.bits_per_sample, 8);
    EXPECT_EQ(header.samples_per_pixel, 3);
  }
}

TEST(HeifDecode, ExifTravelsIntoJpegOutputWithOrientationNormal) {
  testing::TempDir dir;
  const Bytes app1 = testing::ExifWithOrientation(6, true);
  const Bytes tiff(app1.begin() + 6, app1.end());  // HEIF keeps the block without "Exif\0\0"
  testing::WriteBytes(dir.File("phone.HEIC"), testing::MakeHeic(testing::SmoothImage(40, 24), 6, tiff));
  RasterImage image;
  SourceInfo info;
  // The decode asks for SourceInfo, so the file's Exif comes back as JPEG segments next to the
  // turned pixels.
  ASSERT_TRUE(DecodeImage(dir.File("phone.HEIC"), image, 1, &info).ok());
  // The stored picture is 40 by 24, and orientation 6 swaps it to 24 wide.
  EXPECT_EQ(image.Width(), 24);  // turned by the file's own rotation
  ASSERT_EQ(info.segments.size(), 1u);
  EXPECT_EQ(info.segments[0].marker, 0xE1);
  // The returned APP1 equals the original payload byte for byte, so the decoder puts back the
  // six-byte prefix that HEIF leaves out.
  EXPECT_EQ(info.segments[0].data, app1);

  ASSERT_TRUE(WriteJpeg(dir.File("out.jpg"), image, JpegParamsFromSource(info, 90)).ok());
  RasterImage back;
  SourceInfo written;
  ASSERT_TRUE(DecodeImage(dir.File("out.jpg"), back, 1, &written).ok());
  ASSERT_EQ(written.segments.size(), 1u);
  // The pixels are already turned, so the written Exif must say orientation 1, or a viewer would
  // turn them a second time. The unchanged size shows the value is rewritten without growing or
  // shrinking the block.
  EXPECT_EQ(ExifOrientation(written.segments[0].data), 1);
  EXPECT_EQ(written.segments[0].data.size(), app1.size());
}

TEST(HeifDecode, DamagedFilesFailCleanly) {
  const Bytes good = testing::MakeHeic(testing::SmoothImage(32, 32), 1);
  Bytes cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(good.size() / 2));
  Bytes scrambled = good;
  // Every seventh byte from the middle on is flipped, so the header still parses and the failure
  // has to come from the damaged body.
  for (size_t i = scrambled.size() / 2; i < scrambled.size(); i += 7)
    scrambled[i] ^= 0x5A;
  // Only a 16-byte ftyp box with the heic brand and a zero minor version is present, with no boxes
  // that describe an image.
  const Bytes brand_only = {0, 0, 0, 16, 'f', 't', 'y', 'p', 'h', 'e', 'i', 'c', 0, 0, 0, 0};
  for (const Bytes& file : {cut, scrambled, brand_only}) {
    RasterImage out;
    EXPECT_FALSE(DecodeHeifMemory(file, out).ok());
  }
  // The header reader recognises HEIF from the brand alone but reports width 0, because no image
  // size can be found.
  EXPECT_EQ(ReadImageHeaderMemory(brand_only).type, ImageFileType::Heif);
  EXPECT_EQ(ReadImageHeaderMemory(brand_only).width, 0);
}

TEST(WebpDecode, LosslessExactLossyCloseAlphaDropped) {
  const RasterImage pattern = testing::PatternImage(23, 17);
  struct Case {
    const char* name;
    bool lossless;
    bool alpha;
    int tolerance;
  };
  for (const Case& c : {Case{"lossless", true, false, 0}, Case{"lossless alpha", true, true, 0},
                        Case{"lossy", false, false, 12}, Case{"lossy alpha", false, true, 12}}) {
    // The sharp pattern checks exact lossless output, while lossy cases use a smooth picture so
    // that a tolerance of 12 is meaningful.
    const RasterImage source = c.lossless ? pattern : testing::SmoothImage(40, 30);
    const Bytes file = testing::MakeWebp(source, c.lossless, c.alpha);
    RasterImage out;
    const CodecResult r = DecodeWebpMemory(file, out);
    ASSERT_TRUE(r.ok()) << c.name << ": " << r.message;
    const int difference = testing::MaxDifference(out, source);
    EXPECT_GE(difference, 0) << c.name;
    EXPECT_LE(difference, c.tolerance) << c.name;
    const ImageHeader header = ReadImageHeaderMemory(file);
    EXPECT_EQ(header.type, ImageFileType::Webp) << c.name;
    EXPECT_EQ(header.width, source.Width()) << c.name;
    // Decoding drops alpha from the pixels, but the header still reports four samples for files
    // that carry it.
    EXPECT_EQ(header.samples_per_pixel, c.alpha ? 4 : 3) << c.name;
  }
  const Bytes good = testing::MakeWebp(pattern, true);
  RasterImage out;
  // Only the first 40 bytes of a valid file are passed, so the decoder must reject a stream that
  // ends mid-image.
  EXPECT_FALSE(DecodeWebpMemory(Bytes(good.begin(), good.begin() + 40), out).ok());
  // A RIFF header whose size of 4 covers just the WEBP tag, with no image chunk after it.
  const Bytes riff_only = {'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'E', 'B', 'P'};
  EXPECT_FALSE(DecodeWebpMemory(riff_only, out).ok());
}

}  // namespace
}  // namespace ornalume
