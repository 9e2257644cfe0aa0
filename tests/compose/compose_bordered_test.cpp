// SPDX-License-Identifier: MIT
#include "compose/compose_bordered.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "compose/compose_overlay.h"
#include "compose/frame_pieces.h"
#include "image_compare.h"

namespace ornalume {
namespace {

using testing_support::MakeImage;
using testing_support::MakeMask;

constexpr Bgr kRed{0, 0, 255};

// Frame pictures whose pixels tell where they were cut from: (x, y, 77).
Bgr At(int x, int y) {
  return Bgr{uint8_t(x), uint8_t(y), 77};
}
RasterImage FramePicture(int w, int h) {
  return MakeImage(w, h, At);
}

RasterImage WhiteCanvas(int w, int h) {
  RasterImage canvas;
  EXPECT_TRUE(canvas.Resize(w, h));
  canvas.FillAll(kWhite);
  return canvas;
}

FrameSkin TopOnly(int upLeft, int upMid, int upRight) {
  FrameSkin skin;
  skin.UpLeft = {upLeft, 30};
  skin.UpMid = {upMid, 20};
  skin.UpRight = {upRight, 30};
  return skin;
}

TEST(BorderPieces, TileTheTopEdgeWithARemainder) {
  const std::vector<PieceCopy> expected = {
      {{0, 0, 40, 30}, 0, 0},      {{40, 0, 140, 20}, 40, 0},  {{40, 0, 140, 20}, 140, 0},
      {{40, 0, 140, 20}, 240, 0},  {{40, 0, 140, 20}, 340, 0}, {{40, 0, 60, 20}, 440, 0},
      {{160, 0, 200, 30}, 460, 0},
  };
  EXPECT_EQ(BorderPieces(TopOnly(40, 100, 40), 200, 100, 500, 100), expected);

  // A span that is a whole number of tiles ends with the last whole tile.
  const std::vector<PieceCopy> exact = BorderPieces(TopOnly(50, 100, 50), 200, 100, 500, 100);
  ASSERT_EQ(exact.size(), 6u);
  EXPECT_EQ(exact[4], (PieceCopy{{50, 0, 150, 20}, 350, 0}));

  // Corners wider than the canvas together: no tile, no remainder, only the corners.
  const std::vector<PieceCopy> narrow = BorderPieces(TopOnly(40, 100, 40), 200, 100, 50, 100);
  const std::vector<PieceCopy> corners = {{{0, 0, 40, 30}, 0, 0}, {{160, 0, 200, 30}, 10, 0}};
  EXPECT_EQ(narrow, corners);
}

TEST(BorderPieces, AbsentPiecesAreSkipped) {
  EXPECT_TRUE(BorderPieces(FrameSkin{}, 50, 50, 100, 100).empty());
  FrameSkin skin;
  skin.CtLeft = {5, 0};  // vertical tiles count by their height
  skin.UpMid = {0, 5};   // horizontal tiles and corners by their width
  skin.BtRight = {0, 9};
  EXPECT_TRUE(BorderPieces(skin, 50, 50, 100, 100).empty());
}

// Definitions that do not fit their picture, or hold absurd numbers, still name only pixels of
// the picture and places that reach the canvas, and finish at once.
TEST(BorderPieces, StayInsideThePictureAndTheCanvasWhateverTheDefinitionSays) {
  const IntPair odd[] = {{50, 50},     {-10, 20},          {20, -10}, {INT_MAX, 3},
                         {3, INT_MIN}, {INT_MIN, INT_MIN}, {1, 1},    {7, 300}};
  constexpr int kFw = 20, kFh = 16;
  for (const IntPair& a : odd) {
    for (const IntPair& b : odd) {
      FrameSkin skin;
      skin.UpLeft = skin.CtRight = skin.BtMid = a;
      skin.UpMid = skin.UpRight = skin.CtLeft = skin.BtLeft = skin.BtRight = b;
      for (const auto& [w, h] : {std::pair{30, 25}, std::pair{5, 3}, std::pair{2000, 1}}) {
        for (const PieceCopy& p : BorderPieces(skin, kFw, kFh, w, h)) {
          EXPECT_TRUE(p.src.left >= 0 && p.src.top >= 0 && p.src.right <= kFw && p.src.bottom <= kFh &&
                      p.src.Width() > 0 && p.src.Height() > 0)
              << p.src.left << "," << p.src.top << "," << p.src.right << "," << p.src.bottom;
          EXPECT_TRUE(p.dx < w && p.dy < h && p.dx + p.src.Width() > 0 && p.dy + p.src.Height() > 0)
              << p.dx << "," << p.dy;
        }
        // And both compositions draw them without touching anything outside (the sanitizers watch).
        RasterImage canvas = WhiteCanvas(w, h);
        const RasterImage frame = FramePicture(kFw, kFh);
        ComposeBordered(canvas, frame, frame, skin);
        ComposeTransparent(canvas, frame, MakeMask(kFw, kFh, [](int x, int) { return uint8_t(x * 12); }),
                           frame, skin);
      }
    }
  }
}

TEST(BorderPieces, APieceBeyondThePictureIsCutToIt) {
  FrameSkin skin;
  skin.UpLeft = {50, 50};
  skin.UpRight = {50, 10};
  const std::vector<PieceCopy> expected = {{{0, 0, 20, 20}, 0, 0}, {{0, 0, 20, 10}, 80, 0}};
  EXPECT_EQ(BorderPieces(skin, 20, 20, 100, 100), expected);
}

// A 30 x 30 picture with 10 x 10 corners around a 45 x 37 canvas; each canvas pixel is checked
// against the picture pixel it must have come from.
TEST(ComposeBordered, BuildsEveryEdgeWithItsRemainderAndDrawsThePhotoLast) {
  FrameSkin skin;
  skin.UpLeft = skin.UpRight = skin.BtLeft = skin.BtRight = {10, 10};
  skin.UpMid = {10, 8};
  skin.CtLeft = {6, 10};
  skin.CtRight = {7, 10};
  skin.BtMid = {10, 9};
  skin.PicDrawPt = {20, 15};
  skin.StretchMode = 3;  // has no effect
  const RasterImage photo = MakeImage(5, 5, [](int, int) { return kRed; });
  RasterImage canvas = WhiteCanvas(45, 37);
  ComposeBordered(canvas, FramePicture(30, 30), photo, skin);
  struct Expect {
    int x, y;
    Bgr colour;
  };
  const Expect checks[] = {
      {3, 4, At(3, 4)},      // top-left corner
      {24, 3, At(14, 3)},    // second top tile
      {32, 3, At(12, 3)},    // top remainder: leftmost 5 columns of the tile
      {36, 3, At(21, 3)},    // top-right corner at 45 - 10
      {25, 9, kWhite},       // below the 8-high top tile
      {2, 12, At(2, 12)},    // left tile
      {2, 22, At(2, 12)},    // left remainder: top rows of the tile
      {7, 22, kWhite},       // beside the 6-wide left tile
      {40, 25, At(25, 15)},  // right remainder at x = 45 - 7
      {3, 30, At(3, 23)},    // bottom-left corner at y = 37 - 10
      {33, 30, At(13, 23)},  // bottom remainder at y = 37 - 9
      {44, 36, At(29, 29)},  // bottom-right corner
      {22, 17, kRed},        // the photo
      {20, 20, kWhite},      // just below the 5-high photo
  };
  for (const Expect& e : checks)
    EXPECT_EQ(canvas.Pixel(e.x, e.y), e.colour) << e.x << "," << e.y;
}

TEST(ComposeBordered, LaterPiecesAndThePhotoCoverEarlierOnes) {
  FrameSkin skin;
  skin.UpLeft = skin.BtLeft = {10, 10};
  skin.PicDrawPt = {0, 0};
  const RasterImage photo = MakeImage(3, 3, [](int, int) { return kRed; });
  RasterImage canvas = WhiteCanvas(12, 15);  // the bottom corner starts at y = 5, over the top one
  ComposeBordered(canvas, FramePicture(30, 30), photo, skin);
  EXPECT_EQ(canvas.Pixel(5, 4), At(5, 4));
  EXPECT_EQ(canvas.Pixel(5, 7), At(5, 22));
  EXPECT_EQ(canvas.Pixel(1, 1), kRed);
  // A photo larger than the room left is cut at the canvas edges.
  RasterImage small = WhiteCanvas(4, 4);
  FrameSkin photoOnly;
  photoOnly.PicDrawPt = {2, 2};
  ComposeBordered(small, FramePicture(30, 30), photo, photoOnly);
  EXPECT_EQ(small.Pixel(3, 3), kRed);
  EXPECT_EQ(small.Pixel(1, 1), kWhite);
}

}  // namespace
}  // namespace ornalume
