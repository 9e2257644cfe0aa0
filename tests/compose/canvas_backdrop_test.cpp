// SPDX-License-Identifier: MIT
#include "compose/canvas_backdrop.h"

#include <gtest/gtest.h>

#include "codec_fixtures.h"

namespace ornalume {
namespace {

using testing::PatternImage;

// The photo colour that DrawPhoto should leave wherever the photo is fully shown.
constexpr Bgr kPhoto{10, 20, 30};
// Every canvas starts in this colour, so any pixel the backdrop leaves alone still reads as
// kSentinel.
constexpr Bgr kSentinel{1, 2, 3};

// A failed resize is reported through EXPECT, and the fill still runs.
RasterImage Solid(int w, int h, Bgr c) {
  RasterImage image;
  EXPECT_TRUE(image.Resize(w, h));
  image.FillAll(c);
  return image;
}

// A plain sum of the three channels, from 0 to 765, used only to compare brightness.
int Luma(Bgr c) {
  return c.b + c.g + c.r;
}

struct Canvas {
  CanvasDesign design;
  CanvasLayout layout;
  RasterImage canvas;
};

// A 100 x 60 photo on a 1:1 canvas.
Canvas Make(CanvasDesign design, CanvasSize photo = {100, 60}) {
  // The layout comes from the design and the photo size, and the canvas is sized to it before
  // being filled with the sentinel.
  Canvas c{design, *LayOutCanvas(design, photo), {}};
  EXPECT_TRUE(c.canvas.Resize(c.layout.canvasWidth, c.layout.canvasHeight));
  c.canvas.FillAll(kSentinel);
  return c;
}

CanvasDesign Base() {
  CanvasDesign design;
  design.margins = {12, 12, 12, 12};  // 7 pixels of the short side 60
  design.shape = {CanvasShape::Kind::kRatio, 1, 1};
  // The colour is given in the order 200, 100, 50, and the tests read it back as Bgr{50, 100,
  // 200}, so the two orders run opposite ways.
  design.colour = {200, 100, 50};
  return design;
}

TEST(CanvasBackdrop, ColourBackgroundAroundThePhotoOnly) {
  Canvas c = Make(Base());
  const CanvasBackdrop backdrop(c.design, c.layout);
  // A plain colour background does not need the photo, so the two-argument constructor is enough
  // here.
  EXPECT_FALSE(CanvasBackdrop::NeedsPhoto(c.design));
  backdrop.PaintAround(c.canvas);
  const Rect& p = c.layout.photo;
  EXPECT_EQ(c.canvas.Pixel(0, 0), (Bgr{50, 100, 200}));
  EXPECT_EQ(c.canvas.Pixel(c.canvas.Width() - 1, c.canvas.Height() - 1), (Bgr{50, 100, 200}));
  EXPECT_EQ(c.canvas.Pixel(p.left - 1, p.top), (Bgr{50, 100, 200}));
  // PaintAround leaves the photo rectangle untouched, from its top left pixel to its bottom right
  // pixel.
  EXPECT_EQ(c.canvas.Pixel(p.left, p.top), kSentinel);
  EXPECT_EQ(c.canvas.Pixel(p.right - 1, p.bottom - 1), kSentinel);
}

TEST(CanvasBackdrop, AverageOfThePhotoWeightedByItsOpacity) {
  CanvasDesign design = Base();
  design.background = CanvasBackground::kAverage;
  Canvas c = Make(design, {4, 2});
  RasterImage photo = Solid(4, 2, {0, 0, 0});
  photo.Fill({0, 0, 4, 1}, {255, 255, 255});
  // The top row is white and the bottom row black, so the mean is 127.5 per channel, and the
  // expected 128 shows it rounds up.
  EXPECT_EQ(CanvasBackdrop(design, c.layout, photo, {0, 0, 4, 2}, nullptr).Colour(), (Bgr{128, 128, 128}));
  // Hidden pixels do not count: only the white row shows.
  AlphaMask alpha;
  ASSERT_TRUE(alpha.Resize(4, 2));
  alpha.FillAll(255);
  // Zero alpha on row 1 hides the black row, so only white counts toward the average.
  std::fill(alpha.Row(1), alpha.Row(1) + 4, 0);
  EXPECT_EQ(CanvasBackdrop(design, c.layout, photo, {0, 0, 4, 2}, &alpha).Colour(), (Bgr{255, 255, 255}));
  // Nothing shows at all: white.
  alpha.FillAll(0);
  // When every pixel is hidden, there is nothing to average and the colour falls back to kWhite.
  EXPECT_EQ(CanvasBackdrop(design, c.layout, photo, {0, 0, 4, 2}, &alpha).Colour(), kWhite);
}

TEST(CanvasBackdrop, BlurredPhotoFillsBehind) {
  CanvasDesign design = Base();
  design.background = CanvasBackground::kBlur;
  // An even photo blurs to itself; dimmed it darkens in proportion.
  {
    Canvas c = Make(design, {300, 200});
    const RasterImage photo = Solid(300, 200, {40, 80, 120});
    CanvasBackdrop(design, c.layout, photo, {0, 0, 300, 200}, nullptr).PaintAround(c.canvas);
    EXPECT_EQ(c.canvas.Pixel(0, 0), (Bgr{40, 80, 120}));
    EXPECT_EQ(c.canvas.Pixel(c.canvas.Width() / 2, c.canvas.Height() - 1), (Bgr{40, 80, 120}));
    // A blurDim of 50 halves each channel, so 40, 80, 120 becomes 20, 40, 60.
    design.blurDim = 50;
    CanvasBackdrop(design, c.layout, photo, {0, 0, 300, 200}, nullptr).PaintAround(c.canvas);
    EXPECT_EQ(c.canvas.Pixel(0, 0), (Bgr{20, 40, 60}));
    // Reset so that the canvas below is blurred without dimming.
    design.blurDim = 0;
  }
  // Dark on the left, light on the right: the background follows, softly.
  Canvas c = Make(design, {300, 200});
  RasterImage photo = Solid(300, 200, {0, 0, 0});
  photo.Fill({150, 0, 300, 200}, {255, 255, 255});
  CanvasBackdrop(design, c.layout, photo, {0, 0, 300, 200}, nullptr).PaintAround(c.canvas);
  // The second row from the bottom lies in the margin below the photo, where the blurred backdrop
  // shows.
  const int y = c.canvas.Height() - 2;
  const int w = c.canvas.Width();
  const int left = Luma(c.canvas.Pixel(2, y));
  const int middle = Luma(c.canvas.Pixel(w / 2, y));
  const int right = Luma(c.canvas.Pixel(w - 3, y));
  // The edges stay near black and near white, and the middle sits at least 100 away from each, so
  // the change is gradual rather than a hard step.
  EXPECT_LT(left, 60);
  EXPECT_GT(right, 3 * 255 - 60);
  EXPECT_GT(middle, left + 100);
  EXPECT_LT(middle, right - 100);
}

TEST(CanvasBackdrop, RoundedCornersShowTheBackground) {
  CanvasDesign design = Base();
  design.cornerRadius = 20;  // 12 pixels of the short side 60
  Canvas c = Make(design);
  const CanvasBackdrop backdrop(design, c.layout);
  backdrop.PaintAround(c.canvas);
  // The photo is drawn after the backdrop, so the corners it cuts away keep the background colour.
  backdrop.DrawPhoto(c.canvas, Solid(100, 60, kPhoto), nullptr);
  const Rect& p = c.layout.photo;
  const Bgr background{50, 100, 200};
  for (const auto& [x, y] : {std::pair{p.left, p.top},
                             {p.right - 1, p.top},
                             {p.left, p.bottom - 1},
                             {p.right - 1, p.bottom - 1}}) {
    EXPECT_EQ(c.canvas.Pixel(x, y), background) << x << "," << y;
  }
  EXPECT_EQ(c.canvas.Pixel((p.left + p.right) / 2, (p.top + p.bottom) / 2), kPhoto);
  EXPECT_EQ(c.canvas.Pixel((p.left + p.right) / 2, p.top), kPhoto);
  EXPECT_EQ(c.canvas.Pixel(p.left, (p.top + p.bottom) / 2), kPhoto);
  // On the arc a pixel is partly covered: between the two.
  const Bgr edge = c.canvas.Pixel(p.left + 3, p.top + 3);
  EXPECT_GT(edge.r, kPhoto.r);
  EXPECT_LT(edge.r, background.r);
}

TEST(CanvasBackdrop, TransparentPhotoShowsTheBackground) {
  CanvasDesign design = Base();
  Canvas c = Make(design);
  const CanvasBackdrop backdrop(design, c.layout);
  backdrop.PaintAround(c.canvas);
  AlphaMask alpha;
  ASSERT_TRUE(alpha.Resize(100, 60));
  alpha.FillAll(255);
  alpha.Row(10)[10] = 0;
  alpha.Row(10)[11] = 128;
  backdrop.DrawPhoto(c.canvas, Solid(100, 60, kPhoto), &alpha);
  const Rect& p = c.layout.photo;
  EXPECT_EQ(c.canvas.Pixel(p.left + 10, p.top + 10), (Bgr{50, 100, 200}));
  // Worked for blue: (128 * 10 + 127 * 50 + 255) >> 8 = 7885 >> 8 = 30.
  EXPECT_EQ(c.canvas.Pixel(p.left + 11, p.top + 10), (Bgr{30, 60, 115}));  // (128 s + 127 d + 255) >> 8
  EXPECT_EQ(c.canvas.Pixel(p.left + 12, p.top + 10), kPhoto);
}

TEST(CanvasBackdrop, ShadowFallsBelowThePhotoAndFadesOut) {
  CanvasDesign design = Base();
  design.shadowSize = 10;  // 6 pixels
  // On this scale an offset of 5 comes to 3 pixels, just as margins of 12 come to 7.
  design.shadowOffsetY = 5;
  design.shadowOpacity = 80;
  Canvas c = Make(design);
  const CanvasBackdrop backdrop(design, c.layout);
  backdrop.PaintAround(c.canvas);
  const Rect& p = c.layout.photo;
  const int mid = (p.left + p.right) / 2;
  const Bgr background{50, 100, 200};
  // The row just below the photo is darker than the background by more than 100 of the 765 total.
  EXPECT_LT(Luma(c.canvas.Pixel(mid, p.bottom)), Luma(background) - 100);
  EXPECT_LT(Luma(c.canvas.Pixel(mid, p.bottom + 3)), Luma(c.canvas.Pixel(mid, p.top - 1)));
  // The row after the 3-pixel offset plus the 6-pixel shadow is plain background, so the shadow
  // has faded out by then.
  EXPECT_EQ(c.canvas.Pixel(mid, p.bottom + 3 + 6 + 1), background);
  EXPECT_EQ(c.canvas.Pixel(0, 0), background);
}

// Painted in pieces and rows as a streamed photo has it, or whole: the same bytes.
TEST(CanvasBackdrop, PiecesGiveTheBytesOfTheWhole) {
  CanvasDesign design = Base();
  design.background = CanvasBackground::kBlur;
  design.cornerRadius = 15;
  design.shadowSize = 8;
  design.shadowOffsetX = -2;
  design.shadowOffsetY = 3;
  const RasterImage photo = PatternImage(100, 60);
  Canvas whole = Make(design);
  // Here the blur reads from a separate copy of the whole photo.
  const CanvasBackdrop a(design, whole.layout, photo, {0, 0, 100, 60}, nullptr);
  a.PaintAround(whole.canvas);
  a.DrawPhoto(whole.canvas, photo, nullptr);

  Canvas pieces = Make(design);
  const Rect& p = pieces.layout.photo;
  // Here the photo is placed into the canvas first, and the canvas itself, limited to the photo
  // rectangle, serves as the blur source.
  pieces.canvas.Draw(photo, p.left, p.top);
  const CanvasBackdrop b(design, pieces.layout, pieces.canvas, p, nullptr);
  b.PaintAround(pieces.canvas);
  for (int y = 0; y < pieces.canvas.Height(); y += 7)
    b.RoundCorners(pieces.canvas, y, y + 7);
  EXPECT_EQ(testing::MaxDifference(whole.canvas, pieces.canvas), 0);

  // Paint split into areas is Paint of the whole.
  Canvas split = Make(design);
  // 13 x 11 tiles cover the canvas, and the edge tiles reach past it, so Paint must clip each area
  // and give the same bytes as one call over the whole canvas.
  for (int y = 0; y < split.canvas.Height(); y += 11) {
    for (int x = 0; x < split.canvas.Width(); x += 13)
      b.Paint(split.canvas, {x, y, x + 13, y + 11});
  }
  Canvas all = Make(design);
  b.Paint(all.canvas, {0, 0, all.canvas.Width(), all.canvas.Height()});
  EXPECT_EQ(testing::MaxDifference(split.canvas, all.canvas), 0);
}

}  // namespace
}  // namespace ornalume
