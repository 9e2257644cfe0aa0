// SPDX-License-Identifier: MIT
#include "compose/photo_loader.h"
#include "compose/photo_thumbnail.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "codec_fixtures.h"
#include "compose/image_compare.h"

namespace ornalume {
namespace {

using namespace ornalume::testing;

void WriteJpeg(const std::string& path, int w, int h) {
  JpegFixture fixture;
  fixture.width = w;
  fixture.height = h;
  fixture.quality = 80;
  fixture.samples = RgbSamples(SmoothImage(w, h));
  WriteBytes(path, MakeJpeg(fixture));
}

class PreviewLoadTest : public ::testing::Test {
 protected:
  PreviewLoadOutcome Load(const std::string& name, int rotation = 0) {
    return LoadPreviewPhoto(state_, work_, {dir_.File(name), 0, 3, rotation});
  }
  TempDir dir_;
  PreviewPhotoState state_;
  WorkImages work_;
};

TEST_F(PreviewLoadTest, LargeJpegIsDecodedAtHalfScaleButReportsItsHeaderSize) {
  WriteJpeg(dir_.File("big.jpg"), 1600, 1200);
  const PreviewLoadOutcome outcome = Load("big.jpg");
  EXPECT_EQ(outcome.code, kPreviewLoaded);
  EXPECT_EQ(state_.PreviewScale, 2u);
  EXPECT_EQ(work_.Bitmap_Image.Width(), 800);
  EXPECT_EQ(work_.Bitmap_Image.Height(), 600);
  EXPECT_EQ(outcome.resolutionText, "1600x1200x16M");
  EXPECT_EQ(outcome.indexText, "1/3");
  EXPECT_EQ(outcome.loadedChangedTo, std::optional<bool>(true));
}

TEST_F(PreviewLoadTest, RotationSwapsTheSizesBeforeTheScaleIsChosen) {
  WriteJpeg(dir_.File("tall.jpg"), 1000, 1300);
  EXPECT_EQ(Load("tall.jpg", 0).code, kPreviewLoaded);
  EXPECT_EQ(state_.PreviewScale, 2u);
  state_.PhotoLoaded = false;
  const PreviewLoadOutcome turned = Load("tall.jpg", 1);
  EXPECT_EQ(turned.code, kPreviewLoaded);
  EXPECT_EQ(state_.PreviewScale, 1u);
  EXPECT_EQ(work_.Bitmap_Image.Width(), 1300);
  EXPECT_EQ(work_.Bitmap_Image.Height(), 1000);
  EXPECT_EQ(turned.resolutionText, "1300x1000x16M");
}

// Left half dark, right half bright, carrying an EXIF Orientation.
void WriteOrientedJpeg(const std::string& path, int w, int h, int orientation) {
  JpegFixture fixture;
  fixture.width = w;
  fixture.height = h;
  fixture.samples = RgbSamples(testing_support::MakeImage(w, h, [w](int x, int) {
    return x < w / 2 ? Bgr{20, 20, 20} : Bgr{230, 230, 230};
  }));
  fixture.segments = {{0xE1, ExifWithOrientation(orientation, false)}};
  WriteBytes(path, MakeJpeg(fixture));
}

TEST_F(PreviewLoadTest, AutoOrientShowsThePhotoUprightBeforeItsRotation) {
  WriteOrientedJpeg(dir_.File("phone.jpg"), 1300, 1000, 6);
  PreviewRequest request{dir_.File("phone.jpg"), 0, 1, 0, false};
  // As stored: 1300 x 1000 needs no reduction (m = 1.67).
  PreviewLoadOutcome outcome = LoadPreviewPhoto(state_, work_, request);
  EXPECT_EQ(outcome.resolutionText, "1300x1000x16M");
  EXPECT_EQ(state_.PreviewScale, 1u);
  EXPECT_LT(work_.Bitmap_Image.Pixel(10, 500).g, 60);

  // Upright it is 1000 x 1300 (m = 2.17, half size), the dark left side now on top; the same
  // file is read again because the setting changed.
  request.autoOrient = true;
  outcome = LoadPreviewPhoto(state_, work_, request);
  EXPECT_EQ(outcome.code, kPreviewLoaded);
  EXPECT_EQ(outcome.resolutionText, "1000x1300x16M");
  EXPECT_EQ(state_.PreviewScale, 2u);
  ASSERT_EQ(work_.Bitmap_Image.Width(), 500);
  EXPECT_LT(work_.Bitmap_Image.Pixel(250, 10).g, 60);
  EXPECT_GT(work_.Bitmap_Image.Pixel(250, 640).g, 200);
  EXPECT_EQ(LoadPreviewPhoto(state_, work_, request).code, kPreviewAlreadyLoaded);

  // The photo's own rotation comes on top: a further quarter turn clockwise puts the dark side right.
  state_.PhotoLoaded = false;
  request.rotation = 1;
  outcome = LoadPreviewPhoto(state_, work_, request);
  EXPECT_EQ(outcome.resolutionText, "1300x1000x16M");
  EXPECT_EQ(state_.PreviewScale, 1u);
  EXPECT_GT(work_.Bitmap_Image.Pixel(10, 500).g, 200);
  EXPECT_LT(work_.Bitmap_Image.Pixel(1290, 500).g, 60);

  // The full-resolution load turns it the same way and says so.
  RasterImage full;
  int applied = 0;
  ASSERT_TRUE(LoadPhotoFull(dir_.File("phone.jpg"), full, nullptr, true, &applied).ok());
  EXPECT_EQ(applied, 6);
  EXPECT_EQ(full.Width(), 1000);
  EXPECT_LT(full.Pixel(500, 10).g, 60);
  ASSERT_TRUE(LoadPhotoFull(dir_.File("phone.jpg"), full, nullptr, false, &applied).ok());
  EXPECT_EQ(applied, 1);
  EXPECT_EQ(full.Width(), 1300);
}

TEST_F(PreviewLoadTest, SameUnchangedFileIsNotReadAgainUntilTouched) {
  WriteJpeg(dir_.File("a.jpg"), 64, 48);
  ASSERT_EQ(Load("a.jpg").code, kPreviewLoaded);
  const PreviewLoadOutcome again = LoadPreviewPhoto(state_, work_, {dir_.File("a.jpg"), 1, 3, 0});
  EXPECT_EQ(again.code, kPreviewAlreadyLoaded);
  EXPECT_EQ(again.indexText, "2/3");
  EXPECT_FALSE(again.loadedChangedTo.has_value());
  const auto path = std::filesystem::path(dir_.File("a.jpg"));
  std::filesystem::last_write_time(path, std::filesystem::last_write_time(path) + std::chrono::seconds(5));
  EXPECT_EQ(Load("a.jpg").code, kPreviewLoaded);
}

TEST_F(PreviewLoadTest, FailuresReportTheirCodeAndBlankTheState) {
  WriteJpeg(dir_.File("ok.jpg"), 32, 32);
  ASSERT_EQ(Load("ok.jpg").code, kPreviewLoaded);

  WriteBytes(dir_.File("text.jpg"), Bytes{'h', 'e', 'l', 'l', 'o'});
  PreviewLoadOutcome outcome = Load("text.jpg");
  EXPECT_EQ(outcome.code, kPreviewUnknownFormat);
  EXPECT_EQ(outcome.resolutionText, kLoadFailedStatus);
  EXPECT_EQ(outcome.loadedChangedTo, std::optional<bool>(false));
  EXPECT_FALSE(state_.PhotoLoaded);

  // A JPEG under another format's name is recognised, then refused by that format's reader.
  WriteJpeg(dir_.File("disguised.bmp"), 32, 32);
  EXPECT_EQ(Load("disguised.bmp").code, kPreviewDecodeFailed);
  EXPECT_EQ(Load("missing.png").code, kPreviewUnknownFormat);
}

TEST_F(PreviewLoadTest, NoRowEmptiesTheResolutionPane) {
  WriteJpeg(dir_.File("ok.jpg"), 32, 32);
  ASSERT_EQ(Load("ok.jpg").code, kPreviewLoaded);
  const PreviewLoadOutcome outcome = LoadPreviewPhoto(state_, work_, {std::nullopt, -1, 3, 0});
  EXPECT_EQ(outcome.code, kPreviewNoRow);
  EXPECT_EQ(outcome.indexText, "0/3");
  EXPECT_EQ(outcome.resolutionText, "");
  EXPECT_EQ(outcome.loadedChangedTo, std::optional<bool>(false));
}

TEST(PhotoThumbnail, FitsTheBoxKeepingProportionsAndNeverEnlarges) {
  struct Case {
    int w, h, boxW, boxH, wantW, wantH;
  } cases[] = {
      {4000, 3000, 48, 36, 48, 36},  // same shape
      {3000, 4000, 48, 36, 27, 36},  // upright photo in a wide box
      {6000, 1000, 48, 36, 48, 8},   // panorama
      {30, 20, 48, 36, 30, 20},      // smaller than the box: as it is
      {10000, 1, 48, 36, 48, 1},     // never below one pixel
      {0, 0, 48, 36, 1, 1},          // nothing to fit
  };
  for (const Case& c : cases) {
    const ThumbnailSize size = FitThumbnailSize(c.w, c.h, c.boxW, c.boxH);
    EXPECT_EQ(size.width, c.wantW) << c.w << "x" << c.h;
    EXPECT_EQ(size.height, c.wantH) << c.w << "x" << c.h;
  }
  // The reduced decode leaves the shorter side at least twice the box's longer side.
  EXPECT_EQ(ThumbnailDecodeScale(4000, 3000, 48, 36), 8);
  EXPECT_EQ(ThumbnailDecodeScale(600, 400, 48, 36), 4);
  EXPECT_EQ(ThumbnailDecodeScale(150, 100, 48, 36), 1);
}

TEST_F(PreviewLoadTest, ThumbnailIsReadReducedAndUprightWhenAsked) {
  WriteOrientedJpeg(dir_.File("phone.jpg"), 1600, 1200, 6);
  RasterImage thumb;
  ASSERT_TRUE(LoadPhotoThumbnail(dir_.File("phone.jpg"), 48, 36, false, thumb).ok());
  EXPECT_EQ(thumb.Width(), 48);
  EXPECT_EQ(thumb.Height(), 36);
  EXPECT_LT(thumb.Pixel(4, 18).g, 60);  // dark left half as stored
  EXPECT_GT(thumb.Pixel(44, 18).g, 200);
  ASSERT_TRUE(LoadPhotoThumbnail(dir_.File("phone.jpg"), 48, 36, true, thumb).ok());
  EXPECT_EQ(thumb.Width(), 27);
  EXPECT_EQ(thumb.Height(), 36);
  EXPECT_LT(thumb.Pixel(13, 3).g, 60);  // upright: the dark side on top
  EXPECT_GT(thumb.Pixel(13, 33).g, 200);
  // Unreadable files fail as the decoder says, and leave nothing behind.
  WriteBytes(dir_.File("broken.jpg"), {0xFF, 0xD8, 0xFF});
  RasterImage none;
  EXPECT_FALSE(LoadPhotoThumbnail(dir_.File("broken.jpg"), 48, 36, false, none).ok());
  EXPECT_FALSE(LoadPhotoThumbnail(dir_.File("missing.png"), 48, 36, false, none).ok());
}

}  // namespace
}  // namespace ornalume
