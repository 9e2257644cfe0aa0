// SPDX-License-Identifier: MIT
#include "compose/compose_overlay.h"

#include "compose/blend.h"
#include "compose/frame_pieces.h"

namespace ornalume {

void ComposeTransparent(RasterImage& canvas, const RasterImage& framePicture, const AlphaMask& frameMask,
                        const RasterImage& photo, const FrameSkin& skin) {
  canvas.Draw(photo, skin.PicDrawPt.first, skin.PicDrawPt.second);
  ComposeTransparentOverPlacedPhoto(canvas, framePicture, frameMask, skin);
}

void ComposeTransparentOverPlacedPhoto(RasterImage& canvas, const RasterImage& framePicture,
                                       const AlphaMask& frameMask, const FrameSkin& skin) {
  ForEachBorderPiece(
      skin, framePicture.Width(), framePicture.Height(), canvas.Width(), canvas.Height(),
      [&](const PieceCopy& piece) {
        const Rect dest{piece.dx, piece.dy, piece.dx + piece.src.Width(), piece.dy + piece.src.Height()};
        BlendWithMask(canvas, dest, framePicture, piece.src, frameMask);
      });
}

bool ComposeTransparentFit(RasterImage& canvas, RasterImage& framePicture, AlphaMask& frameMask,
                           const RasterImage& photo, const FrameSkin& skin, const ResampleSettings& settings,
                           ResampleScratch* scratch) {
  canvas.Draw(photo, skin.PicDrawPt.first, skin.PicDrawPt.second);
  return ComposeTransparentFitOverPlacedPhoto(canvas, framePicture, frameMask, settings, scratch);
}

bool ComposeTransparentFitOverPlacedPhoto(RasterImage& canvas, RasterImage& framePicture,
                                          AlphaMask& frameMask, const ResampleSettings& settings,
                                          ResampleScratch* scratch) {
  const int width = canvas.Width();
  const int height = canvas.Height();
  if (width != framePicture.Width() || height != framePicture.Height()) {
    if (!ResampleWorkImage(framePicture, width, height, settings, scratch))
      return false;
  }
  // The mask is resampled on its own, also when it does not match the picture it came with.
  if (!ResampleWorkImage(frameMask, width, height, settings, scratch))
    return false;
  BlendWithMask(canvas, {0, 0, width, height}, framePicture, {0, 0, width, height}, frameMask);
  return true;
}

}  // namespace ornalume
