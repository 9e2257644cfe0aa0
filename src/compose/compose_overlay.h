// SPDX-License-Identifier: MIT
#pragma once

#include "compose/raster.h"
#include "compose/resample_work_image.h"
#include "library/frame_skin.h"

namespace ornalume {

// Tiled overlay: the photo at PicDrawPt first, then the border pieces of the bordered frame,
// each blended through the frame picture's mask. No photo is drawn afterwards.
void ComposeTransparent(RasterImage& canvas, const RasterImage& framePicture, const AlphaMask& frameMask,
                        const RasterImage& photo, const FrameSkin& skin);

// Stretched overlay: the photo at PicDrawPt, then the frame picture and its mask resampled each
// on its own to the canvas size (in place; the caller reloads them for the next render) and
// blended over the whole canvas. Stops after the photo when a resample fails, and returns false
// then; true when the frame is on.
[[nodiscard]] bool ComposeTransparentFit(RasterImage& canvas, RasterImage& framePicture, AlphaMask& frameMask,
                                         const RasterImage& photo, const FrameSkin& skin,
                                         const ResampleSettings& settings,
                                         ResampleScratch* scratch = nullptr);

// The same two, for a canvas that already shows the photo at its place.
void ComposeTransparentOverPlacedPhoto(RasterImage& canvas, const RasterImage& framePicture,
                                       const AlphaMask& frameMask, const FrameSkin& skin);
[[nodiscard]] bool ComposeTransparentFitOverPlacedPhoto(RasterImage& canvas, RasterImage& framePicture,
                                                        AlphaMask& frameMask,
                                                        const ResampleSettings& settings,
                                                        ResampleScratch* scratch = nullptr);

}  // namespace ornalume
