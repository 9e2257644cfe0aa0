// SPDX-License-Identifier: MIT
// Photos that say their pixels are in another colour space than sRGB: each format's way of
// saying it, the conversion to sRGB as they load, and the photos left exactly as they were.
#include <gtest/gtest.h>
#include <lcms2.h>

#include <array>
#include <cmath>

#include "compose/codec/image_reader.h"
#include "compose/codec/output_metadata.h"
#include "compose/codec_fixtures.h"
#include "compose/colour_fixtures.h"
#include "compose/colour_profile.h"
#include "compose/phone_fixtures.h"

namespace ornalume {
namespace {

using testing::AdobeRgbProfile;
using testing::Bytes;

// Save closes the handle it is given, so callers pass a freshly created profile and must not use
// it afterwards.
Bytes Save(cmsHPROFILE profile) {
  cmsUInt32Number size = 0;
  EXPECT_TRUE(cmsSaveProfileToMem(profile, nullptr, &size));
  Bytes bytes(size);
  EXPECT_TRUE(cmsSaveProfileToMem(profile, bytes.data(), &size));
  cmsCloseProfile(profile);
  return bytes;
}

// sRGB in other bytes than lcms2's: its primaries and curve, written as another program would.
Bytes OwnSrgbProfile() {
  const cmsCIExyY d65 = {0.3127, 0.3290, 1};
  // These are the sRGB primaries; they differ from AdobeRgbProfile only in green, (0.30, 0.60)
  // against (0.21, 0.71).
  const cmsCIExyYTRIPLE primaries = {{0.64, 0.33, 1}, {0.30, 0.60, 1}, {0.15, 0.06, 1}};
  // In lcms2 parametric type 4 the curve is Y = (aX + b)^g for X at or above d, and Y = cX below
  // it. These values give the sRGB curve with g 2.4 and d 0.04045.
  const cmsFloat64Number params[5] = {2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045};
  cmsToneCurve* curve = cmsBuildParametricToneCurve(nullptr, 4, params);
  cmsToneCurve* curves[3] = {curve, curve, curve};
  Bytes bytes = Save(cmsCreateRGBProfile(&d65, &primaries, curves));
  cmsFreeToneCurve(curve);
  return bytes;
}

// lcms2's own conversion of the picture from `profile` to sRGB, relative colorimetric with
// black-point compensation: what every photo with that profile must look like once loaded.
RasterImage Lcms2ToSrgb(const RasterImage& in, const Bytes& profile) {
  cmsHPROFILE from = cmsOpenProfileFromMem(profile.data(), static_cast<cmsUInt32Number>(profile.size()));
  cmsHPROFILE srgb = cmsCreate_sRGBProfile();
  // Both sides use 8-bit blue, green, red, which matches the Bgr pixels that Row points at, so
  // rows convert in place into the copy.
  cmsHTRANSFORM t = cmsCreateTransform(from, TYPE_BGR_8, srgb, TYPE_BGR_8, INTENT_RELATIVE_COLORIMETRIC,
                                       cmsFLAGS_BLACKPOINTCOMPENSATION);
  EXPECT_NE(t, nullptr);
  RasterImage out = in;
  for (int y = 0; y < out.Height(); ++y)
    cmsDoTransform(t, in.Row(y), out.Row(y), static_cast<cmsUInt32Number>(out.Width()));
  cmsDeleteTransform(t);
  cmsCloseProfile(srgb);
  cmsCloseProfile(from);
  return out;
}

Bytes JpegWithProfile(const RasterImage& image, const Bytes& icc, int chunks) {
  testing::JpegFixture fixture;
  fixture.width = image.Width();
  fixture.height = image.Height();
  fixture.samples = testing::RgbSamples(image);
  fixture.quality = 95;
  const std::vector<JpegSegment> all = IccSegments(icc);
  EXPECT_EQ(all.size(), 1u);
  // The same profile cut into more chunks, as some writers store even small profiles.
  const Bytes& whole = all[0].data;
  // Each ICC APP2 payload begins with a 12-byte identifier, a 1-based chunk number and a chunk
  // count, 14 bytes in all; body is the profile bytes after them.
  const size_t body = whole.size() - 14;
  for (int i = 0; i < chunks; ++i) {
    JpegSegment s{0xE2, Bytes(whole.begin(), whole.begin() + 12)};
    s.data.push_back(static_cast<uint8_t>(i + 1));
    s.data.push_back(static_cast<uint8_t>(chunks));
    // Integer division gives cut points that tile the body with no gap or overlap. For example, a
    // body of 3000 in 3 chunks gives [14, 1014), [1014, 2014) and [2014, 3014).
    const size_t begin = 14 + body * static_cast<size_t>(i) / static_cast<size_t>(chunks);
    const size_t end = 14 + body * static_cast<size_t>(i + 1) / static_cast<size_t>(chunks);
    s.data.insert(s.data.end(), whole.begin() + static_cast<std::ptrdiff_t>(begin),
                  whole.begin() + static_cast<std::ptrdiff_t>(end));
    fixture.segments.push_back(std::move(s));
  }
  return testing::MakeJpeg(fixture);
}

Bytes PngWithProfile(const RasterImage& image, const Bytes& icc) {
  testing::PngFixture png;
  png.width = image.Width();
  png.height = image.Height();
  png.icc = icc;
  for (int y = 0; y < image.Height(); ++y) {
    Bytes row;
    for (int x = 0; x < image.Width(); ++x) {
      const Bgr p = image.Pixel(x, y);
      // Bgr pixels are written out in red, green, blue order for the file.
      row.insert(row.end(), {p.r, p.g, p.b});
    }
    png.rows.push_back(row);
  }
  return testing::MakePng(png);
}

Bytes TiffWithProfile(const RasterImage& image, const Bytes& icc) {
  testing::TiffRowsFixture tiff;
  tiff.width = image.Width();
  tiff.samples = 3;
  // Photometric 2 is TIFF's RGB interpretation, to go with three samples per pixel.
  tiff.photometric = 2;
  tiff.icc = icc;
  for (int y = 0; y < image.Height(); ++y) {
    Bytes row;
    for (int x = 0; x < image.Width(); ++x) {
      const Bgr p = image.Pixel(x, y);
      row.insert(row.end(), {p.r, p.g, p.b});
    }
    tiff.rows.push_back(row);
  }
  return testing::MakeTiffRows(tiff);
}

TEST(ColourSpace, EveryFormatsProfileIsConvertedToSrgbAsThePhotoLoads) {
  const RasterImage image = testing::SmoothImage(48, 32);
  const Bytes adobe = AdobeRgbProfile();
  // In the H.273 code points, primaries 12 with transfer 13 are Display P3 with the sRGB curve, as
  // the code-point test below also labels them.
  const std::optional<IccProfile> p3 = ProfileFromCodePoints(12, 13);
  ASSERT_TRUE(p3);
  // One HEIC carries the Adobe profile as ICC bytes; the other states only nclx code points, from
  // which the loader must build the P3 profile.
  testing::HeicFixture heicIcc{image, adobe};
  testing::HeicFixture heicNclx{image};
  heicNclx.primaries = 12;
  heicNclx.transfer = 13;
  struct Case {
    const char* name;
    Bytes file;
    Bytes profile;  // what the pixels as stored are in
  };
  const Case cases[] = {
      {"photo.jpg", JpegWithProfile(image, adobe, 1), adobe},
      {"chunks.jpg", JpegWithProfile(image, adobe, 3), adobe},
      {"photo.png", PngWithProfile(image, adobe), adobe},
      {"photo.tif", TiffWithProfile(image, adobe), adobe},
      {"photo.webp", testing::MakeWebpWithProfile(image, adobe), adobe},
      {"profile.heic", testing::MakeHeic(heicIcc), adobe},
      {"codepoints.heic", testing::MakeHeic(heicNclx), *p3},
  };
  testing::TempDir dir;
  for (const Case& c : cases) {
    ASSERT_FALSE(c.file.empty()) << c.name;
    testing::WriteBytes(dir.File(c.name), c.file);
    RasterImage stored;
    SourceInfo storedInfo;
    // kAsStored keeps the pixels unconverted but still reports the profile, which gives the
    // reference that lcms2 then converts.
    ASSERT_TRUE(DecodeImage(dir.File(c.name), stored, 1, &storedInfo, ColourIntent::kAsStored).ok())
        << c.name;
    EXPECT_EQ(storedInfo.icc_profile, c.profile) << c.name;
    EXPECT_FALSE(storedInfo.colour_converted) << c.name;

    RasterImage loaded;
    SourceInfo info;
    ASSERT_TRUE(DecodeImage(dir.File(c.name), loaded, 1, &info).ok()) << c.name;
    EXPECT_TRUE(info.colour_converted) << c.name;
    EXPECT_EQ(info.icc_profile, c.profile) << c.name;
    const RasterImage expected = Lcms2ToSrgb(stored, c.profile);
    // The loaded pixels must lie within 2 of lcms2's own relative colorimetric conversion of the
    // stored ones.
    EXPECT_LE(testing::MaxDifference(loaded, expected), 2) << c.name;
    // The conversion is far from nothing, so the comparison above tells the two apart.
    EXPECT_GT(testing::MaxDifference(stored, expected), 10) << c.name;
  }
}

TEST(ColourSpace, SrgbAndUnusableProfilesLeaveThePixelsAlone) {
  const RasterImage image = testing::SmoothImage(40, 24);
  cmsToneCurve* gamma = cmsBuildGamma(nullptr, 2.2);
  const Bytes grey = Save(cmsCreateGrayProfile(cmsD50_xyY(), gamma));
  cmsFreeToneCurve(gamma);
  Bytes damaged = AdobeRgbProfile();
  // Cutting the profile to 200 bytes leaves a header with a body that lcms2 cannot use.
  damaged.resize(200);
  struct Case {
    const char* name;
    Bytes icc;
  };
  const Case cases[] = {
      {"lcms2's sRGB", SrgbProfile()},
      {"sRGB built from its primaries and curve", OwnSrgbProfile()},
      {"grey", grey},
      {"cut short", damaged},
  };
  testing::TempDir dir;
  testing::JpegFixture plainJpeg;
  plainJpeg.width = image.Width();
  plainJpeg.height = image.Height();
  plainJpeg.samples = testing::RgbSamples(image);
  plainJpeg.quality = 95;
  testing::WriteBytes(dir.File("plain.jpg"), testing::MakeJpeg(plainJpeg));
  RasterImage plain;
  // The reference JPEG has no profile but the same size, samples and quality 95 as
  // JpegWithProfile, so equal pixels mean the profile had no effect.
  ASSERT_TRUE(DecodeImage(dir.File("plain.jpg"), plain).ok());
  for (const Case& c : cases) {
    // ToSrgb gives no transform both for sRGB, where there is nothing to convert, and for profiles
    // that cannot be used.
    EXPECT_FALSE(ColourTransform::ToSrgb(c.icc).has_value()) << c.name;
    testing::WriteBytes(dir.File("photo.jpg"), JpegWithProfile(image, c.icc, 1));
    RasterImage loaded;
    SourceInfo info;
    ASSERT_TRUE(DecodeImage(dir.File("photo.jpg"), loaded, 1, &info).ok()) << c.name;
    EXPECT_FALSE(info.colour_converted) << c.name;
    EXPECT_EQ(testing::MaxDifference(loaded, plain), 0) << c.name;
  }
}

TEST(ColourSpace, CodePointsGiveProfilesOnlyForSpacesOtherThanSrgb) {
  struct Case {
    int primaries;
    int transfer;
    double red_x;  // 0: no profile
  };
  const Case cases[] = {
      {1, 13, 0},      {1, 1, 0},  {2, 2, 0},  // sRGB however it is said
      {12, 13, 0.680},                         // Display P3
      {9, 14, 0.708},                          // BT.2020
      {9, 16, 0},      {9, 18, 0},             // PQ and HLG are not converted
      {22, 13, 0},                             // unknown primaries
  };
  for (const Case& c : cases) {
    const std::optional<IccProfile> profile = ProfileFromCodePoints(c.primaries, c.transfer);
    // A profile must exist exactly when the case gives a positive red x.
    ASSERT_EQ(profile.has_value(), c.red_x > 0) << c.primaries << "/" << c.transfer;
    if (!profile)
      continue;
    cmsHPROFILE p = cmsOpenProfileFromMem(profile->data(), static_cast<cmsUInt32Number>(profile->size()));
    ASSERT_NE(p, nullptr);
    // The stored colourant is adapted to D50; convert back to D65 before reading its xy.
    const auto* red = static_cast<const cmsCIEXYZ*>(cmsReadTag(p, cmsSigRedColorantTag));
    ASSERT_NE(red, nullptr);
    cmsCIEXYZ d65Red;
    cmsCIEXYZ d65;
    // The D65 white point is turned from xy into XYZ, to serve as the target of the adaptation.
    cmsxyY2XYZ(&d65, std::array<cmsCIExyY, 1>{{{0.3127, 0.3290, 1}}}.data());
    cmsAdaptToIlluminant(&d65Red, cmsD50_XYZ(), &d65, red);
    cmsCIExyY xy;
    cmsXYZ2xyY(&xy, &d65Red);
    // Expected red x is 0.680 for Display P3 and 0.708 for BT.2020, within 0.002 after the round
    // trip through D50.
    EXPECT_NEAR(xy.x, c.red_x, 0.002) << c.primaries;
    cmsCloseProfile(p);
  }
}

}  // namespace
}  // namespace ornalume
