// SPDX-License-Identifier: MIT
#include "compose/target_size.h"

#include <gtest/gtest.h>

namespace ornalume {
namespace {

struct SizeCase {
  const char* what;
  Size photo;
  ResizeRules rules;
  // The frame's added width and height; nullopt stands for no frame.
  std::optional<IntPair> extra;
  Size expected;
};

// Lets gtest name a failing parameter by its description instead of dumping bytes.
void PrintTo(const SizeCase& c, std::ostream* os) {
  *os << c.what;
}

// The arguments are keep size, resize, width, height, aspect, only shrink.
ResizeRules Rules(bool keep, bool resize, int w, int h, AspectType a, bool onlyShrink) {
  return {keep, resize, w, h, a, onlyShrink};
}

class TargetSizeTest : public ::testing::TestWithParam<SizeCase> {};

TEST_P(TargetSizeTest, ComputesTheTarget) {
  const SizeCase& c = GetParam();
  EXPECT_EQ(ComputeTargetSize(c.photo, c.rules, c.extra), c.expected);
}

constexpr auto W = AspectType::KeepByWidth;
constexpr auto H = AspectType::KeepByHeight;
constexpr auto X = AspectType::Exact;

// "by width then keep size": 800 by width gives 800 x 533.3. Taking the 60 x 60 frame off leaves
// 740 x 473.3. The height is the tighter limit, so 473.3 x 1.5 ≈ 710 gives 710 x 473. "keep size
// without resize": 1600 x 1200 less 100 x 80 leaves 1500 x 1120. Height limits again, so 1120 x
// 4/3 ≈ 1493. Exact aspect subtracts the frame directly (800 - 60, 600 - 40). A frame larger than
// the target leaves the target as it is.
INSTANTIATE_TEST_SUITE_P(
    Cases, TargetSizeTest,
    ::testing::Values(
        SizeCase{
            "no resize keeps the photo", {640, 480}, Rules(false, false, 800, 600, W, true), {}, {640, 480}},
        SizeCase{"by width", {3000, 2000}, Rules(false, true, 800, 600, W, true), {}, {800, 533}},
        SizeCase{"by width then keep size",
                 {3000, 2000},
                 Rules(true, true, 800, 600, W, true),
                 IntPair{60, 60},
                 {710, 473}},
        SizeCase{"keep size without resize",
                 {1600, 1200},
                 Rules(true, false, 800, 600, W, true),
                 IntPair{100, 80},
                 {1493, 1120}},
        SizeCase{"by height", {3000, 2000}, Rules(false, true, 800, 600, H, true), {}, {900, 600}},
        SizeCase{
            "halves go to even", {3, 2}, Rules(false, true, 7, 600, W, false), {}, {7, 5}},     // 4.666 -> 5
        SizeCase{"half to even down", {4, 1}, Rules(false, true, 2, 0, W, false), {}, {2, 0}},  // 0.5 -> 0
        SizeCase{"half to even up", {4, 3}, Rules(false, true, 2, 0, W, false), {}, {2, 2}},    // 1.5 -> 2
        SizeCase{"exact, only shrink, smaller photo",
                 {640, 480},
                 Rules(false, true, 800, 600, X, true),
                 {},
                 {640, 480}},
        SizeCase{
            "exact, larger in width only", {640, 900}, Rules(false, true, 800, 600, X, true), {}, {800, 600}},
        SizeCase{
            "exact, enlarging allowed", {640, 480}, Rules(false, true, 800, 600, X, false), {}, {800, 600}},
        SizeCase{"exact with keep size subtracts",
                 {640, 900},
                 Rules(true, true, 800, 600, X, true),
                 IntPair{60, 40},
                 {740, 560}},
        SizeCase{"frame larger than target: no reduction",
                 {800, 600},
                 Rules(true, true, 100, 50, X, false),
                 IntPair{120, 20},
                 {100, 50}},
        SizeCase{"no frame keeps the target",
                 {3000, 2000},
                 Rules(true, true, 800, 600, W, true),
                 std::nullopt,
                 {800, 533}},
        SizeCase{"rotated photo measured as shown",
                 {3000, 4000},
                 Rules(false, true, 800, 600, W, true),
                 {},
                 {800, 1067}}));

TEST(RoundHalfEven, RoundsHalvesToTheEvenNeighbour) {
  // Exact halves go to the even neighbour: 0.5 to 0, 2.5 to 2. Other values round to the nearest,
  // so 709.94 gives 710.
  EXPECT_EQ(RoundHalfEven(0.5), 0);
  EXPECT_EQ(RoundHalfEven(1.5), 2);
  EXPECT_EQ(RoundHalfEven(2.5), 2);
  EXPECT_EQ(RoundHalfEven(709.94), 710);
  EXPECT_EQ(RoundHalfEven(2.4999), 2);
}

TEST(CanvasTargetSize, KeepSizeFitsPhotoAndCanvasIntoTheTarget) {
  CanvasDesign ratio;
  ratio.margins = {5, 5, 5, 5};
  ratio.shape = {CanvasShape::Kind::kRatio, 4, 5};
  CanvasDesign free;
  // free sets margins but no shape.
  free.margins = {5, 5, 5, 5};
  CanvasDesign broad;
  broad.margins = {100, 100, 100, 100};
  // Copies free's margins and adds a fixed 1080 x 1350 pixel shape.
  CanvasDesign pixels = free;
  pixels.shape = {CanvasShape::Kind::kPixels, 1080, 1350};
  const struct {
    const char* what;
    Size photo;
    ResizeRules rules;
    // A reference to the local designs, which outlive the loop below.
    const CanvasDesign& design;
    Size expected;
  } cases[] = {
      // The 4:5 canvas of a 3000 x 2000 photo is 3200 x 4000: as high as the photo was.
      {"kept, 4:5", {6000, 4000}, Rules(true, false, 800, 600, W, true), ratio, {3000, 2000}},
      {"not kept, 4:5", {6000, 4000}, Rules(false, false, 800, 600, W, true), ratio, {6000, 4000}},
      // 1600 x 1067 by width; with margins of 48 the canvas is 1549 x 1065.
      {"resized and kept", {6000, 4000}, Rules(true, true, 1600, 600, W, true), free, {1453, 969}},
      {"resized, not kept", {6000, 4000}, Rules(false, true, 1600, 600, W, true), free, {1600, 1067}},
      // A pixel shape decides the size, kept or not, and never grows the photo.
      {"pixel shape", {6000, 4000}, Rules(false, false, 800, 600, W, true), pixels, {1012, 675}},
      {"pixel shape, small photo", {6000, 4000}, Rules(true, true, 800, 600, W, true), pixels, {800, 533}},
      // A target too small for the margins keeps the target.
      {"tiny target", {6000, 4000}, Rules(true, true, 2, 2, X, false), broad, {2, 2}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ComputeCanvasTargetSize(c.photo, c.rules, c.design), c.expected) << c.what;
}

}  // namespace
}  // namespace ornalume
