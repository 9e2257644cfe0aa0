// SPDX-License-Identifier: MIT
// CMYK photos through their own colour profile, profiles that may travel to the output, and the
// limits that keep a hostile progressive JPEG bounded.
#include <gtest/gtest.h>
#include <lcms2.h>

#include "compose/codec/image_reader.h"
#include "compose/codec/image_writer.h"
#include "compose/codec/jpeg_codec.h"
#include "compose/codec_fixtures.h"

namespace ornalume {
namespace {

using testing::Bytes;

constexpr uint8_t kApp2 = 0xE2;

Bytes SaveProfile(cmsHPROFILE profile) {
  cmsUInt32Number size = 0;
  EXPECT_TRUE(cmsSaveProfileToMem(profile, nullptr, &size));
  Bytes bytes(size);
  EXPECT_TRUE(cmsSaveProfileToMem(profile, bytes.data(), &size));
  cmsCloseProfile(profile);
  return bytes;
}

// Lightness follows the cyan ink alone: no cyan is white, full cyan black, whatever the other
// inks say. Far from any plain conversion, so the test sees which one was used.
int CyanToLightness(const cmsUInt16Number in[], cmsUInt16Number out[], void*) {
  out[0] = static_cast<cmsUInt16Number>(0xFFFF - in[0]);
  out[1] = out[2] = 0x8080;  // a = b = 0
  return 1;
}

Bytes CmykProfile() {
  cmsHPROFILE p = cmsCreateProfilePlaceholder(nullptr);
  cmsSetProfileVersion(p, 4.3);
  cmsSetDeviceClass(p, cmsSigInputClass);
  cmsSetColorSpace(p, cmsSigCmykData);
  cmsSetPCS(p, cmsSigLabData);
  cmsPipeline* lut = cmsPipelineAlloc(nullptr, 4, 3);
  cmsStage* clut = cmsStageAllocCLut16bit(nullptr, 2, 4, 3, nullptr);
  cmsStageSampleCLut16bit(clut, CyanToLightness, nullptr, 0);
  // The stored form wants curves around the table; identity ones.
  cmsPipelineInsertStage(lut, cmsAT_END, cmsStageAllocToneCurves(nullptr, 4, nullptr));
  cmsPipelineInsertStage(lut, cmsAT_END, clut);
  cmsPipelineInsertStage(lut, cmsAT_END, cmsStageAllocToneCurves(nullptr, 3, nullptr));
  cmsWriteTag(p, cmsSigAToB0Tag, lut);
  cmsPipelineFree(lut);
  return SaveProfile(p);
}

Bytes SrgbProfile() {
  return SaveProfile(cmsCreate_sRGBProfile());
}

Bytes GreyProfile() {
  cmsToneCurve* gamma = cmsBuildGamma(nullptr, 2.2);
  Bytes bytes = SaveProfile(cmsCreateGrayProfile(cmsD50_xyY(), gamma));
  cmsFreeToneCurve(gamma);
  return bytes;
}

// The profile as APP2 segments of the given number of chunks.
std::vector<JpegSegment> IccSegments(const Bytes& profile, int chunks) {
  std::vector<JpegSegment> segments;
  const size_t per = (profile.size() + chunks - 1) / chunks;
  for (int i = 0; i < chunks; ++i) {
    JpegSegment s{kApp2, {'I', 'C', 'C', '_', 'P', 'R', 'O', 'F', 'I', 'L', 'E', 0}};
    s.data.push_back(static_cast<uint8_t>(i + 1));
    s.data.push_back(static_cast<uint8_t>(chunks));
    const size_t begin = i * per, end = std::min(profile.size(), begin + per);
    s.data.insert(s.data.end(), profile.begin() + static_cast<std::ptrdiff_t>(begin),
                  profile.begin() + static_cast<std::ptrdiff_t>(end));
    segments.push_back(std::move(s));
  }
  return segments;
}

TEST(JpegColour, CmykAndYcckGoThroughTheirEmbeddedProfile) {
  const Bytes cmyk = CmykProfile();
  struct Case {
    const char* name;
    bool ycck;
    bool adobe;  // samples stored inverted, 255 = no ink
    Bytes ink;   // the stored samples of every pixel
    std::vector<JpegSegment> segments;
    Bgr expected;
  };
  const Case cases[] = {
      {"adobe, no cyan", false, true, {255, 0, 0, 255}, IccSegments(cmyk, 1), {255, 255, 255}},
      {"adobe, full cyan", false, true, {0, 255, 255, 255}, IccSegments(cmyk, 2), {0, 0, 0}},
      {"plain, no cyan", false, false, {0, 255, 255, 0}, IccSegments(cmyk, 1), {255, 255, 255}},
      {"ycck, no cyan", true, true, {255, 0, 0, 255}, IccSegments(cmyk, 1), {255, 255, 255}},
      // Without a CMYK profile the inverted convention as before: no cyan, full magenta and
      // yellow is red; an RGB profile cannot describe CMYK samples and is not used.
      {"no profile", false, true, {255, 0, 0, 255}, {}, {0, 0, 255}},
      {"rgb profile", false, true, {255, 0, 0, 255}, IccSegments(SrgbProfile(), 1), {0, 0, 255}},
  };
  for (const Case& c : cases) {
    testing::JpegFixture fixture;
    fixture.width = fixture.height = 16;
    fixture.components = 4;
    fixture.ycck = c.ycck;
    fixture.adobe_marker = c.adobe;
    fixture.segments = c.segments;
    for (int i = 0; i < 16 * 16; ++i)
      testing::Append(fixture.samples, c.ink);
    const Bytes file = testing::MakeJpeg(fixture);
    for (bool with_info : {false, true}) {
      RasterImage out;
      SourceInfo info;
      ASSERT_TRUE(DecodeJpegMemory(file, 1, out, with_info ? &info : nullptr).ok()) << c.name;
      const Bgr p = out.Pixel(8, 8);
      EXPECT_NEAR(p.b, c.expected.b, 6) << c.name;
      EXPECT_NEAR(p.g, c.expected.g, 6) << c.name;
      EXPECT_NEAR(p.r, c.expected.r, 6) << c.name;
    }
  }
}

TEST(JpegColour, OnlyRgbProfilesTravelToTheOutput) {
  const RasterImage image = testing::SmoothImage(8, 8);
  const Bytes srgb = SrgbProfile();
  struct Case {
    const char* name;
    std::vector<JpegSegment> icc;
    bool kept;
  };
  const Case cases[] = {
      {"rgb", IccSegments(srgb, 1), true},
      {"rgb in three chunks", IccSegments(srgb, 3), true},
      {"cmyk", IccSegments(CmykProfile(), 1), false},
      {"cmyk in two chunks", IccSegments(CmykProfile(), 2), false},
      {"grey", IccSegments(GreyProfile(), 1), false},
  };
  testing::TempDir dir;
  for (const Case& c : cases) {
    JpegWriteParams params;
    params.segments = {{0xFE, {'n', 'o', 't', 'e'}}};
    params.segments.insert(params.segments.end(), c.icc.begin(), c.icc.end());
    ASSERT_TRUE(WriteJpeg(dir.File("out.jpg"), image, params).ok()) << c.name;
    RasterImage back;
    SourceInfo info;
    ASSERT_TRUE(DecodeImage(dir.File("out.jpg"), back, 1, &info).ok()) << c.name;
    std::vector<JpegSegment> expected = {params.segments[0]};
    if (c.kept)
      expected.insert(expected.end(), c.icc.begin(), c.icc.end());
    EXPECT_EQ(info.segments, expected) << c.name;
  }
}

// A progressive JPEG byte by byte: a grey or colour frame of the given size, every component on
// quantisation table 0 and DC table 0 (one code: difference 0), then `scans` DC scans of one
// zero byte each.
Bytes ProgressiveJpeg(int width, int height, int components, int scans) {
  Bytes b = {0xFF, 0xD8};
  auto segment = [&b](uint8_t marker, const Bytes& payload) {
    const Bytes head = {0xFF, marker, static_cast<uint8_t>((payload.size() + 2) >> 8),
                        static_cast<uint8_t>(payload.size() + 2)};
    testing::Append(b, head);
    testing::Append(b, payload);
  };
  Bytes dqt(65, 1);
  dqt[0] = 0;
  segment(0xDB, dqt);
  Bytes sof = {8,
               static_cast<uint8_t>(height >> 8),
               static_cast<uint8_t>(height),
               static_cast<uint8_t>(width >> 8),
               static_cast<uint8_t>(width),
               static_cast<uint8_t>(components)};
  for (int c = 1; c <= components; ++c)
    testing::Append(sof, {static_cast<uint8_t>(c), 0x11, 0});
  segment(0xC2, sof);
  Bytes dht(18, 0);  // DC table 0: one code of length 1 for its one symbol, category 0
  dht[1] = 1;
  segment(0xC4, dht);
  Bytes sos = {static_cast<uint8_t>(components)};
  for (int c = 1; c <= components; ++c)
    testing::Append(sos, {static_cast<uint8_t>(c), 0x00});
  testing::Append(sos, {0, 0, 0});
  for (int i = 0; i < scans; ++i) {
    segment(0xDA, sos);
    b.push_back(0x00);
  }
  testing::Append(b, {0xFF, 0xD9});
  return b;
}

TEST(JpegLimits, HostileProgressiveFilesFailWithinBounds) {
  RasterImage out;
  // A real photo's handful of scans decodes.
  ASSERT_TRUE(DecodeJpegMemory(ProgressiveJpeg(16, 16, 1, 12), 1, out, nullptr).ok());
  EXPECT_EQ(out.Width(), 16);
  // Hundreds of scans over one tiny picture are refused.
  const CodecResult scans = DecodeJpegMemory(ProgressiveJpeg(16, 16, 1, 400), 1, out, nullptr);
  EXPECT_EQ(scans.error, CodecError::kCorrupt);
  EXPECT_NE(scans.message.find("scans"), std::string::npos) << scans.message;
  // Just under the size limit, a few hundred bytes would make libjpeg reserve 1.5 GB of
  // coefficients for the three full-size components; refused before that.
  const CodecResult huge = DecodeJpegMemory(ProgressiveJpeg(16383, 16383, 3, 1), 1, out, nullptr);
  EXPECT_EQ(huge.error, CodecError::kTooLarge) << huge.message;
}

}  // namespace
}  // namespace ornalume
