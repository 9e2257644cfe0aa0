// SPDX-License-Identifier: MIT
// A photo in Adobe RGB through the run: composed in sRGB (or, keeping its own space, with the
// frame, the logo and every colour given as a number taken into it), on every road a photo
// takes, with the output tagged to match.
#include <gtest/gtest.h>
#include <lcms2.h>

#include <filesystem>

#include "compose/codec/image_reader.h"
#include "compose/codec/image_writer.h"
#include "compose/codec/jpeg_codec.h"
#include "compose/codec/output_metadata.h"
#include "compose/codec_fixtures.h"
#include "compose/colour_fixtures.h"
#include "export/photo_pipeline.h"
#include "export/true_preview.h"
#include "library/frame_catalogue.h"
#include "platform/collation.h"

namespace ornalume {
namespace {

using namespace ornalume::testing;
namespace fs = std::filesystem;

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
    // Frame 2: a canvas in saturated colours, with a caption band of large bold letters whose
    // strokes have pixels of the pure colour.
    const std::string canvas =
        "[Info]\ntype=canvas\n[Canvas]\nmargins=10\nbackground=#2050E0\n[Caption]\nheight=60\n"
        "[Left]\nfont=DejaVu Sans\nline1=MMM\nsize1=45\nbold1=1\ncolour1=#E02020\n";
    WriteBytes(skin + "Canvas.INI", Bytes(canvas.begin(), canvas.end()));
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
  Output Run(const std::string& photo, bool keepWideGamut, bool streamed, FrameRef frame = 1,
             const PhotoLook& look = {}) {
    ExportOptions options;
    options.OutputExt = ".JPG";
    options.KeepSize = false;
    options.KeepWideGamut = keepWideGamut;
    PhotoPipeline pipeline(library_, options, 1);
    pipeline.SetLook(look);
    // The logo on the border, so every pixel outside the photo is the library's.
    const LogoRef logo = 1;
    const LogoPosition position = 0;
    Output out;
    if (streamed) {
      const bool planned = pipeline.PlanStreamedLoad(dir_.File(photo), 0, frame, logo, position, false);
      EXPECT_EQ(planned, !keepWideGamut) << photo;
      if (planned) {
        EXPECT_EQ(pipeline.StreamedLoad(), PhotoPipeline::StreamOutcome::kDone);
        EXPECT_EQ(pipeline.Compose(), kRenderComposed);
        out.canvas = pipeline.Canvas();
        EXPECT_TRUE(pipeline.Encode().ok());
        out.jpeg.assign(pipeline.Encoded().begin(), pipeline.Encoded().end());
        return out;
      }
    }
    EXPECT_TRUE(pipeline.Load(dir_.File(photo)).ok());
    EXPECT_TRUE(pipeline.Turn(0));
    pipeline.PlanComposition(frame, logo, position, false);
    EXPECT_TRUE(pipeline.Shrink());
    EXPECT_EQ(pipeline.Compose(), kRenderComposed);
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

// The colours the canvas frame and the text watermark are given as sRGB numbers.
constexpr FrameRef kCanvasFrame = 2;
constexpr Bgr kBackground{0xE0, 0x50, 0x20};
constexpr Bgr kCaption{0x20, 0x20, 0xE0};
constexpr Bgr kText{0x40, 0xC0, 0x20};

PhotoLook SaturatedText() {
  PhotoLook look;
  look.Text.Template = "WWW";
  look.Text.Position = kTopLeft;
  look.Text.SizePercent = 40;
  look.Text.Colour = kText;
  look.Text.Opacity = 100;
  look.Text.Bold = true;
  look.Text.Shadow = false;
  look.Text.Font = "DejaVu Sans";
  return look;
}

bool Near(Bgr a, Bgr b) {
  return std::abs(a.b - b.b) <= 1 && std::abs(a.g - b.g) <= 1 && std::abs(a.r - b.r) <= 1;
}

int CountNear(const RasterImage& image, Bgr colour) {
  int count = 0;
  for (int y = 0; y < image.Height(); ++y)
    for (int x = 0; x < image.Width(); ++x)
      count += Near(image.Pixel(x, y), colour) ? 1 : 0;
  return count;
}

TEST_F(ColourOutput, ColoursGivenAsNumbersLandInTheKeptSpace) {
  const auto intoAdobe = [this](Bgr colour) {
    RasterImage one;
    EXPECT_TRUE(one.Resize(1, 1));
    one.SetPixel(0, 0, colour);
    return Lcms2(one, adobe_, false).Pixel(0, 0);
  };
  const PhotoLook look = SaturatedText();
  struct Case {
    const char* photo;
    bool keepWideGamut;
    bool converted;  // the numbers are expected in Adobe RGB
  };
  const Case cases[] = {
      {"adobe.jpg", true, true},
      {"adobe.jpg", false, false},
      {"srgb.jpg", true, false},
      {"srgb.jpg", false, false},
  };
  for (const Case& c : cases) {
    for (bool streamed : {false, true}) {
      SCOPED_TRACE(std::string(c.photo) + (c.keepWideGamut ? " kept" : " converted") +
                   (streamed ? " streamed" : " usual road"));
      const RasterImage canvas = Run(c.photo, c.keepWideGamut, streamed, kCanvasFrame, look).canvas;
      for (const Bgr colour : {kBackground, kCaption, kText}) {
        const Bgr expected = c.converted ? intoAdobe(colour) : colour;
        const Bgr other = c.converted ? colour : intoAdobe(colour);
        ASSERT_FALSE(Near(expected, other));
        EXPECT_GT(CountNear(canvas, expected), 10)
            << int{expected.b} << "," << int{expected.g} << "," << int{expected.r};
        EXPECT_EQ(CountNear(canvas, other), 0);
      }
      EXPECT_TRUE(Near(canvas.Pixel(0, 0), c.converted ? intoAdobe(kBackground) : kBackground));
    }
  }
  // The true preview takes the kept composition back to sRGB for the screen: the numbers come
  // out about as given (two 8-bit conversions), where unconverted ones would be far off.
  TruePreviewRequest r;
  r.photoPath = dir_.File("adobe.jpg");
  r.entry = {true, 0, kCanvasFrame, 0, 7, true};
  r.settings.Look = look;
  r.settings.Options.KeepSize = false;
  r.settings.Options.KeepWideGamut = true;
  r.library.Folder = dir_.File("lib/");
  r.library.Catalogue = catalogue_;
  r.library.Logos = logos_;
  r.viewWidth = r.viewHeight = 1000;
  const RasterImage shown = RenderTruePreview(r, 1).picture;
  const Bgr corner = shown.Pixel(0, 0);
  EXPECT_LE(std::max({std::abs(corner.b - kBackground.b), std::abs(corner.g - kBackground.g),
                      std::abs(corner.r - kBackground.r)}),
            3);
}

}  // namespace
}  // namespace ornalume
