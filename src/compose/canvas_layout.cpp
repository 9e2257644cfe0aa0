// SPDX-License-Identifier: MIT
#include "compose/canvas_layout.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace ornalume {

namespace {

// Widths and heights are summed in 64 bits so a large photo with wide margins cannot overflow
// before the pixel-count check. The margins and band stay in pixels for placing.
struct Least {
  int64_t width = 0;
  int64_t height = 0;
  int left = 0;
  int top = 0;
  int band = 0;
};

// margins holds left, top, right and bottom, each a percentage of the short side. For a 4000x3000
// photo with 5% margins and an 8% band: s = 3000, each margin is 150, the band is 240, and the
// least canvas is 4300x3540.
Least LeastCanvas(const CanvasDesign& design, CanvasSize photo) {
  const int s = std::min(photo.width, photo.height);
  Least least;
  least.left = PercentOf(design.margins[0], s);
  least.top = PercentOf(design.margins[1], s);
  const int right = PercentOf(design.margins[2], s);
  const int bottom = PercentOf(design.margins[3], s);
  least.band = design.HasBand() ? PercentOf(design.captionHeight, s) : 0;
  least.width = int64_t{least.left} + photo.width + right;
  least.height = int64_t{least.top} + photo.height + least.band + bottom;
  return least;
}

int64_t RoundRatio(double value) {
  return static_cast<int64_t>(std::llround(value));
}

// The canvas the shape makes of the least canvas.
void Shaped(const CanvasShape& shape, int64_t width, int64_t height, int64_t& outWidth, int64_t& outHeight) {
  outWidth = width;
  outHeight = height;
  switch (shape.kind) {
    case CanvasShape::Kind::kFree:
      break;
    case CanvasShape::Kind::kRatio:
      // Cross-multiplying compares proportions without dividing: 4300x3540 at 1:1 gives 4300 >=
      // 3540, so the height grows to 4300.
      if (static_cast<double>(width) * shape.height >= static_cast<double>(height) * shape.width) {
        outHeight = std::max(height, RoundRatio(static_cast<double>(width) * shape.height / shape.width));
      } else {
        outWidth = std::max(width, RoundRatio(static_cast<double>(height) * shape.width / shape.height));
      }
      break;
    case CanvasShape::Kind::kPixels:
      // A pixel shape takes its size outright, even when that is smaller than the least canvas;
      // Fits is what checks that.
      outWidth = static_cast<int64_t>(shape.width);
      outHeight = static_cast<int64_t>(shape.height);
      break;
  }
}

// What must fit a box: the least canvas for a pixel shape (which is the box), else the canvas.
void Needed(const CanvasDesign& design, CanvasSize photo, int64_t& width, int64_t& height) {
  const Least least = LeastCanvas(design, photo);
  // A pixel shape's box is its own size, so what must fit it is the least canvas; every other
  // shape must fit as shaped.
  if (design.shape.kind == CanvasShape::Kind::kPixels) {
    width = least.width;
    height = least.height;
    return;
  }
  Shaped(design.shape, least.width, least.height, width, height);
}

bool Fits(const CanvasDesign& design, CanvasSize photo, CanvasSize box) {
  int64_t width = 0;
  int64_t height = 0;
  Needed(design, photo, width, height);
  return width <= box.width && height <= box.height;
}

}  // namespace

int PercentOf(double percent, int shortSide) {
  // Halves round away from zero: 0.15% of 3000 is 4.5, which gives 5.
  return static_cast<int>(std::lround(percent * shortSide / 100.0));
}

std::optional<CanvasSize> FitPhotoToBox(const CanvasDesign& design, CanvasSize photo, CanvasSize box) {
  if (photo.width < 1 || photo.height < 1 || box.width < 1 || box.height < 1)
    return std::nullopt;
  // A photo that already fits is returned as it is, never enlarged.
  if (Fits(design, photo, box))
    return photo;
  // The canvas grows in proportion to the photo but for the rounding of its margins: the
  // estimate comes from the unrounded sizes, the rounding is then settled pixel by pixel.
  const double s = std::min(photo.width, photo.height);
  const double extraWidth = (design.margins[0] + design.margins[2]) / 100.0 * s;
  const double band = design.HasBand() ? design.captionHeight : 0.0;
  const double extraHeight = (design.margins[1] + design.margins[3] + band) / 100.0 * s;
  double needWidth = photo.width + extraWidth;
  double needHeight = photo.height + extraHeight;
  if (design.shape.kind == CanvasShape::Kind::kRatio) {
    if (needWidth * design.shape.height >= needHeight * design.shape.width) {
      needHeight = std::max(needHeight, needWidth * design.shape.height / design.shape.width);
    } else {
      needWidth = std::max(needWidth, needHeight * design.shape.width / design.shape.height);
    }
  }
  // k is capped at 1 so the estimate never exceeds the photo. For a 4000x3000 photo with 5%
  // margins, no band and a free shape in a 2000x2000 box, the need is 4300x3300 and k = 2000/4300,
  // about 0.4651, so the long side starts at 1860.
  const double k = std::min({box.width / needWidth, box.height / needHeight, 1.0});
  const bool wide = photo.width >= photo.height;
  const int longSide = wide ? photo.width : photo.height;
  const int shortSide = wide ? photo.height : photo.width;
  const auto sized = [&](int side) {
    // nearbyint under the default rounding mode sends halves to the even neighbour. At side 1001
    // of a 4000x3000 photo the short side is 750.75, which rounds to 751.
    const int other =
        std::max(1, static_cast<int>(std::nearbyint(static_cast<double>(side) * shortSide / longSide)));
    return wide ? CanvasSize{side, other} : CanvasSize{other, side};
  };
  // Rounded margins may leave room for a few pixels more than the estimate, or fewer.
  int side = std::clamp(static_cast<int>(std::floor(k * longSide)), 1, longSide);
  // Grows while the next size still fits. The countdown below then returns at once when side fits,
  // or shrinks until it does.
  while (side < longSide && Fits(design, sized(side + 1), box))
    ++side;
  for (; side >= 1; --side) {
    if (Fits(design, sized(side), box))
      return sized(side);
  }
  return std::nullopt;
}

std::optional<CanvasLayout> LayOutCanvas(const CanvasDesign& design, CanvasSize photo) {
  if (photo.width < 1 || photo.height < 1)
    return std::nullopt;
  CanvasSize placed = photo;
  // A pixel shape first shrinks the photo to fit its box; if no size fits, there is no layout.
  if (design.shape.kind == CanvasShape::Kind::kPixels) {
    const CanvasSize box{static_cast<int>(design.shape.width), static_cast<int>(design.shape.height)};
    const std::optional<CanvasSize> fitted = FitPhotoToBox(design, photo, box);
    if (!fitted)
      return std::nullopt;
    placed = *fitted;
  }
  const Least least = LeastCanvas(design, placed);
  int64_t width = 0;
  int64_t height = 0;
  Shaped(design.shape, least.width, least.height, width, height);
  // Checked before the 64-bit sizes are narrowed to int.
  if (!PixelCountAllowed(width, height))
    return std::nullopt;
  CanvasLayout layout;
  layout.canvasWidth = static_cast<int>(width);
  layout.canvasHeight = static_cast<int>(height);
  layout.shortSide = std::min(placed.width, placed.height);
  // Integer halving puts an odd extra pixel on the right or bottom: 4300x3540 shaped to 4300x4300
  // leaves 760 spare rows, and 380 of them go above. The extra is never negative, because Shaped's
  // max keeps a ratio canvas at least the least canvas, and FitPhotoToBox made the least canvas
  // fit a pixel box.
  const int left = least.left + static_cast<int>((width - least.width) / 2);
  const int blockTop = least.top + static_cast<int>((height - least.height) / 2);
  const bool above = design.HasBand() && design.captionPlace == CaptionPlace::kAbove;
  // A band above pushes the photo down by the band's height, and the band takes the block's top.
  const int top = blockTop + (above ? least.band : 0);
  layout.photo = {left, top, left + placed.width, top + placed.height};
  if (least.band > 0) {
    // The band spans only the photo's columns, not the side margins.
    const int bandTop = above ? blockTop : layout.photo.bottom;
    layout.band = {left, bandTop, layout.photo.right, bandTop + least.band};
  }
  return layout;
}

}  // namespace ornalume
