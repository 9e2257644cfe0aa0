// SPDX-License-Identifier: MIT
#include "compose/raster.h"

#include <algorithm>
#include <cstring>

#include <gtest/gtest.h>

namespace ornalume {
namespace {

TEST(RasterImage, WorkImagesStartAtOneByOne) {
  RasterImage image;
  AlphaMask mask;
  EXPECT_EQ(image.Width(), 1);
  EXPECT_EQ(image.Height(), 1);
  EXPECT_EQ(mask.Width(), 1);
  EXPECT_EQ(mask.Height(), 1);
}

TEST(RasterImage, RefusesSizesBeyondTheLimitAndKeepsItsOwn) {
  RasterImage image;
  ASSERT_TRUE(image.Resize(4, 3));
  EXPECT_FALSE(image.Resize(0, 10));
  EXPECT_FALSE(image.Resize(-5, 10));
  EXPECT_FALSE(image.Resize(100000, 100000));
  EXPECT_EQ(image.Width(), 4);
  EXPECT_EQ(image.Height(), 3);
}

TEST(RasterImage, FillAndCopyAreClippedToTheDestination) {
  RasterImage dst;
  ASSERT_TRUE(dst.Resize(4, 4));
  dst.FillAll(kWhite);
  RasterImage src;
  ASSERT_TRUE(src.Resize(3, 3));
  src.FillAll({1, 2, 3});
  src.SetPixel(0, 0, {9, 9, 9});
  dst.Draw(src, -1, 2);  // only columns 1..2 and rows 0..1 of src land, at x 0..1, y 2..3
  EXPECT_EQ(dst.Pixel(0, 2), (Bgr{1, 2, 3}));
  EXPECT_EQ(dst.Pixel(1, 3), (Bgr{1, 2, 3}));
  EXPECT_EQ(dst.Pixel(2, 2), kWhite);
  EXPECT_EQ(dst.Pixel(0, 1), kWhite);
  dst.CopyRectFrom(src, {0, 0, 1, 1}, 3, 0);
  EXPECT_EQ(dst.Pixel(3, 0), (Bgr{9, 9, 9}));
  dst.CopyRectFrom(src, {0, 0, -2, 1}, 0, 0);  // negative width draws nothing
  EXPECT_EQ(dst.Pixel(0, 0), kWhite);
}

TEST(RasterImage, CopyIsDeepAndMoveLeavesTheSourceEmpty) {
  RasterImage a;
  ASSERT_TRUE(a.Resize(2, 1));
  a.FillAll({5, 6, 7});
  RasterImage b = a;
  b.SetPixel(0, 0, {0, 0, 0});
  EXPECT_EQ(a.Pixel(0, 0), (Bgr{5, 6, 7}));
  RasterImage c = std::move(a);
  EXPECT_EQ(c.Width(), 2);
  EXPECT_EQ(c.Pixel(1, 0), (Bgr{5, 6, 7}));
}

TEST(RasterImage, LargePlanesStartOnAHugePageBoundaryAndKeepTheirBlockWhenShrunk) {
  RasterImage image;
  ASSERT_TRUE(image.Resize(1024, 1024));  // 3 MiB
  EXPECT_EQ(reinterpret_cast<uintptr_t>(image.Data()) % (uintptr_t{2} << 20), 0u);
  image.SetPixel(1023, 1023, {1, 2, 3});
  const uint8_t* block = image.Data();
  ASSERT_TRUE(image.Resize(300, 200));
  EXPECT_EQ(image.Data(), block);
  ASSERT_TRUE(image.Resize(1024, 1024));
  EXPECT_EQ(image.Data(), block);
}

// Discarding works in whole huge pages inside the rows given: rows outside them, including the
// ones that share a huge page with a discarded row's neighbour, keep their pixels, and the plane
// stays usable at its size. Odd row lengths put the row edges off the page edges.
TEST(RasterImage, DiscardedRowsLeaveEveryOtherRowIntact) {
  struct Case {
    int width, height, begin, end;
  };
  const Case cases[] = {{1001, 3000, 700, 2100}, {1001, 3000, 0, 3000}, {1001, 3000, 0, 1}, {333, 77, 5, 60}};
  for (const Case& c : cases) {
    RasterImage image;
    ASSERT_TRUE(image.Resize(c.width, c.height));
    for (int y = 0; y < c.height; ++y)
      std::memset(image.Row(y), (y * 7 + 1) & 255, image.Stride());
    image.DiscardRows(c.begin, c.end);
    EXPECT_EQ(image.Width(), c.width);
    EXPECT_EQ(image.Height(), c.height);
    for (int y = 0; y < c.height; ++y) {
      if (y >= c.begin && y < c.end)
        continue;
      const uint8_t want = static_cast<uint8_t>((y * 7 + 1) & 255);
      const uint8_t* row = image.Row(y);
      ASSERT_TRUE(std::all_of(row, row + image.Stride(), [want](uint8_t v) { return v == want; }))
          << "row " << y << " of " << c.width << "x" << c.height << " after discarding " << c.begin << ".."
          << c.end;
    }
    image.SetPixel(c.width - 1, c.height - 1, {9, 8, 7});
    EXPECT_EQ(image.Pixel(c.width - 1, c.height - 1), (Bgr{9, 8, 7}));
  }
}

}  // namespace
}  // namespace ornalume
