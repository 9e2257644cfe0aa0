// SPDX-License-Identifier: MIT
#include "compose/logo_scale.h"

#include <gtest/gtest.h>

#include "compose/blend.h"
#include "compose/image_compare.h"

namespace ornalume {
namespace {

using testing_support::MakeImage;
using testing_support::MakeMask;

TEST(LogoScale, SizeFollowsThePhotosWidthRoundedHalfToEven) {
  struct Case {
    int w, h, photo, percent;
    LogoSize expected;
  };
  const Case cases[] = {
      {100, 50, 800, 10, {80, 40}},     {100, 50, 800, 0, {100, 50}},
      {100, 50, 800, -3, {100, 50}},    {100, 5, 850, 5, {42, 2}},  // 42.5 -> 42, 2.1 -> 2
      {100, 5, 870, 5, {44, 2}},                                    // 43.5 -> 44
      {4, 2, 500, 1, {5, 2}},                                       // height 2.5 -> 2
      {4, 2, 700, 1, {7, 4}},                                       // height 3.5 -> 4
      {3, 1000, 10, 5, {1, 333}},                                   // width 0.5 -> 0, kept at 1
      {200, 1, 1000, 1, {10, 1}},                                   // height 0.05 -> 0, kept at 1
      {50, 50, 6000, 30, {1800, 1800}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ScaledLogoSize(c.w, c.h, c.photo, c.percent), c.expected)
        << c.w << "x" << c.h << " on " << c.photo << " at " << c.percent;
}

// A white disc on transparent black: after shrinking, the soft edge must stay white, not turn
// grey from the black under the transparent pixels.
TEST(LogoScale, SoftEdgesKeepTheLogosColour) {
  const auto inside = [](int x, int y) {
    return (x - 31.5) * (x - 31.5) + (y - 31.5) * (y - 31.5) < 24 * 24;
  };
  RasterImage logo = MakeImage(64, 64, [&](int x, int y) { return inside(x, y) ? kWhite : Bgr{0, 0, 0}; });
  AlphaMask mask =
      MakeMask(64, 64, [&](int x, int y) { return static_cast<uint8_t>(inside(x, y) ? 255 : 0); });
  ASSERT_TRUE(ScaleLogo(logo, mask, true, {21, 21}, 1));
  ASSERT_EQ(logo.Width(), 21);
  ASSERT_EQ(mask.Height(), 21);
  int partial = 0;
  for (int y = 0; y < 21; ++y)
    for (int x = 0; x < 21; ++x) {
      if (mask.At(x, y) == 0)
        continue;
      partial += mask.At(x, y) < 255;
      EXPECT_GE(logo.Pixel(x, y).g, 250) << x << "," << y << " opacity " << int{mask.At(x, y)};
    }
  EXPECT_GT(partial, 10);  // the edge really is soft, so the check above saw blended pixels

  // Over a white photo nothing darker than white appears.
  RasterImage photo = MakeImage(41, 41, [](int, int) { return kWhite; });
  BlendWithMask(photo, {10, 10, 31, 31}, logo, {0, 0, 21, 21}, mask);
  for (int y = 0; y < 41; ++y)
    for (int x = 0; x < 41; ++x)
      ASSERT_GE(photo.Pixel(x, y).r, 250) << x << "," << y;
}

TEST(LogoScale, OpaqueLogoIsResampledAndAnUnchangedSizeIsLeftAlone) {
  RasterImage logo = MakeImage(30, 10, [](int x, int) { return Bgr{static_cast<uint8_t>(x * 8), 50, 90}; });
  const RasterImage before = logo;
  AlphaMask mask;
  ASSERT_TRUE(ScaleLogo(logo, mask, false, {30, 10}, 1));
  EXPECT_TRUE(testing_support::FuzzyImageEqual(logo, before));
  ASSERT_TRUE(ScaleLogo(logo, mask, false, {15, 5}, 2));
  EXPECT_EQ(logo.Width(), 15);
  EXPECT_EQ(mask.Width(), 1);  // an opaque logo's stale mask is not touched
  // The ramp survives the halving: left dark, right bright.
  EXPECT_LT(logo.Pixel(0, 2).b, 20);
  EXPECT_GT(logo.Pixel(14, 2).b, 210);
  EXPECT_FALSE(ScaleLogo(logo, mask, false, {0, 5}, 1));
  EXPECT_EQ(logo.Width(), 15);
}

}  // namespace
}  // namespace ornalume
