// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "compose/codec/exif_orientation.h"
#include "compose/codec/image_header.h"
#include "compose/codec/image_reader.h"
#include "compose/codec/image_writer.h"
#include "compose/codec/jpeg_codec.h"
#include "compose/codec_fixtures.h"

namespace ornalume {
namespace {

using testing::Bytes;

constexpr uint8_t kCom = 0xFE;
constexpr uint8_t kApp0 = 0xE0;
constexpr uint8_t kApp1 = 0xE1;
constexpr uint8_t kApp2 = 0xE2;

testing::JpegFixture RgbFixture(const RasterImage& image) {
  testing::JpegFixture fixture;
  fixture.width = image.Width();
  fixture.height = image.Height();
  fixture.samples = testing::RgbSamples(image);
  return fixture;
}

// Baseline and progressive fixtures share the same samples and differ only in mode, so both must
// decode within the same lossy tolerance of 10. The decoder must also report which mode each one
// was.
TEST(JpegDecode, ColourProgressiveAndGreyComeOutAsTheSourcePicture) {
  const RasterImage smooth = testing::SmoothImage(40, 24);
  testing::JpegFixture baseline = RgbFixture(smooth);
  testing::JpegFixture progressive = baseline;
  progressive.progressive = true;
  for (const auto& fixture : {baseline, progressive}) {
    RasterImage out;
    SourceInfo info;
    ASSERT_TRUE(DecodeJpegMemory(testing::MakeJpeg(fixture), 1, out, &info).ok());
    EXPECT_EQ(info.jpeg_progressive, fixture.progressive);
    EXPECT_LE(testing::MaxDifference(out, smooth), 10);
  }

  // A single-component picture of flat 77 must come out as grey, with r, g and b equal. A constant
  // block survives quantisation almost exactly, hence the tolerance of 1.
  testing::JpegFixture grey;
  grey.width = 16;
  grey.height = 8;
  grey.components = 1;
  grey.samples.assign(16 * 8, 77);
  RasterImage out;
  ASSERT_TRUE(DecodeJpegMemory(testing::MakeJpeg(grey), 1, out, nullptr).ok());
  EXPECT_LE(std::abs(out.Pixel(5, 5).r - 77), 1);
  EXPECT_EQ(out.Pixel(5, 5).r, out.Pixel(5, 5).g);
  EXPECT_EQ(out.Pixel(5, 5).g, out.Pixel(5, 5).b);
}

TEST(JpegDecode, CmykAndYcckFollowTheAdobeInvertedConvention) {
  // Inverted CMYK, as Adobe writes it: 255 means no ink. No cyan, full magenta and yellow,
  // no black is pure red.
  for (bool ycck : {false, true}) {
    testing::JpegFixture fixture;
    fixture.width = 16;
    fixture.height = 16;
    fixture.components = 4;
    fixture.ycck = ycck;
    // Each pixel is C 255 (no cyan), M 0 and Y 0 (full), K 255 (no black) in the inverted
    // convention. The ycck flag only changes how the fixture stores these samples, so both cases
    // must decode to red.
    for (int i = 0; i < 16 * 16; ++i)
      fixture.samples.insert(fixture.samples.end(), {255, 0, 0, 255});
    RasterImage out;
    ASSERT_TRUE(DecodeJpegMemory(testing::MakeJpeg(fixture), 1, out, nullptr).ok()) << ycck;
    const Bgr p = out.Pixel(8, 8);
    EXPECT_GE(p.r, 250) << ycck;
    EXPECT_LE(p.g, 5) << ycck;
    EXPECT_LE(p.b, 5) << ycck;
  }
}

// Each scaled size is the full size divided by the scale and rounded up. For example, 601 / 2 =
// 300.5 gives 301, 601 / 4 = 150.25 gives 151, and 803 / 8 = 100.375 gives 101. A scale of 3 is
// refused as unsupported.
TEST(JpegDecode, ScaledDecodeGivesTheLibrarysRoundedUpSizes) {
  const Bytes jpeg = testing::MakeJpeg(RgbFixture(testing::SmoothImage(803, 601)));
  struct Case {
    int scale, width, height;
  };
  for (const Case& c : {Case{1, 803, 601}, Case{2, 402, 301}, Case{4, 201, 151}, Case{8, 101, 76}}) {
    RasterImage out;
    ASSERT_TRUE(DecodeJpegMemory(jpeg, c.scale, out, nullptr).ok()) << c.scale;
    EXPECT_EQ(out.Width(), c.width) << c.scale;
    EXPECT_EQ(out.Height(), c.height) << c.scale;
  }
  RasterImage out;
  EXPECT_EQ(DecodeJpegMemory(jpeg, 3, out, nullptr).error, CodecError::kUnsupported);
}

TEST(JpegDecode, DensityComesFromTheJfifHeaderOnlyWhenItHasUnits) {
  struct Case {
    int unit, x, y;
    std::optional<Density> expected;
  };
  // Unit 1 is dots per inch and is taken as it stands. Unit 2 is dots per centimetre, so 118 ×
  // 2.54 = 299.72, which rounds to 300. Unit 0 gives only an aspect ratio, so no density is
  // reported.
  for (const Case& c : {Case{1, 72, 96, Density{72, 96}}, Case{2, 118, 118, Density{300, 300}},
                        Case{0, 1, 1, std::nullopt}}) {
    testing::JpegFixture fixture = RgbFixture(testing::SmoothImage(8, 8));
    fixture.density_unit = c.unit;
    fixture.x_density = c.x;
    fixture.y_density = c.y;
    RasterImage out;
    SourceInfo info;
    ASSERT_TRUE(DecodeJpegMemory(testing::MakeJpeg(fixture), 1, out, &info).ok());
    EXPECT_EQ(info.density, c.expected) << c.unit;
  }
}

TEST(JpegSegments, CommentExifAndIccTravelToTheOutputWithOrientationNeutralised) {
  testing::TempDir dir;
  testing::JpegFixture fixture = RgbFixture(testing::SmoothImage(24, 16));
  const Bytes exif = testing::ExifWithOrientation(6, true);
  // The 14-byte chunk header is the NUL-terminated tag followed by sequence number 1 of count 1.
  // The 300 bytes after it stand in for the profile itself.
  Bytes icc = {'I', 'C', 'C', '_', 'P', 'R', 'O', 'F', 'I', 'L', 'E', 0, 1, 1};
  for (int i = 0; i < 300; ++i)
    icc.push_back(static_cast<uint8_t>(i));
  // The profile header's colour-space field sits at offset 16 of the profile, which begins after
  // the 14-byte chunk header.
  std::copy_n("RGB ", 4, icc.begin() + 14 + 16);  // an RGB profile, as the output is
  fixture.segments = {{kCom, {'h', 'e', 'l', 'l', 'o'}}, {kApp1, exif}, {kApp2, icc}};
  const std::string source = dir.File("source.jpg");
  testing::WriteBytes(source, testing::MakeJpeg(fixture));

  RasterImage image;
  SourceInfo info;
  ASSERT_TRUE(DecodeImage(source, image, 1, &info).ok());
  // The writer makes its own JFIF header, so the source's leading APP0 is not in the list.
  ASSERT_EQ(info.segments, fixture.segments);

  const std::string output = dir.File("out.jpg");
  ASSERT_TRUE(WriteJpeg(output, image, JpegParamsFromSource(info, 90)).ok());
  const Bytes written = testing::ReadBytes(output);
  ASSERT_GE(written.size(), 20u);
  // Bytes 0 and 1 are the start-of-image marker. The writer's own APP0 follows at bytes 2–3, then
  // its two length bytes, then the JFIF tag at bytes 6–9.
  EXPECT_EQ(written[2], 0xFF);
  EXPECT_EQ(written[3], kApp0);
  EXPECT_EQ(std::string(written.begin() + 6, written.begin() + 10), "JFIF");

  RasterImage again;
  SourceInfo carried;
  ASSERT_TRUE(DecodeImage(output, again, 1, &carried).ok());
  // The COM, APP1 and APP2 segments must come back in their source order. Only the EXIF segment's
  // content may change.
  ASSERT_EQ(carried.segments.size(), 3u);
  EXPECT_EQ(carried.segments[0], fixture.segments[0]);
  EXPECT_EQ(carried.segments[2], fixture.segments[2]);
  // Only the two value bytes of the Orientation entry differ.
  const Bytes& app1 = carried.segments[1].data;
  ASSERT_EQ(app1.size(), exif.size());
  EXPECT_EQ(ExifOrientation(app1), 1);
  size_t differing = 0;
  for (size_t i = 0; i < exif.size(); ++i)
    differing += app1[i] != exif[i];
  EXPECT_EQ(differing, 1u);  // big-endian 6 -> 1 changes the low byte only
  // The source segment the caller holds is not modified by the write.
  EXPECT_EQ(ExifOrientation(info.segments[1].data), 6);
}

// In the Adobe APP14 data, byte 11 is the colour-transform flag: the five-byte tag, then three
// two-byte fields, then the flag. The output is a three-channel YCbCr JPEG, so only that byte must
// become 1, and the red must survive the trip.
TEST(JpegSegments, AnAdobeSegmentFromACmykSourceNowSaysYCbCr) {
  testing::TempDir dir;
  testing::JpegFixture fixture;
  fixture.width = fixture.height = 16;
  fixture.components = 4;
  for (int i = 0; i < 16 * 16; ++i)
    testing::Append(fixture.samples, {255, 0, 0, 255});
  testing::WriteBytes(dir.File("cmyk.jpg"), testing::MakeJpeg(fixture));
  RasterImage image;
  SourceInfo info;
  ASSERT_TRUE(DecodeImage(dir.File("cmyk.jpg"), image, 1, &info).ok());
  ASSERT_EQ(info.segments.size(), 1u);
  ASSERT_EQ(info.segments[0].marker, 0xEE);
  EXPECT_EQ(info.segments[0].data[11], 0) << "libjpeg marks CMYK as untransformed";
  ASSERT_TRUE(WriteJpeg(dir.File("out.jpg"), image, JpegParamsFromSource(info, 90)).ok());
  SourceInfo written;
  ASSERT_TRUE(DecodeImage(dir.File("out.jpg"), image, 1, &written).ok());
  ASSERT_EQ(written.segments.size(), 1u);
  Bytes expected = info.segments[0].data;
  expected[11] = 1;
  EXPECT_EQ(written.segments[0].data, expected);
  EXPECT_GE(image.Pixel(8, 8).r, 250);
  EXPECT_LE(image.Pixel(8, 8).g, 5);
}

// The rewrite must work for both little- and big-endian EXIF, and must keep the segment's length.
// Data without an EXIF header must be refused and left untouched. An Orientation entry cut off by
// a short buffer must read as no value.
TEST(JpegSegments, OrientationRewriteReadsBothByteOrdersAndLeavesOthersAlone) {
  for (bool big : {false, true}) {
    Bytes exif = testing::ExifWithOrientation(6, big);
    const Bytes before = exif;
    EXPECT_EQ(ExifOrientation(exif), 6);
    ASSERT_TRUE(SetExifOrientationToNormal(exif));
    EXPECT_EQ(ExifOrientation(exif), 1);
    EXPECT_EQ(exif.size(), before.size());
  }
  Bytes not_exif = {'h', 't', 't', 'p', ':', '/', '/', 'n', 's', '.', 'a', 'd', 'o', 'b', 'e'};
  const Bytes copy = not_exif;
  EXPECT_FALSE(SetExifOrientationToNormal(not_exif));
  EXPECT_EQ(not_exif, copy);
  Bytes truncated = testing::ExifWithOrientation(6, false);
  truncated.resize(30);  // the entry lies beyond the end
  EXPECT_FALSE(ExifOrientation(truncated).has_value());
}

TEST(JpegWrite, EachOutputTakesItsOwnSourcesModeAndDensity) {
  testing::TempDir dir;
  testing::JpegFixture progressive = RgbFixture(testing::SmoothImage(16, 16));
  progressive.progressive = true;
  progressive.density_unit = 1;
  progressive.x_density = 72;
  progressive.y_density = 72;
  testing::JpegFixture plain = RgbFixture(testing::SmoothImage(16, 16));
  testing::WriteBytes(dir.File("p.jpg"), testing::MakeJpeg(progressive));
  testing::WriteBytes(dir.File("b.jpg"), testing::MakeJpeg(plain));

  // A progressive source, then a baseline one without density: the second output must not
  // inherit anything of the first.
  struct Case {
    const char* in;
    bool progressive;
    Density density;
  };
  // A single info is reused for both decodes. This checks that decoding the baseline source clears
  // the progressive flag and density left by the first. The test expects a source without density
  // to be written at 300 by 300.
  SourceInfo info;
  for (const Case& c : {Case{"p.jpg", true, {72, 72}}, Case{"b.jpg", false, {300, 300}}}) {
    RasterImage image;
    ASSERT_TRUE(DecodeImage(dir.File(c.in), image, 1, &info).ok());
    const std::string out = dir.File(std::string("out-") + c.in);
    ASSERT_TRUE(WriteJpeg(out, image, JpegParamsFromSource(info, 80)).ok());
    SourceInfo written;
    ASSERT_TRUE(DecodeImage(out, image, 1, &written).ok());
    EXPECT_EQ(written.jpeg_progressive, c.progressive) << c.in;
    EXPECT_EQ(written.density, c.density) << c.in;
  }
}

TEST(JpegWrite, OwnEncoderRoundTripsWithinLossyBoundsAtEveryQuality) {
  testing::TempDir dir;
  const RasterImage smooth = testing::SmoothImage(64, 48);
  for (int quality : {1, 50, 100}) {
    JpegWriteParams params;
    params.quality = quality;
    std::string name = "q";
    name += std::to_string(quality);
    name += ".jpg";
    const std::string path = dir.File(name);
    ASSERT_TRUE(WriteJpeg(path, smooth, params).ok());
    RasterImage back;
    ASSERT_TRUE(DecodeImage(path, back).ok());
    // The allowed error grows as quality falls. At quality 1 it is 120, so only gross breakage
    // fails. The file-size check confirms that quality actually changes the output.
    EXPECT_LE(testing::MaxDifference(back, smooth), quality == 100 ? 8 : quality == 50 ? 24 : 120) << quality;
  }
  EXPECT_GT(testing::ReadBytes(dir.File("q100.jpg")).size(), testing::ReadBytes(dir.File("q1.jpg")).size());
}

TEST(JpegWrite, EncodingIntoMemoryGivesTheFileBytesAlsoWhenTheBufferHasToGrow) {
  testing::TempDir dir;
  JpegWriteParams params;
  params.quality = 100;
  params.segments = {{kCom, {'m', 'e', 'm'}}};
  // A busy picture at full quality outgrows the first buffer several times; a tiny one does not.
  for (const RasterImage& image : {testing::PatternImage(300, 300), testing::PatternImage(3, 2)}) {
    const std::string path = dir.File("file.jpg");
    ASSERT_TRUE(WriteJpeg(path, image, params).ok());
    // The buffer starts with junk, so the equality check also shows that the encode replaces
    // earlier contents instead of appending to them.
    EncodedBytes memory = {1, 2, 3};
    ASSERT_TRUE(EncodeJpegMemory(image, params, memory).ok());
    EXPECT_EQ(Bytes(memory.begin(), memory.end()), testing::ReadBytes(path)) << image.Width();
    if (image.Width() == 300) {
      // 2^16 = 65536 bytes. Passing this size forces the buffer to grow at least once.
      EXPECT_GT(memory.size(), size_t{1} << 16);  // more than the first buffer holds
    }
  }
}

// Rows handed over a few at a time, in any batching, give the bytes of the whole-picture encode;
// a picture finished with rows missing is refused and leaves no bytes.
TEST(JpegWrite, RowFedEncoderGivesTheWholePictureBytes) {
  testing::TempDir dir;
  const RasterImage image = testing::PatternImage(203, 77);
  for (const bool progressive : {false, true}) {
    JpegWriteParams params;
    params.quality = 92;
    params.progressive = progressive;
    params.segments = {{kCom, {'r', 'o', 'w'}}};
    const std::string path = dir.File("whole.jpg");
    ASSERT_TRUE(WriteJpeg(path, image, params).ok());
    const Bytes whole = testing::ReadBytes(path);
    for (const int batch : {1, 5, 17, 77}) {
      EncodedBytes out;
      JpegRowEncoder encoder;
      ASSERT_TRUE(encoder.Start(image.Width(), image.Height(), params, out).ok());
      // The loop runs on Taken() rather than on end, because the encoder may hold back rows until
      // a full band is available. The end can therefore pass the height; with batch 17 the last
      // call asks for row 85 of 77, and Take must accept it.
      for (int end = batch; encoder.Taken() < image.Height(); end += batch)
        ASSERT_TRUE(encoder.Take(image, end).ok());
      ASSERT_TRUE(encoder.Finish().ok());
      EXPECT_EQ(Bytes(out.begin(), out.end()), whole) << "progressive " << progressive << " batch " << batch;
    }
  }
  EncodedBytes out;
  JpegRowEncoder encoder;
  EXPECT_FALSE(encoder.Take(image, 10).ok());  // not started
  ASSERT_TRUE(encoder.Start(image.Width(), image.Height(), JpegWriteParams{}, out).ok());
  // Only 40 of the 77 rows are handed over. Finish must then fail, discard everything written so
  // far, and leave the encoder stopped.
  ASSERT_TRUE(encoder.Take(image, 40).ok());
  EXPECT_FALSE(encoder.Finish().ok());
  EXPECT_TRUE(out.empty());
  EXPECT_FALSE(encoder.Running());
}

TEST(JpegDecode, DamagedAndOversizedFilesFailCleanly) {
  const Bytes good = testing::MakeJpeg(RgbFixture(testing::SmoothImage(32, 32)));
  RasterImage out;
  // The cuts are: after the start marker only, inside the headers, mid-data, and just before the
  // end-of-image marker. Every one must fail rather than yield a partial picture.
  for (size_t keep : {size_t{2}, size_t{20}, good.size() / 2, good.size() - 2}) {
    Bytes cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(keep));
    EXPECT_FALSE(DecodeJpegMemory(cut, 1, out, nullptr).ok()) << keep;
  }
  // A frame header claiming 65000 x 65000: refused from the header, before any pixel memory.
  Bytes huge = good;
  // After an FF C0 start-of-frame marker come the two-byte length, one precision byte, then height
  // and width as big-endian 16-bit values at i+5 and i+7. Writing FD E8 into both makes each of
  // them 65000.
  for (size_t i = 2; i + 9 < huge.size(); ++i) {
    if (huge[i] == 0xFF && huge[i + 1] == 0xC0) {
      huge[i + 5] = huge[i + 7] = 0xFD;
      huge[i + 6] = huge[i + 8] = 0xE8;
      break;
    }
  }
  // The header reader reports the claimed width without decoding. The decoder must turn the same
  // file down with kTooLarge.
  EXPECT_EQ(ReadImageHeaderMemory(huge).width, 65000);
  const CodecResult r = DecodeJpegMemory(huge, 1, out, nullptr);
  EXPECT_EQ(r.error, CodecError::kTooLarge) << r.message;
}

}  // namespace
}  // namespace ornalume
