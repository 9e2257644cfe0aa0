// SPDX-License-Identifier: MIT
#include "compose/render_pipeline.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "codec_fixtures.h"
#include "compose/codec/image_writer.h"
#include "compose/placement.h"
#include "platform/collation.h"

namespace ornalume {
namespace {

using testing::Bytes;
using testing::MakePng;
using testing::PngFixture;
using testing::TempDir;
using testing::WriteBytes;

// The photo, logo and frame colours differ from each other and from white, so each pixel check
// shows which layer ended up on top at that point.
constexpr Bgr kPhotoColour{10, 20, 30};
constexpr Bgr kLogoColour{200, 100, 0};
constexpr Bgr kFrameColour{0, 128, 255};

// An opaque RGBA PNG of one colour (alpha 255 everywhere).
Bytes SolidRgbaPng(int w, int h, Bgr c, uint8_t alpha) {
  PngFixture fixture;
  fixture.width = w;
  fixture.height = h;
  // PNG colour type 6 is truecolour with alpha, so each row holds four bytes per pixel in R, G, B,
  // A order, as the loop below builds them.
  fixture.color_type = 6;
  for (int y = 0; y < h; ++y) {
    Bytes row;
    for (int x = 0; x < w; ++x)
      row.insert(row.end(), {c.r, c.g, c.b, alpha});
    fixture.rows.push_back(row);
  }
  return MakePng(fixture);
}

// Each test gets a fresh temporary library with Skin and Logo folders, a two-entry logo list whose
// entry 1 is a 100 x 50 badge, and an 800 x 600 photo of one colour.
class RenderPhotoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(dir_.Path() / "Skin");
    std::filesystem::create_directories(dir_.Path() / "Logo");
    // The trailing slash matters because file paths are later built by plain string concatenation,
    // as in logoFolder + "badge.png".
    library_.skinFolder = (dir_.Path() / "Skin").string() + "/";
    library_.logoFolder = (dir_.Path() / "Logo").string() + "/";
    library_.catalogue = &catalogue_;
    library_.logos = &logos_;
    logos_ = {{"无", ""}, {"Badge", ""}};
    // The badge is 100 x 50, and the logo placements checked below are worked out from this size.
    WriteBytes(library_.logoFolder + "badge.png", SolidRgbaPng(100, 50, kLogoColour, 255));
    SetPhoto(800, 600);
  }

  void SetPhoto(int w, int h) {
    // An ASSERT inside a void helper only returns from the helper, so a failed resize does not
    // stop the calling test by itself.
    ASSERT_TRUE(work_.Bitmap_Image.Resize(w, h));
    work_.Bitmap_Image.FillAll(kPhotoColour);
  }

  // One frame definition with PicDrawPt (30, 20), loaded into the catalogue as the program does.
  void LoadFrame(const std::string& file, const std::string& type = "", const std::string& extra = "60 40") {
    // Borders are 30 wide and 20 tall, the photo is drawn at (30, 20), and the default extra space
    // makes the canvas 800 + 60 = 860 by 600 + 40 = 640 for the default photo.
    const std::string ini =
        "[Info]\ntype=" + type + "\n[Skin]\nfile=" + file +
        "\nupleft=30 20\nupmid=10 20\nupright=30 20\nctleft=30 10\nctright=30 10\n"
        "btleft=30 20\nbtmid=10 20\nbtright=30 20\n[Make]\npic_drawpt=30 20\nextraspace=" +
        extra + "\n";
    WriteBytes(library_.skinFolder + "Plain.INI", Bytes(ini.begin(), ini.end()));
    // Every call rewrites the same Plain.INI and reloads the folder, so the catalogue holds
    // exactly one frame, which the tests render as frame 1.
    ASSERT_EQ(LoadFrameCatalogue(catalogue_, library_.skinFolder, collation_), CatalogueLoadOutcome::Done);
    ASSERT_EQ(catalogue_.Count(), 1u);
  }

  // The composition goes into context_.CompositionCanvas, which Canvas() reads, so each call
  // replaces what the previous call drew.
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
  // Point (700, 550) lies inside the bottom-right logo area of an 800 x 600 photo, so seeing photo
  // colour there shows that no logo was drawn.
  EXPECT_EQ(Canvas().Pixel(700, 550), kPhotoColour);
}

TEST_F(RenderPhotoTest, NoFramePlacesTheLogoOnThePhoto) {
  // Position 7 is bottom-right with a 10-pixel margin: x = 800 - 10 - 100 = 690 and y = 600 - 10 -
  // 50 = 540, so the badge covers 690..789 by 540..589, and the four checks test both of its
  // edges.
  EXPECT_EQ(Render(kFrameNone, 1, 7, true), kRenderComposed);
  EXPECT_EQ(Canvas().Pixel(690, 540), kLogoColour);
  EXPECT_EQ(Canvas().Pixel(789, 589), kLogoColour);
  EXPECT_EQ(Canvas().Pixel(689, 540), kPhotoColour);
  EXPECT_EQ(Canvas().Pixel(790, 589), kPhotoColour);
}

TEST_F(RenderPhotoTest, LogoNeedsATenPixelMarginOnThePhoto) {
  // The room needed is the logo size plus one 10-pixel margin, 110 x 60 for the badge, so a width
  // of 109 fails and 110 x 60 just fits. A missing logo file also fails.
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
  // On the photo, the logo's offset is the photo origin plus the unframed spot: 30 + 690 = 720 and
  // 20 + 540 = 560.
  ASSERT_EQ(Render(1, 1, 7, true), kRenderComposed);
  EXPECT_EQ(Canvas().Width(), 860);
  EXPECT_EQ(Canvas().Height(), 640);
  EXPECT_EQ(Canvas().Pixel(0, 0), kFrameColour);
  EXPECT_EQ(Canvas().Pixel(30, 20), kPhotoColour);
  EXPECT_EQ(Canvas().Pixel(720, 560), kLogoColour);
  EXPECT_EQ(Canvas().Pixel(719, 560), kPhotoColour);

  // On the canvas, the logo goes into the 860 x 640 corner instead: 860 - 10 - 100 = 750 and 640 -
  // 10 - 50 = 580.
  ASSERT_EQ(Render(1, 1, 7, false), kRenderComposed);
  EXPECT_EQ(Canvas().Pixel(750, 580), kLogoColour);
  EXPECT_EQ(Canvas().Pixel(749, 580), kPhotoColour);
}

TEST_F(RenderPhotoTest, MissingFramePictureGivesAWhiteFramedCanvas) {
  LoadFrame("gone.png");
  // The canvas still gets its framed size but stays white, and the result reports the frame
  // failure.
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
  // A BMP carries no alpha, and with this frame type the whole canvas stays white, both under the
  // photo's area and at the border.
  LoadFrame("over.bmp", "transparent_fit");
  EXPECT_EQ(Render(1, 0, 7, true), kRenderComposed);
  EXPECT_EQ(Canvas().Pixel(400, 300), kWhite);
  EXPECT_EQ(Canvas().Pixel(0, 0), kWhite);
}

TEST_F(RenderPhotoTest, ExtraSpaceThatEmptiesTheCanvasFailsLikeAMissingFrame) {
  WriteBytes(library_.skinFolder + "Plain.png", SolidRgbaPng(100, 100, kFrameColour, 255));
  // An extra width of -800 takes the 860-pixel canvas width down to 800 - 800 = 0, and that gives
  // the same result as a missing frame picture.
  LoadFrame("Plain.png", "", "-800 0");
  EXPECT_EQ(Render(1, 0, 7, true), kRenderFrameFailed);
}

// A logo drawn at a share of the photo's width: 100 x 50 at 10 % of an 800-pixel photo is 80 x 40,
// and every position places that size, 10 pixels in.
TEST_F(RenderPhotoTest, ScaledLogoIsPlacedByItsScaledSize) {
  context_.LogoScale = 10;
  // The order runs top row left to right, middle left and right, then bottom row. With an 80 x 40
  // logo: centre x = (800 - 80) / 2 = 360, middle y = (600 - 40) / 2 = 280, right = 800 - 10 - 80
  // = 710, bottom = 600 - 10 - 40 = 550.
  const Point corners[] = {{10, 10},   {360, 10}, {710, 10},  {10, 280},
                           {710, 280}, {10, 550}, {360, 550}, {710, 550}};
  for (int pos = 0; pos < 8; ++pos) {
    ASSERT_EQ(Render(kFrameNone, 1, pos, true), kRenderComposed) << pos;
    const auto [l, t] = corners[pos];
    EXPECT_EQ(Canvas().Pixel(l, t), kLogoColour) << pos;
    EXPECT_EQ(Canvas().Pixel(l + 79, t + 39), kLogoColour) << pos;
    EXPECT_EQ(Canvas().Pixel(l - 1, t), kPhotoColour) << pos;
    EXPECT_EQ(Canvas().Pixel(l + 80, t + 39), kPhotoColour) << pos;
    EXPECT_EQ(Canvas().Pixel(l, t + 40), kPhotoColour) << pos;
  }

  // With a frame the share is still of the photo's width; the area is the photo or the canvas.
  WriteBytes(library_.skinFolder + "Plain.png", SolidRgbaPng(100, 100, kFrameColour, 255));
  LoadFrame("Plain.png");
  ASSERT_EQ(Render(1, 1, 7, true), kRenderComposed);
  EXPECT_EQ(Canvas().Pixel(740, 570), kLogoColour);
  EXPECT_EQ(Canvas().Pixel(739, 570), kPhotoColour);
  ASSERT_EQ(Render(1, 1, 7, false), kRenderComposed);
  EXPECT_EQ(Canvas().Pixel(770, 590), kLogoColour);
  EXPECT_EQ(Canvas().Pixel(769, 590), kPhotoColour);
}

TEST_F(RenderPhotoTest, ScaledLogoMustLeaveTheMarginByItsScaledSize) {
  // The thin logo is 100 x 10, a 10:1 shape, so a width of w pixels gives a height of w / 10.
  WriteBytes(library_.logoFolder + "thin.png", SolidRgbaPng(100, 10, kLogoColour, 255));
  logos_.push_back({"Thin", ""});
  struct Case {
    int photoWidth, photoHeight, percent, expected;
  };
  // 95 % of 200 is 190 x 19: exactly the room of a 200 x 29 photo; one pixel less either way fails.
  const Case cases[] = {{200, 29, 95, kRenderComposed},
                        {200, 28, 95, kRenderLogoFailed},
                        {200, 29, 96, kRenderLogoFailed},
                        // at its own size the same logo would not fit these photos at all
                        {60, 20, 50, kRenderComposed},
                        {60, 20, 0, kRenderLogoFailed}};
  for (const Case& c : cases) {
    // The same fixture is reused for every case: SetPhoto replaces the photo, and LogoScale is set
    // again before each render.
    SetPhoto(c.photoWidth, c.photoHeight);
    context_.LogoScale = c.percent;
    EXPECT_EQ(Render(kFrameNone, 2, kTopLeft, true), c.expected)
        << c.photoWidth << "x" << c.photoHeight << " at " << c.percent << " %";
  }
}

}  // namespace
}  // namespace ornalume
