// SPDX-License-Identifier: MIT
#include "compose/compose_overlay.h"

#include <algorithm>
#include <cstdint>

#include "compose/blend.h"
#include "compose/frame_pieces.h"

namespace ornalume {

void ComposeTransparent(RasterImage& canvas, const RasterImage& framePicture, const AlphaMask& frameMask,
                        const RasterImage& photo, const FrameSkin& skin) {
  canvas.Draw(photo, skin.PicDrawPt.first, skin.PicDrawPt.second);
  BlendOverlayRows(canvas, TransparentOverlayRows(framePicture, skin, canvas.Width(), canvas.Height()),
                   framePicture, frameMask, 0, canvas.Height());
}

bool ComposeTransparentFit(RasterImage& canvas, RasterImage& framePicture, AlphaMask& frameMask,
                           const RasterImage& photo, const FrameSkin& skin, const ResampleSettings& settings,
                           ResampleScratch* scratch) {
  canvas.Draw(photo, skin.PicDrawPt.first, skin.PicDrawPt.second);
  const std::optional<OverlayRows> overlay =
      TransparentFitOverlayRows(framePicture, frameMask, canvas.Width(), canvas.Height(), settings, scratch);
  if (!overlay)
    return false;
  BlendOverlayRows(canvas, *overlay, framePicture, frameMask, 0, canvas.Height());
  return true;
}

OverlayRows TransparentOverlayRows(const RasterImage& framePicture, const FrameSkin& skin, int canvasWidth,
                                   int canvasHeight) {
  OverlayRows overlay;
  ForEachBorderPiece(
      skin, framePicture.Width(), framePicture.Height(), canvasWidth, canvasHeight,
      [&](const PieceCopy& piece) {
        overlay.blends.push_back(
            {{piece.dx, piece.dy, piece.dx + piece.src.Width(), piece.dy + piece.src.Height()}, piece.src});
      });
  return overlay;
}

std::optional<OverlayRows> TransparentFitOverlayRows(RasterImage& framePicture, AlphaMask& frameMask,
                                                     int canvasWidth, int canvasHeight,
                                                     const ResampleSettings& settings,
                                                     ResampleScratch* scratch) {
  if (canvasWidth != framePicture.Width() || canvasHeight != framePicture.Height()) {
    if (!ResampleWorkImage(framePicture, canvasWidth, canvasHeight, settings, scratch))
      return std::nullopt;
  }
  // The mask is resampled on its own, also when it does not match the picture it came with.
  if (!ResampleWorkImage(frameMask, canvasWidth, canvasHeight, settings, scratch))
    return std::nullopt;
  const Rect all{0, 0, canvasWidth, canvasHeight};
  return OverlayRows{{{all, all}}, false, true, 0};
}

void ReleaseBlendedRows(OverlayRows& overlay, RasterImage& framePicture, AlphaMask& frameMask, int end) {
  if (!overlay.oneToOne)
    return;
  // Memory goes back in whole huge pages, so the system is asked again only once another one's
  // worth of the picture is blended.
  constexpr int64_t kHugePage = int64_t{2} << 20;
  const int64_t step = std::max<int64_t>(1, kHugePage / std::max<std::ptrdiff_t>(framePicture.Stride(), 1));
  if (end - overlay.releasedTo < step && end < framePicture.Height())
    return;
  framePicture.DiscardRows(0, end);
  frameMask.DiscardRows(0, end);
  overlay.releasedTo = end;
}

void BlendOverlayRows(RasterImage& canvas, const OverlayRows& overlay, const RasterImage& framePicture,
                      const AlphaMask& frameMask, int begin, int end) {
  if (overlay.whiten) {
    canvas.Fill({0, begin, canvas.Width(), end}, kWhite);
    return;
  }
  for (const OverlayRows::Blend& blend : overlay.blends)
    BlendWithMaskRows(canvas, blend.dest, framePicture, blend.src, frameMask, begin, end);
}

}  // namespace ornalume
