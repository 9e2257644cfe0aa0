// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "compose/codec_fixtures.h"
#include "compose/rotate.h"

namespace ornalume {
namespace {

// Code counts quarter turns clockwise: code 1 maps (x, y) to (h-1-y, x), so the top-left pixel
// moves to the top-right. Odd codes swap width and height.
TEST(Rotate, QuarterTurnsMovePixelsExactly) {
  // Sizes around the tile edge so that partial tiles are covered.
  for (auto [w, h] : {std::pair{3, 2}, std::pair{1, 5}, std::pair{65, 130}, std::pair{128, 64}}) {
    const RasterImage source = testing::PatternImage(w, h);
    for (int code = 0; code < 4; ++code) {
      RasterImage image = source;
      ASSERT_TRUE(RotateQuarterTurns(image, code));
      const bool swapped = code == 1 || code == 3;
      ASSERT_EQ(image.Width(), swapped ? h : w);
      ASSERT_EQ(image.Height(), swapped ? w : h);
      for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
          // Where source pixel (x, y) lands.
          int dx = x, dy = y;
          if (code == 1) {
            dx = h - 1 - y;
            dy = x;
          } else if (code == 2) {
            dx = w - 1 - x;
            dy = h - 1 - y;
          } else if (code == 3) {
            dx = y;
            dy = w - 1 - x;
          }
          ASSERT_EQ(image.Pixel(dx, dy), source.Pixel(x, y)) << w << "x" << h << " code " << code;
        }
      }
    }
  }
}

TEST(Rotate, FourQuarterTurnsRestoreThePictureAndBadCodesChangeNothing) {
  const RasterImage source = testing::PatternImage(37, 23);
  RasterImage image = source;
  // Four turns of code 3 add up to three full turns, which must bring back every pixel.
  for (int i = 0; i < 4; ++i)
    ASSERT_TRUE(RotateQuarterTurns(image, 3));
  EXPECT_EQ(testing::MaxDifference(image, source), 0);
  // Codes outside 0 to 3 must fail, and the next check shows they leave the pixels untouched.
  EXPECT_FALSE(RotateQuarterTurns(image, 4));
  EXPECT_FALSE(RotateQuarterTurns(image, -1));
  EXPECT_EQ(testing::MaxDifference(image, source), 0);
}

}  // namespace
}  // namespace ornalume
