// SPDX-License-Identifier: MIT
#include "compose/resample_work_image.h"

#include <gtest/gtest.h>

#include <cstring>

#include "image_compare.h"

namespace ornalume {
namespace {

using testing_support::FuzzyImageEqual;
using testing_support::MakeImage;
using testing_support::MakeMask;

// The method comes from the per-axis ratios. Same size gives kNone, and the plain-stretch filter
// always stretches. With Lanczos-3, if either axis ratio falls in [0.95, 1), the method becomes a
// plain stretch; otherwise it stays Lanczos-3.
TEST(ResampleWorkImage, ChoosesTheFilterByTheRatioOfEachAxis) {
  struct Case {
    int w, h, newW, newH;
    ResizeFilter reFilter;
    ResampleMethod expected;
  };
  // For example, 1000 x 800 to 949 x 400 gives ratios 0.949 and 0.5, neither of them in the band,
  // so Lanczos-3 is used. 500 x 780 gives 0.5 and 0.975, and the height alone selects the plain
  // stretch.
  const Case cases[] = {
      {1000, 800, 980, 790, ResizeFilter::kLanczos3,
       ResampleMethod::kPlainStretch},                                             // 0.98: slight reduction
      {1000, 800, 1200, 960, ResizeFilter::kLanczos3, ResampleMethod::kLanczos3},  // 1.2 both ways
      {1000, 800, 960, 1000, ResizeFilter::kLanczos3,
       ResampleMethod::kPlainStretch},  // width 0.96 decides, height grows
      {1000, 800, 950, 400, ResizeFilter::kLanczos3,
       ResampleMethod::kPlainStretch},  // exactly 0.95 is still slight
      {1000, 800, 949, 400, ResizeFilter::kLanczos3, ResampleMethod::kLanczos3},      // just below the band
      {1000, 800, 500, 780, ResizeFilter::kLanczos3, ResampleMethod::kPlainStretch},  // height 0.975
      {1000, 800, 1000, 900, ResizeFilter::kLanczos3,
       ResampleMethod::kLanczos3},  // exactly 1 on one axis is not slight
      {1000, 800, 500, 400, ResizeFilter::kPlainStretch,
       ResampleMethod::kPlainStretch},  // no filter chosen at all
      {1000, 800, 1000, 800, ResizeFilter::kLanczos3, ResampleMethod::kNone},
      {1000, 800, 1000, 800, ResizeFilter::kPlainStretch, ResampleMethod::kNone},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ChooseResampleMethod(c.w, c.h, c.newW, c.newH, c.reFilter), c.expected)
        << c.w << "x" << c.h << " -> " << c.newW << "x" << c.newH << " filter "
        << static_cast<int>(c.reFilter);
  }
}

// A mask resamples exactly as a grey picture whose three bytes equal the opacity would.
TEST(ResampleWorkImage, AMaskResamplesLikeTheGreyPictureOfItsValues) {
  // The values jump between 250 and small values, so the Lanczos-3 lobes ring and the clamping of
  // both masks and pictures is exercised.
  const auto value = [](int x, int y) { return uint8_t((x * 37 + y * 11) % 256 > 128 ? 250 : (x * y) % 40); };
  for (const ResizeFilter reFilter : {ResizeFilter::kPlainStretch, ResizeFilter::kLanczos3}) {
    AlphaMask mask = MakeMask(41, 29, value);
    RasterImage grey = MakeImage(41, 29, [&](int x, int y) {
      const uint8_t v = value(x, y);
      return Bgr{v, v, v};
    });
    const ResampleSettings settings{reFilter, 2};
    ASSERT_TRUE(ResampleWorkImage(mask, 90, 13, settings));
    ASSERT_TRUE(ResampleWorkImage(grey, 90, 13, settings));
    // The check runs both ways, so any difference between the mask and grey paths fails whichever
    // image holds the stray byte.
    const AlphaMask fromGrey = MakeMask(90, 13, [&](int x, int y) { return grey.Pixel(x, y).g; });
    EXPECT_TRUE(FuzzyImageEqual(mask, fromGrey)) << "filter " << static_cast<int>(reFilter);
    const RasterImage fromMask = MakeImage(90, 13, [&](int x, int y) {
      return Bgr{mask.At(x, y), mask.At(x, y), mask.At(x, y)};
    });
    EXPECT_TRUE(FuzzyImageEqual(grey, fromMask)) << "filter " << static_cast<int>(reFilter);
  }
}

TEST(ResampleWorkImage, SameSizeDoesNothingAndAFailureKeepsThePicture) {
  const RasterImage original = MakeImage(5, 4, [](int x, int y) { return Bgr{uint8_t(x), uint8_t(y), 1}; });
  RasterImage image = original;
  EXPECT_TRUE(ResampleWorkImage(image, 5, 4, {ResizeFilter::kLanczos3, 2}));
  EXPECT_TRUE(FuzzyImageEqual(image, original));
  // Zero and negative sizes fail, and so does 2^20 x 2^20, which is far too many pixels. After
  // each failure the image must still match the original.
  for (const auto& [w, h] : {std::pair{0, 4}, std::pair{5, -1}, std::pair{1 << 20, 1 << 20}}) {
    EXPECT_FALSE(ResampleWorkImage(image, w, h, {ResizeFilter::kLanczos3, 2})) << w << "x" << h;
    EXPECT_TRUE(FuzzyImageEqual(image, original));
  }
}

TEST(ResampleWorkImage, WithScratchAReductionKeepsTheImagesBlockAndGivesTheSameResult) {
  const RasterImage source = MakeImage(120, 90, [](int x, int y) {
    return Bgr{uint8_t(x * 7 + y), uint8_t(x ^ y), uint8_t(y * 3)};
  });
  for (const ResizeFilter reFilter : {ResizeFilter::kPlainStretch, ResizeFilter::kLanczos3}) {
    RasterImage alone = source;
    ASSERT_TRUE(ResampleWorkImage(alone, 50, 40, {reFilter, 1}));
    RasterImage kept = source;
    const uint8_t* block = kept.Data();
    ResampleScratch scratch;
    // A different thread count from the run without scratch is used here, so the memcmp also
    // checks that threading does not change the bytes.
    ASSERT_TRUE(ResampleWorkImage(kept, 50, 40, {reFilter, 2}, &scratch));
    EXPECT_EQ(kept.Data(), block) << static_cast<int>(reFilter);
    ASSERT_EQ(kept.Width(), 50);
    ASSERT_EQ(kept.Height(), 40);
    EXPECT_EQ(std::memcmp(kept.Data(), alone.Data(), alone.ByteSize()), 0) << static_cast<int>(reFilter);
    // An enlargement takes the spare's block instead.
    ASSERT_TRUE(ResampleWorkImage(kept, 130, 100, {reFilter, 2}, &scratch));
    EXPECT_EQ(kept.Width(), 130);
  }
}

}  // namespace
}  // namespace ornalume
