// SPDX-License-Identifier: MIT
// A photo in Adobe RGB through the run: composed in sRGB (or, keeping its own space, with the
// frame and logo taken into it), on every road a photo takes, with the output tagged to match.
#include <gtest/gtest.h>
#include <lcms2.h>

#include <filesystem>

#include "compose/codec/image_reader.h"
#include "compose/codec/image_writer.h"
#include "compose/codec/jpeg_codec.h"
#include "compose/codec/output_metadata.h"
#include "compose/codec_fixtures.h"
#include "export/photo_pipeline.h"
#include "export/true_preview.h"
#include "library/frame_catalogue.h"
#include "platform/collation.h"

namespace ornalume {
namespace {

using namespace ornalume::testing;
namespace fs = std::filesystem;

Bytes AdobeRgbProfile() {
  const cmsCIExyY d65 = {0.3127, 0.3290, 1};
  const cmsCIExyYTRIPLE primaries = {{0.64, 0.33, 1}, {0.21, 0.71, 1}, {0.15, 0.06, 1}};
  cmsToneCurve* gamma = cmsBuildGamma(nullptr, 2.2);
  cmsToneCurve* curves[3] = {gamma, gamma, gamma};
  cmsHPROFILE p = cmsCreateRGBProfile(&d65, &primaries, curves);
  cmsFreeToneCurve(gamma);
  cmsUInt32Number size = 0;
  cmsSaveProfileToMem(p, nullptr, &size);
  Bytes bytes(size);
  cmsSaveProfileToMem(p, bytes.data(), &size);
  cmsCloseProfile(p);
  return bytes;
}

// lcms2's own conversion between the profile and sRGB, either way.
RasterImage Lcms2(const RasterImage& in, const Bytes& profile, bool toSrgb) {
  cmsHPROFILE own = cmsOpenProfileFromMem(profile.data(), static_cast<cmsUInt32Number>(profile.size()));
  cmsHPROFILE srgb = cmsCreate_sRGBProfile();
  cmsHTRANSFORM t = cmsCreateTransform(toSrgb ? own : srgb, TYPE_BGR_8, toSrgb ? srgb : own, TYPE_BGR_8,
                                       INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_BLACKPOINTCOMPENSATION);
  RasterImage out = in;
  for (int y = 0; y < out.Height(); ++y)
    cmsDoTransform(t, in.Row(y), out.Row(y), static_cast<cmsUInt32Number>(out.Width()));
  cmsDeleteTransform(t);
  cmsCloseProfile(srgb);
  cmsCloseProfile(own);
  return out;
}

// Largest difference inside (or outside) a rectangle of two pictures of one size.
int MaxDifferenceWhere(const RasterImage& a, const RasterImage& b, Rect r, bool inside) {
  EXPECT_EQ(a.Width(), b.Width());
  EXPECT_EQ(a.Height(), b.Height());
  int most = 0;
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x) {
      const bool in = x >= r.left && x < r.right && y >= r.top && y < r.bottom;
      if (in != inside)
        continue;
      const Bgr p = a.Pixel(x, y);
      const Bgr q = b.Pixel(x, y);
      most = std::max({most, std::abs(p.b - q.b), std::abs(p.g - q.g), std::abs(p.r - q.r)});
    }
  return most;
}

RasterImage Crop(const RasterImage& from, Rect r) {
  RasterImage out;
  EXPECT_TRUE(out.Resize(r.Width(), r.Height()));
  for (int y = 0; y < r.Height(); ++y)
    for (int x = 0; x < r.Width(); ++x)
      out.SetPixel(x, y, from.Pixel(r.left + x, r.top + y));
  return out;
}

class ColourOutput : public ::testing::Test {
 protected:
  static constexpr int kW = 64;
  static constexpr int kH = 40;
  // The bordered frame puts the photo at (12, 9) and adds 25 x 19 around it.
  static constexpr Rect kPhoto{12, 9, 12 + kW, 9 + kH};

  void SetUp() override {
    const std::string skin = dir_.File("lib/Skin/");
    fs::create_directories(skin);
    fs::create_directories(dir_.File("lib/Logo"));
    WriteBytes(skin + "border.bmp", BmpOf(PatternImage(90, 70)));
    const std::string ini =
        "[Skin]\nfile=border.bmp\nupleft=12 9\nupmid=20 9\nupright=13 9\nctleft=12 15\nctright=13 15\n"
        "btleft=12 10\nbtmid=17 10\nbtright=13 10\n[Make]\npic_drawpt=12 9\nextraspace=25 19\n";
    WriteBytes(skin + "Bordered.INI", Bytes(ini.begin(), ini.end()));
    ASSERT_EQ(LoadFrameCatalogue(catalogue_, skin, collation_), CatalogueLoadOutcome::Done);
    PngFixture logo;
    // Small enough to stay on the border at the top-left corner, ten pixels in.
    logo.width = 2;
    logo.height = 2;
    for (int y = 0; y < logo.height; ++y) {
      Bytes row;
      for (int x = 0; x < logo.width; ++x)
        row.insert(row.end(), {static_cast<uint8_t>(200 + 40 * x), static_cast<uint8_t>(30 + 90 * y), 60});
      logo.rows.push_back(row);
    }
    WriteBytes(dir_.File("lib/Logo/Mark.PNG"), MakePng(logo));
    logos_ = {{"无", ""}, {"Mark", dir_.File("lib/Logo/Mark.PNG")}};
    library_ = {&catalogue_, skin, dir_.File("lib/Logo/"), &logos_};

    // One set of samples, stored once without a profile and once with Adobe RGB's.
    JpegFixture fixture;
    fixture.width = kW;
    fixture.height = kH;
    fixture.samples = RgbSamples(SmoothImage(kW, kH));
    fixture.quality = 95;
    WriteBytes(dir_.File("srgb.jpg"), MakeJpeg(fixture));
    fixture.segments = IccSegments(adobe_);
    WriteBytes(dir_.File("adobe.jpg"), MakeJpeg(fixture));
  }

  static Bytes BmpOf(const RasterImage& image) {
    TempDir tmp;
    EXPECT_TRUE(WriteBmp(tmp.File("x.bmp"), image).ok());
    return ReadBytes(tmp.File("x.bmp"));
  }

  struct Output {
    RasterImage canvas;
    Bytes jpeg;
  };

  // One photo through a pipeline: the streamed road (decoded through the canvas, encoded as its
  // rows come) when asked and possible, else the usual one.
  Output Run(const std::string& photo, bool keepWideGamut, bool streamed) {
    ExportOptions options;
    options.OutputExt = ".JPG";
    options.KeepSize = false;
    options.KeepWideGamut = keepWideGamut;
    PhotoPipeline pipeline(library_, options, 1);
    const FrameRef frame = 1;
    // The logo on the border, so every pixel outside the photo is the library's.
    const LogoRef logo = 1;
    const LogoPosition position = 0;
    Output out;
    if (streamed) {
      const auto plan = pipeline.PlanStreamedLoad(dir_.File(photo), 0, frame);
      EXPECT_EQ(plan.has_value(), !keepWideGamut) << photo;
      if (plan) {
        EXPECT_EQ(pipeline.StreamedLoad(*plan, frame, logo, position, false),
                  PhotoPipeline::StreamOutcome::kDone);
        EXPECT_EQ(pipeline.Compose(frame, logo, position, false), kRenderComposed);
        out.canvas = pipeline.Canvas();
        EXPECT_TRUE(pipeline.Encode().ok());
        out.jpeg.assign(pipeline.Encoded().begin(), pipeline.Encoded().end());
        return out;
      }
    }
    EXPECT_TRUE(pipeline.Load(dir_.File(photo)).ok());
    EXPECT_TRUE(pipeline.Turn(0));
    EXPECT_TRUE(pipeline.Shrink(frame));
    EXPECT_EQ(pipeline.Compose(frame, logo, position, false), kRenderComposed);
    out.canvas = pipeline.Canvas();
    EXPECT_TRUE(pipeline.Encode().ok());
    out.jpeg.assign(pipeline.Encoded().begin(), pipeline.Encoded().end());
    return out;
  }

  // The photo's pixels exactly as its file stores them.
  RasterImage Stored(const std::string& photo) {
    RasterImage stored;
    EXPECT_TRUE(DecodeImage(dir_.File(photo), stored, 1, nullptr, ColourIntent::kAsStored).ok());
    return stored;
  }

  static Bytes ProfileOf(const Bytes& jpeg) {
    RasterImage picture;
    SourceInfo info;
    EXPECT_TRUE(DecodeJpegMemory(jpeg, 1, picture, &info, ColourIntent::kAsStored).ok());
    return info.icc_profile;
  }

  TempDir dir_;
  Collation collation_;
  FrameCatalogue catalogue_;
  std::vector<LogoEntry> logos_;
  LibraryView library_;
  Bytes adobe_ = AdobeRgbProfile();
};

TEST_F(ColourOutput, APhotoInAdobeRgbIsComposedInSrgbOnEveryRoad) {
  const Output plain = Run("srgb.jpg", false, false);
  EXPECT_TRUE(ProfileOf(plain.jpeg).empty());  // no profile in, none out, as always
  const RasterImage expected = Lcms2(Stored("adobe.jpg"), adobe_, true);
  for (bool streamed : {false, true}) {
    SCOPED_TRACE(streamed ? "streamed" : "usual road");
    const Output adobe = Run("adobe.jpg", false, streamed);
    EXPECT_LE(MaxDifference(Crop(adobe.canvas, kPhoto), expected), 2);
    EXPECT_EQ(MaxDifferenceWhere(adobe.canvas, plain.canvas, kPhoto, false), 0);  // frame and logo
    EXPECT_EQ(ProfileOf(adobe.jpeg), SrgbProfile());
  }
  // Both roads write the same bytes.
  EXPECT_EQ(Run("adobe.jpg", false, false).jpeg, Run("adobe.jpg", false, true).jpeg);
}

TEST_F(ColourOutput, KeepingTheWideGamutTakesFrameAndLogoIntoThePhotosSpace) {
  const Output plain = Run("srgb.jpg", false, false);
  const Output kept = Run("adobe.jpg", true, true);
  EXPECT_EQ(MaxDifference(Crop(kept.canvas, kPhoto), Stored("adobe.jpg")), 0);
  EXPECT_LE(MaxDifferenceWhere(kept.canvas, Lcms2(plain.canvas, adobe_, false), kPhoto, false), 2);
  EXPECT_GT(MaxDifferenceWhere(kept.canvas, plain.canvas, kPhoto, false), 10);
  EXPECT_EQ(ProfileOf(kept.jpeg), adobe_);
  // An sRGB photo is the same with the setting on or off.
  EXPECT_EQ(Run("srgb.jpg", true, false).jpeg, plain.jpeg);
}

TEST_F(ColourOutput, TheTruePreviewShowsAKeptWideGamutAsTheScreenShowsTheOutput) {
  auto preview = [this](bool keepWideGamut) {
    TruePreviewRequest r;
    r.photoPath = dir_.File("adobe.jpg");
    r.entry = {true, 0, 1, 0, 7, true};
    r.settings.Options.KeepSize = false;
    r.settings.Options.KeepWideGamut = keepWideGamut;
    r.library.Folder = dir_.File("lib/");
    r.library.Catalogue = catalogue_;
    r.library.Logos = logos_;
    r.viewWidth = r.viewHeight = 1000;  // the composition as it is
    return RenderTruePreview(r, 1).picture;
  };
  const RasterImage converted = preview(false);
  const RasterImage kept = preview(true);
  ASSERT_EQ(kept.Width(), converted.Width());
  // Two 8-bit conversions (frame in, composition out) against one: a few levels, more only
  // near black, where Adobe RGB's pure 2.2 curve has coarse steps.
  EXPECT_LE(MaxDifference(kept, converted), 12);
  // Shown as stored, the kept composition would be far off.
  EXPECT_GT(MaxDifference(Run("adobe.jpg", true, false).canvas, converted), 30);
}

}  // namespace
}  // namespace ornalume
