// SPDX-License-Identifier: MIT
#pragma once

#include "compose/raster.h"
#include "library/frame_skin.h"

namespace ornalume {

// Builds the border of a bordered frame on the canvas from the eight pieces of the frame picture
// (corners once, edge tiles repeated, remainders cut from the tile's start), then draws the photo
// over it at PicDrawPt. The canvas is already sized and filled; uncovered pixels keep that fill.
void ComposeBordered(RasterImage& canvas, const RasterImage& framePicture, const RasterImage& photo,
                     const FrameSkin& skin);

}  // namespace ornalume
