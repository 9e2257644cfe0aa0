// SPDX-License-Identifier: MIT
#pragma once

#include <optional>

#include "compose/raster.h"
#include "library/canvas_frame.h"

namespace ornalume {

// The size of a photo or a box, in pixels.
struct CanvasSize {
  int width = 0;
  int height = 0;
  friend bool operator==(const CanvasSize&, const CanvasSize&) = default;
};

// Where everything of a canvas frame goes. Lengths given in percent of the short side s of the
// photo as placed become pixels as round(percent * s / 100), halves away from zero.
//
// The least canvas is the photo with its margins and its caption band:
//   width  = left + photo width + right
//   height = top + photo height + band + bottom   (the band touches the photo's lower or upper edge)
// A ratio shape W:H keeps the side that is already too long for the ratio and grows the other to
// round(side * ratio), never below the least canvas. A pixel shape is the canvas. What the shape
// adds beyond the least canvas goes to both sides evenly, an odd pixel to the right or bottom, so
// the photo with its band is centred in the room the margins leave.
struct CanvasLayout {
  int canvasWidth = 0;
  int canvasHeight = 0;
  Rect photo;         // the photo's place; its size is the photo's unless a pixel shape shrank it
  Rect band;          // the caption band: the photo's width, the band's height; empty without one
  int shortSide = 0;  // of the photo as placed
};

// The pixels of `percent` of the short side.
int PercentOf(double percent, int shortSide);

// The layout for a photo of the given size, or nullopt when the canvas would exceed the largest
// picture we hold. A photo too large for a pixel shape is placed at FitPhotoToBox's size.
std::optional<CanvasLayout> LayOutCanvas(const CanvasDesign& design, CanvasSize photo);

// The largest photo of the given photo's proportions, no larger than it, whose canvas (for a pixel
// shape: whose least canvas) fits the box. Its long side starts from the proportional estimate,
// then grows one pixel at a time while the photo still fits with its rounded margins, or shrinks
// until it does; the short side follows as round(long * short / long of the photo), halves to the
// even neighbour. nullopt when not even a photo of one pixel fits.
std::optional<CanvasSize> FitPhotoToBox(const CanvasDesign& design, CanvasSize photo, CanvasSize box);

}  // namespace ornalume
