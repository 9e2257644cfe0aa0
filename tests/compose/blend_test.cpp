// SPDX-License-Identifier: MIT
#include "compose/blend.h"

#include <gtest/gtest.h>

#include <string>

#include "image_compare.h"

namespace ornalume {
namespace {

using testing_support::FuzzyImageEqual;
using testing_support::MakeImage;
using testing_support::MakeMask;

int Formula(int a, int s, int d) {
  return (a * s + (255 - a) * d + 255) >> 8;
}

struct BlendCase {
  int alpha, source, dest, expected;
};

TEST(BlendWithMask, KnownValues) {
  const BlendCase cases[] = {
      {0, 200, 17, 17}, {255, 200, 17, 200}, {128, 255, 0, 128},  {128, 0, 255, 127},
      {1, 255, 0, 1},   {254, 0, 255, 1},    {64, 100, 200, 175},
  };
  for (const BlendCase& c : cases) {
    RasterImage dest = MakeImage(1, 1, [&](int, int) { return Bgr{uint8_t(c.dest), 0, 255}; });
    const RasterImage src = MakeImage(1, 1, [&](int, int) { return Bgr{uint8_t(c.source), 0, 255}; });
    const AlphaMask mask = MakeMask(1, 1, [&](int, int) { return uint8_t(c.alpha); });
    BlendWithMask(dest, {0, 0, 1, 1}, src, {0, 0, 1, 1}, mask);
    EXPECT_EQ(dest.Pixel(0, 0).b, c.expected) << "a=" << c.alpha << " s=" << c.source << " d=" << c.dest;
    EXPECT_EQ(dest.Pixel(0, 0).r, 255);
  }
}

// Every alpha over every source/destination pair, with uniform masks (where whole blocks may be
// skipped or copied) and with one mask whose values change from pixel to pixel, so the
// shortcuts and the general path are both held to the formula.
void ExpectFormulaEverywhere(const RasterImage& src, const RasterImage& base, const AlphaMask& mask,
                             const std::string& label) {
  RasterImage dest = base;
  BlendWithMask(dest, {0, 0, 256, 256}, src, {0, 0, 256, 256}, mask);
  for (int y = 0; y < 256; ++y) {
    for (int i = 0; i < 3 * 256; ++i) {
      const int expected = Formula(mask.At(i / 3, y), src.Row(y)[i], base.Row(y)[i]);
      if (dest.Row(y)[i] != expected) {
        FAIL() << label << ": pixel (" << i / 3 << ", " << y << ") byte " << i % 3 << " is "
               << int{dest.Row(y)[i]} << ", expected " << expected;
      }
    }
  }
}

TEST(BlendWithMask, MatchesTheFormulaForEveryAlphaSourceAndDestination) {
  const RasterImage src = MakeImage(256, 256, [](int x, int y) {
    return Bgr{uint8_t(x), uint8_t(y), uint8_t(x ^ y)};
  });
  const RasterImage base = MakeImage(256, 256, [](int x, int y) {
    return Bgr{uint8_t(y), uint8_t(x), uint8_t(255 - x)};
  });
  AlphaMask uniform;
  ASSERT_TRUE(uniform.Resize(256, 256));
  for (int a = 0; a < 256; ++a) {
    uniform.FillAll(uint8_t(a));
    ExpectFormulaEverywhere(src, base, uniform, "uniform alpha " + std::to_string(a));
  }
  // Runs of 0 and 255 broken by other values, and every alpha in every column.
  const AlphaMask mixed = MakeMask(256, 256, [](int x, int y) {
    if (y % 4 == 0)
      return uint8_t(x < 100 ? 0 : 255);
    return uint8_t((x * 7 + y) & 255);
  });
  ExpectFormulaEverywhere(src, base, mixed, "mixed mask");
}

constexpr Bgr kGrey{100, 100, 100};
constexpr Bgr kRed{0, 0, 255};

// Source pixels tell their own column: colour (x, y, 7).
Bgr Where(int x, int y) {
  return Bgr{uint8_t(x), uint8_t(y), 7};
}

TEST(BlendWithMask, ClampsRectanglesAsTheRoutineDefines) {
  const RasterImage src = MakeImage(4, 3, Where);
  const AlphaMask opaque = MakeMask(4, 3, [](int, int) { return uint8_t{255}; });

  {  // A source rectangle beyond the source is cut; the area shrinks with it.
    RasterImage dest = MakeImage(6, 6, [](int, int) { return kGrey; });
    BlendWithMask(dest, {1, 1, 6, 6}, src, {2, 1, 7, 6}, opaque);
    EXPECT_EQ(dest.Pixel(1, 1), Where(2, 1));
    EXPECT_EQ(dest.Pixel(2, 2), Where(3, 2));
    EXPECT_EQ(dest.Pixel(3, 1), kGrey);
    EXPECT_EQ(dest.Pixel(1, 3), kGrey);
  }
  {  // A negative destination left starts at x = 0 with the source's leftmost columns.
    RasterImage dest = MakeImage(6, 2, [](int, int) { return kGrey; });
    BlendWithMask(dest, {-2, 0, 2, 1}, src, {0, 0, 4, 1}, opaque);
    EXPECT_EQ(dest.Pixel(0, 0), Where(0, 0));
    EXPECT_EQ(dest.Pixel(1, 0), Where(1, 0));
    EXPECT_EQ(dest.Pixel(2, 0), kGrey);
  }
  {  // A negative destination top likewise takes the source's top rows.
    RasterImage dest = MakeImage(2, 3, [](int, int) { return kGrey; });
    BlendWithMask(dest, {0, -1, 1, 2}, src, {1, 0, 2, 3}, opaque);
    EXPECT_EQ(dest.Pixel(0, 0), Where(1, 0));
    EXPECT_EQ(dest.Pixel(0, 1), Where(1, 1));
    EXPECT_EQ(dest.Pixel(0, 2), kGrey);
  }
  {  // Cut at the destination's right and bottom edges.
    RasterImage dest = MakeImage(3, 2, [](int, int) { return kGrey; });
    BlendWithMask(dest, {1, 1, 5, 4}, src, {0, 0, 4, 3}, opaque);
    EXPECT_EQ(dest.Pixel(1, 1), Where(0, 0));
    EXPECT_EQ(dest.Pixel(2, 1), Where(1, 0));
    EXPECT_EQ(dest.Pixel(0, 1), kGrey);
    EXPECT_EQ(dest.Pixel(2, 0), kGrey);
  }
  {  // Empty, inverted or wholly outside rectangles write nothing.
    const RasterImage before = MakeImage(3, 3, [](int, int) { return kRed; });
    RasterImage dest = before;
    const Rect empties[][2] = {{{0, 0, 0, 3}, {0, 0, 3, 3}}, {{2, 2, 1, 1}, {0, 0, 3, 3}},
                               {{3, 0, 6, 3}, {0, 0, 3, 3}}, {{-5, 0, -1, 3}, {0, 0, 4, 3}},
                               {{0, 0, 3, 3}, {4, 0, 8, 3}}, {{0, 0, 3, 3}, {-3, -3, 0, 0}}};
    for (const auto& pair : empties)
      BlendWithMask(dest, pair[0], src, pair[1], opaque);
    EXPECT_TRUE(FuzzyImageEqual(dest, before));
  }
}

// The mask belongs to the source; if one arrives smaller, the blend stops at its edge rather
// than reading past it.
TEST(BlendWithMask, NeverReadsBeyondAShortMask) {
  const RasterImage src = MakeImage(4, 4, Where);
  const AlphaMask small = MakeMask(2, 2, [](int, int) { return uint8_t{255}; });
  RasterImage dest = MakeImage(4, 4, [](int, int) { return kGrey; });
  BlendWithMask(dest, {0, 0, 4, 4}, src, {0, 0, 4, 4}, small);
  EXPECT_EQ(dest.Pixel(1, 1), Where(1, 1));
  EXPECT_EQ(dest.Pixel(2, 0), kGrey);
  EXPECT_EQ(dest.Pixel(0, 2), kGrey);
}

}  // namespace
}  // namespace ornalume
