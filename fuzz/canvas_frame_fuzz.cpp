// SPDX-License-Identifier: MIT
// A canvas frame's definition is a file anyone can edit: whatever it holds, its values stay in
// range, its layout keeps the photo and the band on the canvas and apart, and painting it (its
// background from the photo, shadow, corners, a transparent photo) stays on the canvas.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "compose/canvas_backdrop.h"
#include "compose/canvas_layout.h"
#include "platform/ini_profile.h"

namespace {

using namespace ornalume;

constexpr int64_t kFuzzPixelLimit = int64_t{1} << 20;

bool Inside(const Rect& r, int width, int height) {
  return r.left >= 0 && r.top >= 0 && r.right <= width && r.bottom <= height && r.Width() >= 0 &&
         r.Height() >= 0;
}

void Check(bool ok) {
  if (!ok)
    std::abort();
}

bool InRange(double v, double low, double high) {
  return v >= low && v <= high;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const CanvasDesign design =
      ReadCanvasDesign(IniProfile(std::string(reinterpret_cast<const char*>(data), size)));
  for (const double m : design.margins)
    Check(InRange(m, 0, 100));
  Check(InRange(design.captionHeight, 0, 100) && InRange(design.cornerRadius, 0, 50) &&
        InRange(design.shadowSize, 0, 25) && InRange(design.shadowOpacity, 0, 100) &&
        InRange(design.blurDim, 0, 100));
  if (design.shape.kind != CanvasShape::Kind::kFree)
    Check(design.shape.width > 0 && design.shape.height > 0);
  // A few photo shapes: tiny, odd, tall, wide.
  const CanvasSize photos[] = {{1, 1}, {37, 23}, {23, 61}, {120, 40}};
  const CanvasSize photo = photos[size % 4];
  const std::optional<CanvasLayout> layout = LayOutCanvas(design, photo);
  if (!layout)
    return 0;
  const int w = layout->canvasWidth;
  const int h = layout->canvasHeight;
  Check(Inside(layout->photo, w, h) && layout->photo.Width() >= 1 && layout->photo.Height() >= 1);
  Check(layout->photo.Width() <= photo.width && layout->photo.Height() <= photo.height);
  if (layout->band.Height() > 0) {
    Check(Inside(layout->band, w, h));
    Check(layout->band.bottom <= layout->photo.top || layout->band.top >= layout->photo.bottom);
  }
  if (int64_t{w} * h > kFuzzPixelLimit)
    return 0;
  RasterImage placed;
  AlphaMask alpha;
  RasterImage canvas;
  if (!placed.Resize(layout->photo.Width(), layout->photo.Height()) ||
      !alpha.Resize(placed.Width(), placed.Height()) || !canvas.Resize(w, h))
    return 0;
  for (int y = 0; y < placed.Height(); ++y) {
    for (int x = 0; x < placed.Width(); ++x) {
      placed.SetPixel(x, y, {static_cast<uint8_t>(x * 7), static_cast<uint8_t>(y * 5), 90});
      alpha.Row(y)[x] = static_cast<uint8_t>((x + y) * 40);
    }
  }
  const CanvasBackdrop backdrop(design, *layout, placed, {0, 0, placed.Width(), placed.Height()},
                                size % 3 == 0 ? &alpha : nullptr);
  backdrop.PaintAround(canvas);
  backdrop.DrawPhoto(canvas, placed, size % 2 == 0 ? &alpha : nullptr);
  backdrop.RoundCorners(canvas, -5, h + 5);
  return 0;
}
