// SPDX-License-Identifier: MIT
#include "compose/photo_loader.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "codec_fixtures.h"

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

}  // namespace
}  // namespace ornalume
