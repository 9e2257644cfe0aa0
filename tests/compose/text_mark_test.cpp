// SPDX-License-Identifier: MIT
#include "compose/text/text_mark.h"

#include <gtest/gtest.h>

#include "compose/image_compare.h"

namespace ornalume {
namespace {

using testing_support::FuzzyImageEqual;

RasterImage Black(int w, int h) {
  RasterImage image;
  EXPECT_TRUE(image.Resize(w, h));
  image.FillAll({0, 0, 0});
  return image;
}

// The smallest rectangle holding every pixel that is no longer black.
Rect InkBox(const RasterImage& image) {
  Rect box{image.Width(), image.Height(), 0, 0};
  for (int y = 0; y < image.Height(); ++y) {
    for (int x = 0; x < image.Width(); ++x) {
      if (image.Pixel(x, y) != Bgr{0, 0, 0}) {
        box.left = std::min(box.left, x);
        box.top = std::min(box.top, y);
        box.right = std::max(box.right, x + 1);
        box.bottom = std::max(box.bottom, y + 1);
      }
    }
  }
  return box;
}

TextMark Mark(int position, double size) {
  TextMark mark;
  mark.Template = "x";
  mark.Position = position;
  mark.SizePercent = size;
  mark.Opacity = 100;
  mark.Shadow = false;
  return mark;
}

TEST(TextMark, PlacedAsTheLogoIsAtEachOfTheEightPositions) {
  TextRenderer renderer;
  // A photo on a larger canvas, as a frame places it.
  const PlacementArea area{40, 30, 600, 400};
  struct Case {
    int position;
    int column;  // 0 left, 1 centre, 2 right third of the area
    int row;
  };
  const Case cases[] = {{kTopLeft, 0, 0},      {kTopCenter, 1, 0},   {kTopRight, 2, 0},
                        {kMiddleLeft, 0, 1},   {kMiddleRight, 2, 1}, {kBottomLeft, 0, 2},
                        {kBottomCenter, 1, 2}, {kBottomRight, 2, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.position);
    RasterImage canvas = Black(700, 480);
    const PreparedTextMark prepared =
        PrepareTextMark(renderer, Mark(c.position, 6), "Zenit 58mm", 600, 400, area);
    ASSERT_EQ(prepared.places.size(), 1u);
    PlaceTextMark(canvas, prepared, 0, canvas.Height());
    const Rect ink = InkBox(canvas);
    ASSERT_LT(ink.left, ink.right);
    // At least the logo's 10 pixels in from the area's edges ...
    EXPECT_GE(ink.left, area.left + kLogoMargin);
    EXPECT_GE(ink.top, area.top + kLogoMargin);
    EXPECT_LE(ink.right, area.left + area.width - kLogoMargin);
    EXPECT_LE(ink.bottom, area.top + area.height - kLogoMargin);
    // ... and in the third of the area the position names.
    const int cx = (ink.left + ink.right) / 2 - area.left;
    const int cy = (ink.top + ink.bottom) / 2 - area.top;
    EXPECT_EQ(cx * 3 / area.width, c.column);
    EXPECT_EQ(cy * 3 / area.height, c.row);
  }
  // A text the photo leaves no 10-pixel margin for is not drawn, as a logo is not.
  EXPECT_TRUE(
      PrepareTextMark(renderer, Mark(kBottomRight, 20), "A much too long caption", 600, 400, area).Empty());
  EXPECT_TRUE(PrepareTextMark(renderer, Mark(kBottomRight, 6), "", 600, 400, area).Empty());
  TextMark none = Mark(kBottomRight, 6);
  none.Template.clear();
  EXPECT_TRUE(PrepareTextMark(renderer, none, "text", 600, 400, area).Empty());
}

TEST(TextMark, TilesCoverTheAreaAndStayInsideIt) {
  TextRenderer renderer;
  const PlacementArea area{50, 20, 640, 360};
  RasterImage canvas = Black(740, 400);
  const PreparedTextMark prepared =
      PrepareTextMark(renderer, Mark(kTextTiled, 4), "© Li Wei", 640, 360, area);
  ASSERT_GT(prepared.places.size(), 6u);
  PlaceTextMark(canvas, prepared, 0, canvas.Height());
  const Rect ink = InkBox(canvas);
  EXPECT_GE(ink.left, area.left);
  EXPECT_GE(ink.top, area.top);
  EXPECT_LE(ink.right, area.left + area.width);
  EXPECT_LE(ink.bottom, area.top + area.height);
  // Every cell of a 4 x 3 grid over the area has some text in it.
  for (int gy = 0; gy < 3; ++gy) {
    for (int gx = 0; gx < 4; ++gx) {
      bool any = false;
      for (int y = area.top + gy * area.height / 3; y < area.top + (gy + 1) * area.height / 3 && !any; ++y) {
        for (int x = area.left + gx * area.width / 4; x < area.left + (gx + 1) * area.width / 4 && !any; ++x)
          any = canvas.Pixel(x, y) != Bgr{0, 0, 0};
      }
      EXPECT_TRUE(any) << "cell " << gx << "," << gy;
    }
  }
  // The text rises to the right: in the turned tile, the ink of its left third lies lower than
  // the ink of its right third.
  const AlphaMask& a = prepared.picture.alpha;
  const auto meanInkRow = [&a](int from, int to) {
    long long sum = 0, count = 0;
    for (int y = 0; y < a.Height(); ++y) {
      for (int x = from; x < to; ++x) {
        if (a.At(x, y) > 128)
          sum += y, ++count;
      }
    }
    return count > 0 ? static_cast<double>(sum) / static_cast<double>(count) : -1.0;
  };
  const double left = meanInkRow(0, a.Width() / 3);
  const double right = meanInkRow(2 * a.Width() / 3, a.Width());
  ASSERT_GE(right, 0);
  EXPECT_GT(left, right + a.Height() / 4.0);
}

TEST(TextMark, DrawnInBandsOfRowsItIsDrawnOnce) {
  TextRenderer renderer;
  for (int position : {kTextTiled, static_cast<int>(kMiddleLeft)}) {
    SCOPED_TRACE(position);
    const PlacementArea area{0, 0, 500, 330};
    TextMark mark = Mark(position, 7);
    mark.Opacity = 60;
    mark.Shadow = true;
    const PreparedTextMark prepared = PrepareTextMark(renderer, mark, "f/2.8 1/250s", 500, 330, area);
    ASSERT_FALSE(prepared.Empty());
    RasterImage whole = Black(500, 330);
    PlaceTextMark(whole, prepared, 0, 330);
    RasterImage bands = Black(500, 330);
    for (int top = 0; top < 330; top += 17)
      PlaceTextMark(bands, prepared, top, top + 17);
    EXPECT_TRUE(FuzzyImageEqual(bands, whole));
    EXPECT_LE(prepared.Top(330), InkBox(whole).top);
  }
}

TEST(TextMark, ContentUsesThePhotosSizeAndTheOverrides) {
  TextMark mark;
  mark.Template = "{Model} {Width}x{Height} [ISO{ISO}]";
  PhotoMetadata m;
  m.model = "X100V";
  m.width = 10;  // the file's own size gives way to the size given
  EXPECT_EQ(TextMarkContent(mark, m, {}, 6000, 4000), "X100V 6000x4000");
  EXPECT_EQ(TextMarkContent(mark, m, {{"Model", "Leica M6"}, {"ISO", "400"}}, 3000, 2000),
            "Leica M6 3000x2000 ISO400");
  // The style: size in percent of the short side, opacity in percent.
  mark.SizePercent = 2.5;
  mark.Opacity = 50;
  const TextStyle style = TextMarkStyle(mark, 6000, 4000);
  EXPECT_DOUBLE_EQ(style.pixelSize, 100);
  EXPECT_EQ(style.opacity, 128);
}

}  // namespace
}  // namespace ornalume
