// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <vector>

#include "compose/canvas_layout.h"
#include "compose/raster.h"
#include "library/canvas_frame.h"

namespace ornalume {

// What a canvas frame paints behind and around the photo: the background (a colour, the photo's
// average colour, or the photo blurred to cover the canvas), the photo's soft shadow, and the
// rounded corners through which they show. Every pixel is a pure function of its place, so a
// canvas painted piece by piece (around a photo decoded into its place, rows as they arrive) has
// the bytes of one painted whole.
//
// The blurred background is the photo scaled to cover the canvas (centred, cut at the long
// sides), averaged down to a small picture of at most 192 pixels on its long side, blurred there
// with three box passes of radius blur_radius percent of the canvas's short side, darkened by
// blur_dim percent, and scaled up bilinearly. The shadow is the photo's rounded rectangle moved by
// its offset, softened as by a Gaussian whose sigma is a third of its size, at its opacity.
// Corners are anti-aliased by the covered share of each pixel (from the distance of its centre to
// the corner's circle). A photo's opacity plane and the corner's cover multiply; such a photo is
// drawn without the shadow (LeaveOutShadow).
class CanvasBackdrop {
 public:
  // Whether the background is made from the photo's pixels (average or blur).
  static bool NeedsPhoto(const CanvasDesign& design);

  // For a colour background; a background that needs the photo is painted white.
  CanvasBackdrop(const CanvasDesign& design, const CanvasLayout& layout);
  // From the photo as placed: its pixels in `place` of `source` (the photo's own picture, or the
  // canvas it was decoded into), with its opacity plane (the size of the place) when it has one.
  CanvasBackdrop(const CanvasDesign& design, const CanvasLayout& layout, const RasterImage& source,
                 Rect place, const AlphaMask* alpha);

  const CanvasLayout& Layout() const { return layout_; }
  // A photo with transparency casts no shadow: the photo's rectangle would show through its
  // clear parts, where nothing stands to cast it.
  void LeaveOutShadow() { shadow_ = false; }
  // The colour of the average background (the colour given otherwise).
  Bgr Colour() const { return colour_; }

  // Background and shadow into `area` of the canvas (clipped to it).
  void Paint(RasterImage& canvas, Rect area) const;
  // The same everywhere but the photo's place.
  void PaintAround(RasterImage& canvas) const;
  // The photo already lies at its place on the canvas: its corner pixels in rows [begin, end)
  // are blended over the background by their cover. Rows outside the corners are not touched.
  void RoundCorners(RasterImage& canvas, int begin, int end) const;
  // Draws the photo (the place's size) at its place over what Paint leaves there, through its
  // corners and, when given, its opacity plane. The rest of the canvas is left alone.
  void DrawPhoto(RasterImage& canvas, const RasterImage& photo, const AlphaMask* alpha) const;

 private:
  void Prepare(const CanvasDesign& design);
  void MakeBlur(const CanvasDesign& design, const RasterImage& source, Rect place, const AlphaMask* alpha);
  void MakeAverage(const RasterImage& source, Rect place, const AlphaMask* alpha);
  // Background and shadow of canvas row y, columns [x0, x1), into out (3 bytes a pixel).
  void PaintRow(uint8_t* out, int y, int x0, int x1) const;
  // The corner cover (0..255) of photo pixel (x, y) in canvas coordinates.
  int Cover(int x, int y) const;

  CanvasLayout layout_;
  CanvasBackground kind_ = CanvasBackground::kColour;
  Bgr colour_ = kWhite;
  int radius_ = 0;  // corner radius in pixels

  // Blur: the small picture and where each canvas column and row reads from it.
  int smallWidth_ = 0;
  int smallHeight_ = 0;
  std::vector<uint8_t> small_;  // BGR
  std::vector<int> columnFrom_;
  std::vector<uint8_t> columnWeight_;
  int scale_ = 1;  // canvas pixels per small pixel

  // Shadow: its rectangle, softness and the opacity by distance, in sixteenths of a pixel.
  bool shadow_ = false;
  Rect shadowRect_;
  int shadowReach_ = 0;  // pixels beyond the rectangle that still darken
  Bgr shadowColour_;
  std::vector<uint8_t> shadowAlpha_;
  int shadowTableMiddle_ = 0;
};

}  // namespace ornalume
