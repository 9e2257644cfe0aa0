// SPDX-License-Identifier: MIT
#include "compose/canvas_layout.h"

#include <gtest/gtest.h>

namespace ornalume {
namespace {

// Builds a design with one margin on all four sides. Margin and band are percentages of the
// photo's short side, so with a 6000 x 4000 photo a margin of 2 is 80 pixels and a band of 10 is
// 400.
CanvasDesign Design(double margin, CanvasShape shape = {}, double band = 0,
                    CaptionPlace place = CaptionPlace::kBelow) {
  CanvasDesign design;
  design.margins = {margin, margin, margin, margin};
  design.shape = shape;
  design.captionHeight = band;
  design.captionPlace = place;
  return design;
}

constexpr CanvasShape Ratio(double w, double h) {
  return {CanvasShape::Kind::kRatio, w, h};
}
// A pixel shape fixes the canvas size itself: the cases below shrink a large photo to fit it and
// centre a small one at its own size.
constexpr CanvasShape Pixels(double w, double h) {
  return {CanvasShape::Kind::kPixels, w, h};
}

// One expected layout. The rectangles are left, top, right, bottom, and an empty band means the
// design draws none.
struct LayoutCase {
  const char* what;
  CanvasDesign design;
  CanvasSize photo;
  CanvasSize canvas;
  Rect place;
  Rect band;
};

// In the 16:9 case the least canvas of 6400 x 4400 needs 4400 * 16 / 9 = 7822.2, rounded to 7822
// wide. The 1422 extra pixels split 711 a side, so the photo starts at 200 + 711 = 911. In the 101
// x 50 square case the 51 extra rows split 25 above and 26 below.
TEST(CanvasLayout, ExactSizesAndPlaces) {
  const LayoutCase cases[] = {
      // 5 % of the short side 4000 is 200 on every side: 6400 x 4400 at least, grown to 4:5.
      {"landscape 4:5", Design(5, Ratio(4, 5)), {6000, 4000}, {6400, 8000}, {200, 2000, 6200, 6000}, {}},
      {"free", Design(5), {6000, 4000}, {6400, 4400}, {200, 200, 6200, 4200}, {}},
      {"portrait 4:5 grows wide",
       Design(5, Ratio(4, 5)),
       {4000, 6000},
       {5120, 6400},
       {560, 200, 4560, 6200},
       {}},
      {"square", Design(0, Ratio(1, 1)), {6000, 4000}, {6000, 6000}, {0, 1000, 6000, 5000}, {}},
      {"16:9 rounds its side",
       Design(5, Ratio(16, 9)),
       {6000, 4000},
       {7822, 4400},
       {911, 200, 6911, 4200},
       {}},
      {"ratio already met", Design(0, Ratio(3, 2)), {6000, 4000}, {6000, 4000}, {0, 0, 6000, 4000}, {}},
      {"odd extra goes below", Design(0, Ratio(1, 1)), {101, 50}, {101, 101}, {0, 25, 101, 75}, {}},
      {"band below",
       Design(2, {}, 10),
       {6000, 4000},
       {6160, 4560},
       {80, 80, 6080, 4080},
       {80, 4080, 6080, 4480}},
      {"band above",
       Design(2, {}, 10, CaptionPlace::kAbove),
       {6000, 4000},
       {6160, 4560},
       {80, 480, 6080, 4480},
       {80, 80, 6080, 480}},
      {"band no place",
       Design(2, {}, 10, CaptionPlace::kNone),
       {6000, 4000},
       {6160, 4160},
       {80, 80, 6080, 4080},
       {}},
      // Photo and band are centred together.
      {"band in 4:5",
       Design(5, Ratio(4, 5), 10),
       {6000, 4000},
       {6400, 8000},
       {200, 1800, 6200, 5800},
       {200, 5800, 6200, 6200}},
      // 5 % of the fitted short side 675 rounds to 34: 1012 + 68 = 1080 wide.
      {"pixel shape shrinks",
       Design(5, Pixels(1080, 1350)),
       {6000, 4000},
       {1080, 1350},
       {34, 337, 1046, 1012},
       {}},
      {"pixel shape never grows",
       Design(5, Pixels(1080, 1350)),
       {800, 600},
       {1080, 1350},
       {140, 375, 940, 975},
       {}},
      {"one pixel", Design(100, Ratio(1, 1)), {1, 1}, {3, 3}, {1, 1, 2, 2}, {}},
  };
  for (const LayoutCase& c : cases) {
    const std::optional<CanvasLayout> layout = LayOutCanvas(c.design, c.photo);
    ASSERT_TRUE(layout) << c.what;
    // The extra parentheses keep the comma in the braced initialiser from splitting the macro's
    // arguments.
    EXPECT_EQ((CanvasSize{layout->canvasWidth, layout->canvasHeight}), c.canvas) << c.what;
    EXPECT_EQ(layout->photo, c.place) << c.what;
    EXPECT_EQ(layout->band, c.band) << c.what;
  }
}

// A photo with a zero side is refused. With margins of 100 % a 5000-pixel photo needs a
// 15000-pixel canvas and is laid out, while a 16000-pixel photo needs 48000 and is refused.
TEST(CanvasLayout, RefusesWhatCannotBeHeld) {
  EXPECT_FALSE(LayOutCanvas(Design(5), {0, 10}));
  EXPECT_FALSE(LayOutCanvas(Design(100), {16000, 16000}));
  EXPECT_TRUE(LayOutCanvas(Design(100), {5000, 5000}));
}

// FitPhotoToBox gives the largest photo size whose canvas fits the box. In the ratio case a 3000 x
// 2000 photo with margins of 100 makes 3200 x 2200, which grows to 3200 x 4000 at 4:5 and fits
// within 6000 x 4000.
TEST(CanvasLayout, FitPhotoToBoxIsTheLargestThatFits) {
  const struct {
    const char* what;
    CanvasDesign design;
    CanvasSize photo;
    CanvasSize box;
    // Empty when no photo size fits: with margins of 100 % even one pixel needs a 3 x 3 canvas,
    // more than the 2 x 2 box.
    std::optional<CanvasSize> fitted;
  } cases[] = {
      {"fits already", Design(5), {600, 400}, {640, 440}, CanvasSize{600, 400}},
      // 5454 + 2 * round(181.8) = 5818 wide, 3636 + 364 = 4000 high; 5455 would need 4001.
      {"margins settle by the pixel", Design(5), {6000, 4000}, {6000, 4000}, CanvasSize{5454, 3636}},
      {"ratio", Design(5, Ratio(4, 5)), {6000, 4000}, {6000, 4000}, CanvasSize{3000, 2000}},
      {"pixel shape fits the least canvas",
       Design(5, Pixels(1080, 1350)),
       {6000, 4000},
       {1080, 1350},
       CanvasSize{1012, 675}},
      // The margins round down to 33 until the short side reaches 335: the long side climbs to 669.
      {"portrait", Design(10), {400, 800}, {400, 800}, CanvasSize{334, 669}},
      // The estimate 190 leaves a pixel: 191 x 129 with margins of 6 makes 203 x 141, square 203.
      {"climbs past the estimate", Design(5, Ratio(1, 1)), {301, 203}, {301, 203}, CanvasSize{191, 129}},
      {"nothing fits", Design(100), {100, 100}, {2, 2}, std::nullopt},
  };
  for (const auto& c : cases) {
    const std::optional<CanvasSize> fitted = FitPhotoToBox(c.design, c.photo, c.box);
    EXPECT_EQ(fitted, c.fitted) << c.what;
    if (!fitted)
      continue;
    // The canvas of the fitted photo lies within the box.
    const std::optional<CanvasLayout> layout = LayOutCanvas(c.design, *fitted);
    ASSERT_TRUE(layout) << c.what;
    // A pixel shape's canvas is the shape's own size whatever the photo, so the bound is checked
    // only for the other shapes.
    if (c.design.shape.kind != CanvasShape::Kind::kPixels) {
      EXPECT_LE(layout->canvasWidth, c.box.width) << c.what;
      EXPECT_LE(layout->canvasHeight, c.box.height) << c.what;
    }
  }
}

}  // namespace
}  // namespace ornalume
