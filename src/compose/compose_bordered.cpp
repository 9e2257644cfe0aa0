// SPDX-License-Identifier: MIT
#include "compose/compose_bordered.h"

#include "compose/frame_pieces.h"

namespace ornalume {

// The pieces are copied first so that the photo, drawn last, lies over any piece reaching into its
// place; canvas pixels that no piece covers keep their fill.
void ComposeBordered(RasterImage& canvas, const RasterImage& framePicture, const RasterImage& photo,
                     const FrameSkin& skin) {
  ForEachBorderPiece(
      skin, framePicture.Width(), framePicture.Height(), canvas.Width(), canvas.Height(),
      [&](const PieceCopy& piece) { canvas.CopyRectFrom(framePicture, piece.src, piece.dx, piece.dy); });
  // The photo is drawn at its own size, with no resampling here.
  canvas.Draw(photo, skin.PicDrawPt.first, skin.PicDrawPt.second);
}

}  // namespace ornalume
