// SPDX-License-Identifier: MIT
#pragma once

#include <atomic>
#include <future>
#include <memory>
#include <optional>
#include <vector>

#include "compose/raster.h"
#include "compose/resample.h"
#include "compose/resample_work_image.h"
#include "library/frame_skin.h"

namespace ornalume {

// Tiled overlay: the photo at PicDrawPt first, then the border pieces of the bordered frame,
// each blended through the frame picture's mask. No photo is drawn afterwards.
void ComposeTransparent(RasterImage& canvas, const RasterImage& framePicture, const AlphaMask& frameMask,
                        const RasterImage& photo, const FrameSkin& skin);

// Stretched overlay: the photo at PicDrawPt, then the frame picture and its mask resampled each
// on its own to the canvas size and blended over the whole canvas. Stops after the photo when a
// resample cannot start, and returns false then; true when the frame is on.
[[nodiscard]] bool ComposeTransparentFit(RasterImage& canvas, const RasterImage& framePicture,
                                         const AlphaMask& frameMask, const RasterImage& photo,
                                         const FrameSkin& skin, const ResampleSettings& settings);

// A frame picture and its mask smaller or larger than the canvas, stretched to it a band of rows
// at a time as the blend reaches them, so the stretched picture is never held whole.
struct StretchedOverlay {
  BandResampler<3> picture;
  BandResampler<1> mask;
  int threads = 1;
  // Per worker: the band's stretched rows.
  std::vector<RasterImage> pictureBands;
  std::vector<AlphaMask> maskBands;
  // Per worker: which blocks of the mask's row are not clear (see RowShown).
  std::vector<std::vector<uint8_t>> shown;
  // The first passes made ahead on a thread of their own, top to bottom (see
  // PrepareOverlayAhead): every canvas row above preparedTo may be blended. Last, so that the
  // thread is waited for before anything it uses goes.
  bool aheadStarted = false;
  std::atomic<int> preparedTo{0};
  // Canvas rows the feed's part and the finisher's part have passed (a blend of every row passes
  // both). The first passes only rows above both read give their memory to the rows to come.
  std::atomic<int> feedTo{0};
  std::atomic<int> finishTo{0};
  std::atomic<bool> stop{false};
  std::future<void> ready;
  ~StretchedOverlay();
};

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
  // Set for a stretched overlay (instead of blends): it reads the frame picture and mask it was
  // made from, which must stay as they are until the last band is blended.
  std::unique_ptr<StretchedOverlay> stretched;
};

// The tiled overlay's blends for a canvas of that size.
OverlayRows TransparentOverlayRows(const RasterImage& framePicture, const FrameSkin& skin, int canvasWidth,
                                   int canvasHeight);
// The stretched overlay's: the frame picture and its mask each resampled to the canvas size, with
// the bytes ResampleWorkImage gives them; nullopt when the resample cannot start.
std::optional<OverlayRows> TransparentFitOverlayRows(const RasterImage& framePicture,
                                                     const AlphaMask& frameMask, int canvasWidth,
                                                     int canvasHeight, const ResampleSettings& settings);
// Starts making what every band of a stretched overlay reads (the first pass of the picture and
// of its mask) on a thread of its own, top to bottom, when the overlay may take more than one: the
// canvas is cleared and framed and the photo's first rows come meanwhile. A blend waits only for
// the rows it reads. Nothing for other overlays.
void PrepareOverlayAhead(OverlayRows& overlay);
// Gives the rows of a one-to-one frame picture and its mask above canvas row end back to the
// system, a few at a time; their pixels are undefined afterwards, until the picture is loaded
// again. Nothing for other overlays.
void ReleaseBlendedRows(OverlayRows& overlay, RasterImage& framePicture, AlphaMask& frameMask, int end);
// Which of the rows a blend lays the overlay on, where two threads share a stretched overlay's
// rows: the one feeding the photo's rows and the one finishing them.
enum class OverlayShare { kAll, kFeed, kFinisher };
// Whether the two may share the overlay's rows: a stretched overlay made ready ahead. The feed's
// part of a row must be laid before the finisher's part of the same row is asked for.
bool SharesOverlayRows(const OverlayRows& overlay);
// Lays the overlay over canvas rows [begin, end), or the share's part of them (each of the two
// on one thread). Bands follow one another down the canvas.
void BlendOverlayRows(RasterImage& canvas, OverlayRows& overlay, const RasterImage& framePicture,
                      const AlphaMask& frameMask, int begin, int end,
                      OverlayShare share = OverlayShare::kAll);

}  // namespace ornalume
