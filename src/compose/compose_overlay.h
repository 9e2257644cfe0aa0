// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <vector>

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

// An overlay frame laid over a placed photo band by band, as its rows become final: the blends
// the two functions above make, in their order (they are made of these). Each band gets the
// bytes the whole blend gives it, whatever the bands.
struct OverlayRows {
  struct Blend {
    Rect dest;
    Rect src;
  };
  std::vector<Blend> blends;
  // A frame picture without alpha composes nothing: the canvas stays white, the photo's place too.
  bool whiten = false;
  // The frame picture lies one to one on the canvas (stretched to it): its rows above the last
  // band blended are read no more and may go back to the system (see ReleaseBlendedRows).
  bool oneToOne = false;
  int releasedTo = 0;
};

// The tiled overlay's blends for a canvas of that size.
OverlayRows TransparentOverlayRows(const RasterImage& framePicture, const FrameSkin& skin, int canvasWidth,
                                   int canvasHeight);
// The stretched overlay's: the frame picture and its mask are resampled to the canvas size first,
// as ComposeTransparentFit does; nullopt when a resample fails.
std::optional<OverlayRows> TransparentFitOverlayRows(RasterImage& framePicture, AlphaMask& frameMask,
                                                     int canvasWidth, int canvasHeight,
                                                     const ResampleSettings& settings,
                                                     ResampleScratch* scratch = nullptr);
// Gives the rows of a one-to-one frame picture and its mask above canvas row end back to the
// system, a few at a time; their pixels are undefined afterwards, until the picture is loaded
// again. Nothing for other overlays.
void ReleaseBlendedRows(OverlayRows& overlay, RasterImage& framePicture, AlphaMask& frameMask, int end);
// Lays the overlay over canvas rows [begin, end).
void BlendOverlayRows(RasterImage& canvas, const OverlayRows& overlay, const RasterImage& framePicture,
                      const AlphaMask& frameMask, int begin, int end);

}  // namespace ornalume
