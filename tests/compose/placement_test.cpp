// SPDX-License-Identifier: MIT
#include "compose/placement.h"

#include <gtest/gtest.h>

#include <climits>

namespace ornalume {
namespace {

// A 10-pixel margin from the area's edges; centred positions use (area size − logo size) / 2 with
// C++ truncation toward zero. For an 800x600 photo, top centre is (800 − 100) / 2 = 350, middle is
// (600 − 50) / 2 = 275, and the bottom is 600 − 50 − 10 = 540. The area's origin is added on.
TEST(LogoPlacement, FollowsTheTableOfPositions) {
  const PlacementArea photo{0, 0, 800, 600};
  struct Case {
    int position;
    PlacementArea area;
    int w, h;
    Point expected;
  };
  const Case cases[] = {
      {kTopLeft, photo, 100, 50, {10, 10}},
      {kTopCenter, photo, 100, 50, {350, 10}},
      {kTopRight, photo, 100, 50, {690, 10}},
      {kMiddleLeft, photo, 100, 50, {10, 275}},
      {kMiddleRight, photo, 100, 50, {690, 275}},
      {kBottomLeft, photo, 100, 50, {10, 540}},
      {kBottomCenter, photo, 100, 50, {350, 540}},
      {kBottomRight, photo, 100, 50, {690, 540}},
      {kTopCenter, {0, 0, 801, 600}, 100, 50, {350, 10}},     // 701 div 2
      {kMiddleLeft, {30, 20, 800, 600}, 100, 601, {40, 20}},  // -1 div 2 truncates to 0
      {kTopCenter, {0, 0, 10, 600}, 13, 50, {-1, 10}},        // -3 div 2 is -1, not -2
      {kBottomRight, {30, 20, 800, 600}, 100, 50, {720, 560}},
  };
  for (const Case& c : cases) {
    const std::optional<Point> at = LogoTopLeft(c.position, c.area, c.w, c.h);
    ASSERT_TRUE(at.has_value()) << c.position;
    EXPECT_EQ(*at, c.expected) << "position " << c.position << " got " << at->x << "," << at->y;
  }
  // Out-of-range positions such as 8 and -1 give no position at all.
  EXPECT_FALSE(LogoTopLeft(8, photo, 10, 10).has_value());
  EXPECT_FALSE(LogoTopLeft(-1, photo, 10, 10).has_value());
}

// With frame 3 on the photo the area is the photo at (30, 20): 30 + 800 − 100 − 10 = 720 and 20 +
// 600 − 50 − 10 = 560. Every other case uses the 860x640 canvas: 860 − 110 = 750 and 640 − 60 =
// 580.
TEST(LogoPlacement, ReferenceAreaIsThePhotoOnlyWhenFramedAndOnPhoto) {
  // Photo 800 x 600 framed with PicDrawPt (30, 20) and ExtraSpace (60, 40): canvas 860 x 640.
  const IntPair pic{30, 20};
  const auto corner = [&](FrameRef frame, bool onPhoto) {
    return *LogoTopLeft(kBottomRight, LogoReferenceArea(frame, onPhoto, pic, 800, 600, 860, 640), 100, 50);
  };
  EXPECT_EQ(corner(3, true), (Point{720, 560}));
  EXPECT_EQ(corner(3, false), (Point{750, 580}));
  EXPECT_EQ(corner(kFrameNone, true), (Point{750, 580}));  // no frame: the canvas is the photo's copy
  EXPECT_EQ(corner(kFrameUnassigned, true), (Point{750, 580}));
  // Frame 0 on the photo, with a canvas the size of the photo, gives 800 − 110 = 690 and 600 − 60
  // = 540.
  EXPECT_EQ(*LogoTopLeft(kBottomRight, LogoReferenceArea(0, true, pic, 800, 600, 800, 600), 100, 50),
            (Point{690, 540}));
}

// The logo fits only when each logo side plus 10 is at most the photo's side, so a 100-pixel logo
// needs 110.
TEST(LogoPlacement, NeedsTenPixelsOfRoomOnThePhoto) {
  EXPECT_FALSE(LogoFitsPhoto(109, 600, 100, 50));
  EXPECT_TRUE(LogoFitsPhoto(110, 600, 100, 50));
  EXPECT_FALSE(LogoFitsPhoto(800, 59, 100, 50));
  EXPECT_TRUE(LogoFitsPhoto(800, 60, 100, 50));
  // Here the logo width plus 10 cannot be held in an int, and the answer must still be false.
  EXPECT_FALSE(LogoFitsPhoto(INT_MAX, INT_MAX, INT_MAX, 1));  // no overflow into a pass
}

// The expectations equal 100 × min((view w − 20) / w, (view h − 20) / h), capped at 100. For
// 1600x1200 in 820x620 that is 800 / 1600 = 0.5, so 50; for 800x601 it is 600 / 601, so 60000 /
// 601.
TEST(FitPreviewZoom, ShrinksToTheViewWithATwentyPixelMarginButNeverEnlarges) {
  EXPECT_DOUBLE_EQ(FitPreviewZoom(1600, 1200, 820, 620), 50.0);
  EXPECT_DOUBLE_EQ(FitPreviewZoom(700, 500, 820, 620), 100.0);
  EXPECT_DOUBLE_EQ(FitPreviewZoom(800, 600, 820, 620), 100.0);
  EXPECT_DOUBLE_EQ(FitPreviewZoom(800, 601, 820, 620), 60000.0 / 601.0);
  EXPECT_DOUBLE_EQ(FitPreviewZoom(400, 3000, 820, 620), 20.0);
  // Even when the view is smaller than the margin, the zoom must stay positive.
  EXPECT_GT(FitPreviewZoom(1600, 1200, 10, 10), 0.0);  // a view smaller than its margin
}

TEST(ColourDepthText, PowersOfTwoInUnitsUpToMega) {
  const std::pair<int, const char*> cases[] = {
      {0, ""},    {1, "2"},   {4, "16"},   {8, "256"},    {9, "0M"},          {16, "0M"},
      {19, "0M"}, {20, "1M"}, {24, "16M"}, {32, "4096M"}, {48, "268435456M"}, {64, "17592186044416M"},
      {-3, ""}};
  for (const auto& [bits, text] : cases)
    EXPECT_EQ(ColourDepthText(bits), text) << bits;
}

// Without a rotation the thresholds are tied to each side: 1000x1300 reaches the 1200 height and
// gets 2, while 1300x1000 reaches neither side and stays at 1.
TEST(PreviewDecodeScale, ThresholdsBelongToTheSmallerScale) {
  struct Case {
    int w, h, scale;
  };
  const Case cases[] = {
      {1599, 1199, 1}, {1600, 1200, 2}, {1600, 10, 2}, {10, 1200, 2},   {3199, 2399, 2}, {3200, 2400, 4},
      {6399, 4799, 4}, {6400, 4800, 8}, {20000, 1, 8}, {1000, 1300, 2}, {1300, 1000, 1}, {800, 600, 1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(PreviewDecodeScale(c.w, c.h), c.scale) << c.w << "x" << c.h;
}

}  // namespace
}  // namespace ornalume
