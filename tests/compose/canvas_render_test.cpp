// SPDX-License-Identifier: MIT
// Canvas frames through the render pipeline: placement, the logo on them, a pixel shape, the
// caption band from the photo's own data (and without it), and a photo's transparency.
#include <gtest/gtest.h>

#include <filesystem>

#include "codec_fixtures.h"
#include "compose/canvas_caption.h"
#include "compose/codec/image_reader.h"
#include "compose/photo_loader.h"
#include "compose/render_pipeline.h"
#include "compose/rotate.h"
#include "metadata_fixtures.h"
#include "platform/collation.h"

namespace ornalume {
namespace {

using testing::Bytes;
using testing::MakePng;
using testing::PngFixture;
using testing::TempDir;
using testing::WriteBytes;

constexpr Bgr kPhoto{10, 20, 30};
constexpr Bgr kLogo{200, 100, 0};
constexpr Bgr kBadge{0, 128, 255};
constexpr Bgr kGround{230, 240, 250};  // "#FAF0E6"

Bytes RgbaPng(int w, int h, Bgr c, const std::function<uint8_t(int, int)>& alpha) {
  PngFixture fixture;
  fixture.width = w;
  fixture.height = h;
  fixture.color_type = 6;
  for (int y = 0; y < h; ++y) {
    Bytes row;
    for (int x = 0; x < w; ++x)
      row.insert(row.end(), {c.r, c.g, c.b, alpha(x, y)});
    fixture.rows.push_back(row);
  }
  return MakePng(fixture);
}

class CanvasRenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(dir_.Path() / "Skin");
    std::filesystem::create_directories(dir_.Path() / "Logo" / "Makers");
    library_ = {&catalogue_, dir_.File("Skin/"), dir_.File("Logo/"), &logos_};
    logos_ = {{"无", ""}, {"Mark", ""}};
    WriteBytes(library_.logoFolder + "mark.png", RgbaPng(100, 50, kLogo, [](int, int) { return 255; }));
    // Found by the make "Canon" whatever the letter case of the folder and the file.
    WriteBytes(library_.logoFolder + "Makers/CANON.PNG",
               RgbaPng(40, 20, kBadge, [](int, int) { return 255; }));
    SetPhoto(800, 600);
  }

  void SetPhoto(int w, int h) {
    ASSERT_TRUE(work_.Bitmap_Image.Resize(w, h));
    work_.Bitmap_Image.FillAll(kPhoto);
  }

  void Frame(const std::string& body) {
    const std::string ini = "[Info]\ntype=canvas\n" + body;
    WriteBytes(library_.skinFolder + "Card.INI", Bytes(ini.begin(), ini.end()));
    ASSERT_EQ(LoadFrameCatalogue(catalogue_, library_.skinFolder, collation_), CatalogueLoadOutcome::Done);
    ASSERT_EQ(catalogue_.Count(), 1u);
  }

  int Render(LogoRef logo = 0, bool onPhoto = true) {
    return RenderPhoto(work_, context_, library_, 1, logo, 7, onPhoto);
  }
  const RasterImage& Canvas() const { return context_.CompositionCanvas; }

  // Whether any pixel of the area differs from the colour.
  bool Marked(Rect area, Bgr colour) const {
    for (int y = area.top; y < area.bottom; ++y) {
      for (int x = area.left; x < area.right; ++x) {
        if (Canvas().Pixel(x, y) != colour)
          return true;
      }
    }
    return false;
  }

  TempDir dir_;
  Collation collation_;
  FrameCatalogue catalogue_;
  std::vector<LogoEntry> logos_;
  LibraryView library_;
  WorkImages work_;
  RenderContext context_;
};

TEST_F(CanvasRenderTest, PhotoOnItsPlaceAndTheLogoOnThePhotoOrTheCanvas) {
  // 5 % of 600 is 30: 860 x 660 at least, 860 x 860 square, the photo 100 down.
  Frame("[Canvas]\nmargins=5\nshape=1:1\nbackground=#FAF0E6\n");
  ASSERT_EQ(Render(1, true), kRenderComposed);
  EXPECT_EQ(Canvas().Width(), 860);
  EXPECT_EQ(Canvas().Height(), 860);
  EXPECT_EQ(Canvas().Pixel(29, 129), kGround);
  EXPECT_EQ(Canvas().Pixel(30, 130), kPhoto);
  EXPECT_EQ(Canvas().Pixel(829, 729), kPhoto);
  EXPECT_EQ(Canvas().Pixel(830, 730), kGround);
  // Bottom right, 10 pixels in from the photo's corner (30 + 800 - 110, 130 + 600 - 60).
  EXPECT_EQ(Canvas().Pixel(720, 670), kLogo);
  EXPECT_EQ(Canvas().Pixel(719, 670), kPhoto);
  ASSERT_EQ(Render(1, false), kRenderComposed);
  EXPECT_EQ(Canvas().Pixel(750, 800), kLogo);
  EXPECT_EQ(Canvas().Pixel(749, 800), kGround);
}

TEST_F(CanvasRenderTest, APixelShapeHoldsALargePhotoSmaller) {
  Frame("[Canvas]\nshape=400x400\nbackground=#FAF0E6\n");
  ASSERT_EQ(Render(), kRenderComposed);
  EXPECT_EQ(Canvas().Width(), 400);
  EXPECT_EQ(Canvas().Height(), 400);
  EXPECT_EQ(Canvas().Pixel(200, 49), kGround);
  EXPECT_EQ(Canvas().Pixel(200, 50), kPhoto);
  EXPECT_EQ(Canvas().Pixel(200, 349), kPhoto);
  EXPECT_EQ(Canvas().Pixel(200, 350), kGround);
  // The photo itself is left as it was for the next render.
  EXPECT_EQ(work_.Bitmap_Image.Width(), 800);
}

TEST_F(CanvasRenderTest, CaptionFromThePhotosDataAndWithoutIt) {
  // A band 20 % (120 pixels) below the photo; the badge 10 % high in its middle.
  Frame(
      "[Canvas]\nbackground=#FFFFFF\n[Caption]\nheight=20\nbadge=centre\nbadge_height=10\n"
      "[Left]\nfont=DejaVu Sans\nline1={Model}\nsize1=6\ncolour1=#000000\n"
      "[Right]\nfont=DejaVu Sans\nline1={FNumber} ISO{ISO}\nsize1=6\ncolour1=#000000\nline2={Artist}\n");
  const Rect left{0, 600, 300, 720};
  const Rect right{500, 600, 800, 720};
  const Rect badge{340, 630, 460, 690};  // 120 x 60 in the middle of the band
  const std::string withData = dir_.File("with.jpg");
  WriteBytes(withData, testing::JpegWithExif(work_.Bitmap_Image, testing::CameraExif()));
  ASSERT_TRUE(LoadPhotoFull(withData, work_.Bitmap_Image, nullptr).ok());
  context_.Origin = {withData, 0};
  ASSERT_EQ(Render(), kRenderComposed);
  EXPECT_EQ(Canvas().Width(), 800);
  EXPECT_EQ(Canvas().Height(), 720);
  EXPECT_TRUE(Marked(left, kWhite));
  EXPECT_TRUE(Marked(right, kWhite));
  EXPECT_EQ(Canvas().Pixel(400, 660), kBadge);
  EXPECT_EQ(Canvas().Pixel(335, 660), kWhite);  // the badge is 120 wide from 340

  // A photo without any: the groups and the badge are left out, the band stays plain.
  const std::string plain = dir_.File("plain.jpg");
  testing::JpegFixture fixture;
  fixture.width = 800;
  fixture.height = 600;
  fixture.samples = testing::RgbSamples(work_.Bitmap_Image);
  WriteBytes(plain, testing::MakeJpeg(fixture));
  ASSERT_TRUE(LoadPhotoFull(plain, work_.Bitmap_Image, nullptr).ok());
  context_.Origin = {plain, 0};
  ASSERT_EQ(Render(), kRenderComposed);
  EXPECT_EQ(Canvas().Height(), 720);
  EXPECT_FALSE(Marked({0, 600, 800, 720}, kWhite));
  EXPECT_FALSE(Marked(badge, kWhite));
  // Nor does a photo that is not there.
  context_.Origin = {dir_.File("gone.jpg"), 0};
  ASSERT_EQ(Render(), kRenderComposed);
  EXPECT_FALSE(Marked({0, 600, 800, 720}, kWhite));
}

TEST_F(CanvasRenderTest, FixedFieldsFillTheCaptionAndChooseTheBadge) {
  Frame(
      "[Canvas]\nbackground=#FFFFFF\n[Caption]\nheight=20\nbadge=left\nbadge_height=10\n"
      "[Right]\nfont=DejaVu Sans\nline1={Model} {Width}x{Height}\nsize1=6\ncolour1=#000000\n");
  // A photo without data of its own, and a batch that names the camera.
  context_.Origin = {dir_.File("none.jpg"), 0, 4000, 3000};
  context_.Fields = {{"Make", "canon"}, {"Model", "Pinhole"}};
  ASSERT_EQ(Render(), kRenderComposed);
  EXPECT_EQ(Canvas().Pixel(60, 660), kBadge);  // 120 wide from the band's left edge
  EXPECT_TRUE(Marked({500, 600, 800, 720}, kWhite));
  // Without them only the photo's size is known: no badge, the size alone.
  context_.Fields.clear();
  ASSERT_EQ(Render(), kRenderComposed);
  EXPECT_EQ(Canvas().Pixel(60, 660), kWhite);
  EXPECT_TRUE(Marked({500, 600, 800, 720}, kWhite));
}

TEST_F(CanvasRenderTest, TheTextWatermarkGoesOnThePhotosPlace) {
  Frame("[Canvas]\nmargins=5\nshape=1:1\nbackground=#FAF0E6\n");
  context_.Text.Template = "{FileName}";
  context_.Text.Position = kTopLeft;
  context_.Text.SizePercent = 5;
  context_.Text.Colour = {255, 255, 255};
  context_.Text.Opacity = 100;
  context_.Text.Shadow = false;
  context_.TextContent = "MARK";
  ASSERT_EQ(Render(0, true), kRenderComposed);
  // 10 pixels in from the photo's corner (30, 130), not from the canvas's.
  EXPECT_FALSE(Marked({0, 0, 860, 130}, kGround));
  EXPECT_TRUE(Marked({40, 140, 200, 200}, kPhoto));
}

TEST_F(CanvasRenderTest, MakerBadgesAreFoundAsPlainFilesOnly) {
  const std::string makers = library_.logoFolder + "Makers/";
  WriteBytes(makers + "nikon.png", {});
  WriteBytes(library_.logoFolder + "secret.png", {});
  const struct {
    const char* make;
    const char* found;
  } cases[] = {{"Canon", "CANON.PNG"}, {" canon ", "CANON.PNG"}, {"NIKON CORPORATION", "nikon.png"},
               {"Nikon", "nikon.png"}, {"Sony", nullptr},        {"", nullptr},
               {"../secret", nullptr}, {"..", nullptr},          {"Makers/../secret", nullptr},
               {".hidden", nullptr},   {"a\\b", nullptr}};
  for (const auto& c : cases) {
    const std::optional<std::string> found = FindMakerBadge(makers, c.make);
    if (c.found == nullptr) {
      EXPECT_FALSE(found) << c.make;
    } else {
      ASSERT_TRUE(found) << c.make;
      EXPECT_EQ(std::filesystem::path(*found).filename(), c.found) << c.make;
    }
  }
}

TEST_F(CanvasRenderTest, ATransparentPhotoShowsTheBackgroundTurnedWithIt) {
  // A shadow would show through the clear parts: a transparent photo casts none.
  Frame("[Canvas]\nmargins=0\nbackground=#FAF0E6\nshadow=10\nshadow_opacity=90\n");
  // The top-left quarter is clear, a strip below it half clear.
  const std::string path = dir_.File("clear.png");
  WriteBytes(path, RgbaPng(80, 60, kPhoto, [](int x, int y) -> uint8_t {
               if (x < 40 && y < 30)
                 return 0;
               return y < 32 ? 128 : 255;
             }));
  ASSERT_TRUE(LoadPhotoFull(path, work_.Bitmap_Image, nullptr).ok());
  context_.Origin = {path, 0};
  ASSERT_EQ(Render(), kRenderComposed);
  EXPECT_EQ(Canvas().Pixel(5, 5), kGround);
  EXPECT_EQ(Canvas().Pixel(45, 5), (Bgr{120, 130, 140}));  // (128 s + 127 d + 255) >> 8
  EXPECT_EQ(Canvas().Pixel(45, 40), kPhoto);
  // A quarter turn clockwise takes the clear corner to the top right.
  ASSERT_TRUE(RotateQuarterTurns(work_.Bitmap_Image, 1));
  context_.Origin.rotation = 1;
  ASSERT_EQ(Render(), kRenderComposed);
  EXPECT_EQ(Canvas().Width(), 60);
  EXPECT_EQ(Canvas().Pixel(55, 5), kGround);
  EXPECT_EQ(Canvas().Pixel(5, 5), kPhoto);
  // Other frame kinds keep drawing the photo as it is.
  context_.Origin = {path, 0};
  ASSERT_TRUE(RotateQuarterTurns(work_.Bitmap_Image, 3));
  ASSERT_EQ(RenderPhoto(work_, context_, library_, kFrameNone, 0, 7, true), kRenderComposed);
  EXPECT_EQ(Canvas().Pixel(5, 5), kPhoto);
}

}  // namespace
}  // namespace ornalume

namespace ornalume {
namespace {

TEST(BandTask, AFailedBandIsToldAndTheNextStartsAfresh) {
  BandTask band;
  int drawn = 0;
  band.Start([] { throw std::bad_alloc(); }, 10, 20);
  band.WaitFor(0, 10);  // rows above the band do not wait for it
  band.WaitFor(15, 30);
  EXPECT_TRUE(band.Failed());
  band.Start([&drawn] { ++drawn; }, 10, 20);
  EXPECT_FALSE(band.Failed());
  band.Settle();
  EXPECT_EQ(drawn, 1);
  EXPECT_FALSE(band.Failed());
}

}  // namespace
}  // namespace ornalume
