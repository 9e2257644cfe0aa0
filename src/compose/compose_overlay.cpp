// SPDX-License-Identifier: MIT
#include "compose/compose_overlay.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>

#include "compose/blend.h"
#include "compose/frame_pieces.h"
#include "compose/row_runner.h"

namespace ornalume {

namespace {

// Rows stretched at a time: a band small enough to stay in the cache while it is blended.
constexpr int kStretchedBand = 16;
// Pixels of the mask looked at together for whether the picture is needed under them.
constexpr int kClearRun = 32;
// Fewer rows than this are blended on the calling thread alone: starting threads would cost more.
constexpr int kRowsWorthThreads = 256;

// Whether the mask is clear over the run of pixels from `at`.
bool ClearRun(const uint8_t* alpha, int at, int width) {
  const int n = std::min(kClearRun, width - at);
  uint8_t any = 0;
  for (int i = 0; i < n; ++i)
    any |= alpha[at + i];
  return any == 0;
}

// Row y of the stretched picture, made only under the runs of its mask that are not clear.
void MakeUnderMask(const BandResampler<3>& picture, int y, const uint8_t* alpha, int width, uint8_t* row) {
  for (int x = 0; x < width;) {
    if (ClearRun(alpha, x, width)) {
      x += kClearRun;
      continue;
    }
    int right = x + kClearRun;
    while (right < width && !ClearRun(alpha, right, width))
      right += kClearRun;
    right = std::min(right, width);
    picture.RowPart(y, x, right, row);
    x = right;
  }
}

void BlendStretched(RasterImage& canvas, StretchedOverlay& overlay, int begin, int end) {
  begin = std::max(begin, 0);
  end = std::min(end, canvas.Height());
  if (begin >= end)
    return;
  const int rows = end - begin;
  const int threads = rows >= kRowsWorthThreads ? overlay.threads : 1;
  overlay.picture.PrepareRows(begin, end, threads);
  overlay.mask.PrepareRows(begin, end, threads);
  const int width = canvas.Width();
  RunRowRanges(rows, threads, [&](RowRange range) {
    RasterImage& picture = overlay.pictureBands[static_cast<size_t>(range.worker)];
    AlphaMask& mask = overlay.maskBands[static_cast<size_t>(range.worker)];
    for (int y = begin + range.begin; y < begin + range.end; y += kStretchedBand) {
      const int bandEnd = std::min(begin + range.end, y + kStretchedBand);
      // The picture is made only where the mask shows it: a clear mask leaves the canvas as it is,
      // whatever the picture holds there.
      overlay.mask.Rows(y, bandEnd, mask.Data(), mask.Stride());
      if (overlay.picture.MakesParts()) {
        for (int r = y; r < bandEnd; ++r)
          MakeUnderMask(overlay.picture, r, mask.Row(r - y), width, picture.Row(r - y));
      } else {
        overlay.picture.Rows(y, bandEnd, picture.Data(), picture.Stride());
      }
      BlendWithMaskRows(canvas, {0, y, width, bandEnd}, picture, {0, 0, width, bandEnd - y}, mask, y,
                        bandEnd);
    }
  });
}

}  // namespace

void ComposeTransparent(RasterImage& canvas, const RasterImage& framePicture, const AlphaMask& frameMask,
                        const RasterImage& photo, const FrameSkin& skin) {
  canvas.Draw(photo, skin.PicDrawPt.first, skin.PicDrawPt.second);
  OverlayRows overlay = TransparentOverlayRows(framePicture, skin, canvas.Width(), canvas.Height());
  BlendOverlayRows(canvas, overlay, framePicture, frameMask, 0, canvas.Height());
}

bool ComposeTransparentFit(RasterImage& canvas, const RasterImage& framePicture, const AlphaMask& frameMask,
                           const RasterImage& photo, const FrameSkin& skin,
                           const ResampleSettings& settings) {
  canvas.Draw(photo, skin.PicDrawPt.first, skin.PicDrawPt.second);
  std::optional<OverlayRows> overlay =
      TransparentFitOverlayRows(framePicture, frameMask, canvas.Width(), canvas.Height(), settings);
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

std::optional<OverlayRows> TransparentFitOverlayRows(const RasterImage& framePicture,
                                                     const AlphaMask& frameMask, int canvasWidth,
                                                     int canvasHeight, const ResampleSettings& settings) {
  const Rect all{0, 0, canvasWidth, canvasHeight};
  const bool pictureFits = framePicture.Width() == canvasWidth && framePicture.Height() == canvasHeight;
  const bool maskFits = frameMask.Width() == canvasWidth && frameMask.Height() == canvasHeight;
  if (pictureFits && maskFits)
    return OverlayRows{{{all, all}}, false, true, 0, nullptr};
  if (!PixelCountAllowed(canvasWidth, canvasHeight))
    return std::nullopt;
  try {
    auto stretched = std::make_unique<StretchedOverlay>();
    // The mask is resampled on its own, also when it does not match the picture it came with.
    const auto methodFor = [&](int width, int height) {
      return ChooseResampleMethod(width, height, canvasWidth, canvasHeight, settings.ReFilter);
    };
    if (!stretched->picture.Start(framePicture, canvasWidth, canvasHeight,
                                  methodFor(framePicture.Width(), framePicture.Height())) ||
        !stretched->mask.Start(frameMask, canvasWidth, canvasHeight,
                               methodFor(frameMask.Width(), frameMask.Height())))
      return std::nullopt;
    stretched->mask.ShareTapsWith(stretched->picture);
    stretched->threads = std::max(settings.Threads, 1);
    stretched->pictureBands.resize(static_cast<size_t>(stretched->threads));
    stretched->maskBands.resize(static_cast<size_t>(stretched->threads));
    for (int i = 0; i < stretched->threads; ++i) {
      if (!stretched->pictureBands[static_cast<size_t>(i)].Resize(canvasWidth, kStretchedBand) ||
          !stretched->maskBands[static_cast<size_t>(i)].Resize(canvasWidth, kStretchedBand))
        return std::nullopt;
      // Where the mask is clear the picture is never made: what the blend reads there is set once.
      RasterImage& band = stretched->pictureBands[static_cast<size_t>(i)];
      std::memset(band.Data(), 0, band.ByteSize());
    }
    OverlayRows overlay;
    overlay.stretched = std::move(stretched);
    return overlay;
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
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

void BlendOverlayRows(RasterImage& canvas, OverlayRows& overlay, const RasterImage& framePicture,
                      const AlphaMask& frameMask, int begin, int end) {
  if (overlay.whiten) {
    canvas.Fill({0, begin, canvas.Width(), end}, kWhite);
    return;
  }
  if (overlay.stretched) {
    BlendStretched(canvas, *overlay.stretched, begin, end);
    return;
  }
  for (const OverlayRows::Blend& blend : overlay.blends)
    BlendWithMaskRows(canvas, blend.dest, framePicture, blend.src, frameMask, begin, end);
}

}  // namespace ornalume
