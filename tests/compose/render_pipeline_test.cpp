// SPDX-License-Identifier: MIT
#include "compose/render_pipeline.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "codec_fixtures.h"
#include "compose/codec/image_writer.h"
#include "platform/collation.h"

namespace ornalume {
namespace {

using testing::Bytes;
using testing::MakePng;
using testing::PngFixture;
using testing::TempDir;
using testing::WriteBytes;

constexpr Bgr kPhotoColour{10, 20, 30};
constexpr Bgr kLogoColour{200, 100, 0};
constexpr Bgr kFrameColour{0, 128, 255};

// An opaque RGBA PNG of one colour (alpha 255 everywhere).
Bytes SolidRgbaPng(int w, int h, Bgr c, uint8_t alpha) {
  PngFixture fixture;
  fixture.width = w;
  fixture.height = h;
  fixture.color_type = 6;
  for (int y = 0; y < h; ++y) {
    Bytes row;
    for (int x = 0; x < w; ++x)
      row.insert(row.end(), {c.r, c.g, c.b, alpha});
    fixture.rows.push_back(row);
  }
  return MakePng(fixture);
}

class RenderPhotoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(dir_.Path() / "Skin");
    std::filesystem::create_directories(dir_.Path() / "Logo");
    library_.skinFolder = (dir_.Path() / "Skin").string() + "/";
    library_.logoFolder = (dir_.Path() / "Logo").string() + "/";
    library_.catalogue = &catalogue_;
    library_.logos = &logos_;
    logos_ = {{"无", ""}, {"Badge", ""}};
    WriteBytes(library_.logoFolder + "badge.png", SolidRgbaPng(100, 50, kLogoColour, 255));
    SetPhoto(800, 600);
  }

  void SetPhoto(int w, int h) {
    ASSERT_TRUE(work_.Bitmap_Image.Resize(w, h));
    work_.Bitmap_Image.FillAll(kPhotoColour);
  }

  // One frame definition with PicDrawPt (30, 20), loaded into the catalogue as the program does.
  void LoadFrame(const std::string& file, const std::string& type = "", const std::string& extra = "60 40") {
    const std::string ini =
        "[Info]\ntype=" + type + "\n[Skin]\nfile=" + file +
        "\nupleft=30 20\nupmid=10 20\nupright=30 20\nctleft=30 10\nctright=30 10\n"
        "btleft=30 20\nbtmid=10 20\nbtright=30 20\n[Make]\npic_drawpt=30 20\nextraspace=" +
        extra + "\n";
    WriteBytes(library_.skinFolder + "Plain.INI", Bytes(ini.begin(), ini.end()));
    ASSERT_EQ(LoadFrameCatalogue(catalogue_, library_.skinFolder, collation_), CatalogueLoadOutcome::Done);
    ASSERT_EQ(catalogue_.Count(), 1u);
  }

  int Render(FrameRef frame, LogoRef logo, LogoPosition pos, bool onPhoto) {
    return RenderPhoto(work_, context_, library_, frame, logo, pos, onPhoto);
  }
  const RasterImage& Canvas() const { return context_.CompositionCanvas; }

  TempDir dir_;
  Collation collation_;
  FrameCatalogue catalogue_;
  std::vector<LogoEntry> logos_;
  LibraryView library_;
  WorkImages work_;
  RenderContext context_;
};

TEST_F(RenderPhotoTest, UnassignedFrameShowsTheBarePhotoWithoutLogo) {
  EXPECT_EQ(Render(kFrameUnassigned, 1, 7, true), kRenderComposed);
  EXPECT_EQ(Canvas().Width(), 800);
  EXPECT_EQ(Canvas().Pixel(700, 550), kPhotoColour);
}

TEST_F(RenderPhotoTest, NoFramePlacesTheLogoOnThePhoto) {
  EXPECT_EQ(Render(kFrameNone, 1, 7, true), kRenderComposed);
  EXPECT_EQ(Canvas().Pixel(690, 540), kLogoColour);
  EXPECT_EQ(Canvas().Pixel(789, 589), kLogoColour);
  EXPECT_EQ(Canvas().Pixel(689, 540), kPhotoColour);
  EXPECT_EQ(Canvas().Pixel(790, 589), kPhotoColour);
}

TEST_F(RenderPhotoTest, LogoNeedsATenPixelMarginOnThePhoto) {
  SetPhoto(109, 600);
  EXPECT_EQ(Render(kFrameNone, 1, 7, true), kRenderLogoFailed);
  SetPhoto(110, 60);
  EXPECT_EQ(Render(kFrameNone, 1, 7, true), kRenderComposed);
  std::filesystem::remove(library_.logoFolder + "badge.png");
  EXPECT_EQ(Render(kFrameNone, 1, 7, true), kRenderLogoFailed);
}

TEST_F(RenderPhotoTest, BorderedFramePlacesLogoOnPhotoOrCanvas) {
  WriteBytes(library_.skinFolder + "Plain.png", SolidRgbaPng(100, 100, kFrameColour, 255));
  LoadFrame("PLAIN.PNG");  // found regardless of case
  ASSERT_EQ(Render(1, 1, 7, true), kRenderComposed);
  EXPECT_EQ(Canvas().Width(), 860);
  EXPECT_EQ(Canvas().Height(), 640);
  EXPECT_EQ(Canvas().Pixel(0, 0), kFrameColour);
  EXPECT_EQ(Canvas().Pixel(30, 20), kPhotoColour);
  EXPECT_EQ(Canvas().Pixel(720, 560), kLogoColour);
  EXPECT_EQ(Canvas().Pixel(719, 560), kPhotoColour);

  ASSERT_EQ(Render(1, 1, 7, false), kRenderComposed);
  EXPECT_EQ(Canvas().Pixel(750, 580), kLogoColour);
  EXPECT_EQ(Canvas().Pixel(749, 580), kPhotoColour);
}

TEST_F(RenderPhotoTest, MissingFramePictureGivesAWhiteFramedCanvas) {
  LoadFrame("gone.png");
  EXPECT_EQ(Render(1, 1, 7, true), kRenderFrameFailed);
  EXPECT_EQ(Canvas().Width(), 860);
  EXPECT_EQ(Canvas().Height(), 640);
  EXPECT_EQ(Canvas().Pixel(430, 320), kWhite);
}

TEST_F(RenderPhotoTest, OverlayFrameWithoutAlphaLeavesTheCanvasWhite) {
  RasterImage picture;
  ASSERT_TRUE(picture.Resize(100, 100));
  picture.FillAll(kFrameColour);
  ASSERT_TRUE(WriteBmp(library_.skinFolder + "over.bmp", picture).ok());
  LoadFrame("over.bmp", "transparent_fit");
  EXPECT_EQ(Render(1, 0, 7, true), kRenderComposed);
  EXPECT_EQ(Canvas().Pixel(400, 300), kWhite);
  EXPECT_EQ(Canvas().Pixel(0, 0), kWhite);
}

TEST_F(RenderPhotoTest, ExtraSpaceThatEmptiesTheCanvasFailsLikeAMissingFrame) {
  WriteBytes(library_.skinFolder + "Plain.png", SolidRgbaPng(100, 100, kFrameColour, 255));
  LoadFrame("Plain.png", "", "-800 0");
  EXPECT_EQ(Render(1, 0, 7, true), kRenderFrameFailed);
}

}  // namespace
}  // namespace ornalume
