// SPDX-License-Identifier: MIT
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <sstream>

#include "compose/raster.h"

namespace ornalume::testing_support {

// Compares two planes byte by byte, allowing each byte to differ by `tolerance`; on failure names
// the first pixel that differs and both values, which says far more than "images differ".
template <int C>
::testing::AssertionResult FuzzyImageEqual(const PixelPlane<C>& actual, const PixelPlane<C>& expected,
                                           int tolerance = 0) {
  if (actual.Width() != expected.Width() || actual.Height() != expected.Height()) {
    return ::testing::AssertionFailure() << "size " << actual.Width() << "x" << actual.Height()
                                         << ", expected " << expected.Width() << "x" << expected.Height();
  }
  for (int y = 0; y < actual.Height(); ++y) {
    const uint8_t* a = actual.Row(y);
    const uint8_t* e = expected.Row(y);
    for (int i = 0; i < actual.Width() * C; ++i) {
      if (std::abs(int{a[i]} - int{e[i]}) > tolerance) {
        std::ostringstream text;
        text << "first difference at pixel (" << i / C << ", " << y << ") channel " << i % C << ": "
             << int{a[i]} << " vs expected " << int{e[i]} << " (tolerance " << tolerance << ")";
        return ::testing::AssertionFailure() << text.str();
      }
    }
  }
  return ::testing::AssertionSuccess();
}

// A picture whose every pixel comes from a function of its position.
inline RasterImage MakeImage(int width, int height, const std::function<Bgr(int, int)>& colour) {
  RasterImage image;
  EXPECT_TRUE(image.Resize(width, height));
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x)
      image.SetPixel(x, y, colour(x, y));
  }
  return image;
}

inline AlphaMask MakeMask(int width, int height, const std::function<uint8_t(int, int)>& value) {
  AlphaMask mask;
  EXPECT_TRUE(mask.Resize(width, height));
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x)
      mask.Row(y)[x] = value(x, y);
  }
  return mask;
}

}  // namespace ornalume::testing_support
