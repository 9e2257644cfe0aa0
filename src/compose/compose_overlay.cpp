// SPDX-License-Identifier: MIT
#include "compose/compose_overlay.h"

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>
#include <system_error>

#include "compose/blend.h"
#include "compose/frame_pieces.h"
#include "compose/row_runner.h"

namespace ornalume {

namespace {

// Rows stretched at a time: a band small enough to stay in the cache while it is blended.
constexpr int kStretchedBand = 16;
// Fewer rows than this are blended on the calling thread alone: starting threads would cost more.
constexpr int kRowsWorthThreads = 256;
constexpr int kBlock = BandResampler<1>::kClearBlock;
// Canvas rows made ready ahead at a time: the first blend waits for no more than these.
constexpr int kPreparedAtOnce = 64;
// Canvas rows whose first passes are kept at once: the finishing thread may lag the feed by
// most of them before the feed waits for it.
constexpr int kKeptRows = 512;

// Of every four bands, how many the finishing thread lays on where the two share the rows.
constexpr int kFinisherBands = 3;

// Raises a count of rows passed that only one thread at a time writes, and wakes whoever waits.
void Passed(std::atomic<int>& to, int end) {
  if (end > to.load(std::memory_order_relaxed)) {
    to.store(end, std::memory_order_release);
    to.notify_all();
  }
}

bool FinisherBand(int y) {
  return (y / kStretchedBand) % 4 < kFinisherBands;
}

// Whether alpha is zero over [left, right).
bool Clear(const uint8_t* alpha, int left, int right) {
  uint64_t any = 0;
  int i = left;
  for (; i + 8 <= right; i += 8) {
    uint64_t eight;
    std::memcpy(&eight, alpha + i, sizeof eight);
    any |= eight;
  }
  for (; i < right; ++i)
    any |= alpha[i];
  return any == 0;
}

// Calls span(left, right) for each run of the row's blocks that are shown.
template <typename Span>
void ForEachShownRun(const uint8_t* shown, int blocks, int width, Span&& span) {
  for (int b = 0; b < blocks;) {
    if (shown[b] == 0) {
      ++b;
      continue;
    }
    int e = b + 1;
    while (e < blocks && shown[e] != 0)
      ++e;
    span(b * kBlock, std::min(width, e * kBlock));
    b = e;
  }
}

// One chunk of BlendStretched, its first passes made.
void BlendStretchedChunk(RasterImage& canvas, StretchedOverlay& overlay, int begin, int end,
                         OverlayShare share, int threads, int width, int blocks, bool parts) {
  const int rows = end - begin;
  RunRowRanges(rows, threads, [&](RowRange range) {
    // Shared, each thread has a worker's scratch of its own.
    const size_t worker = share == OverlayShare::kFinisher ? 1 : static_cast<size_t>(range.worker);
    RasterImage& picture = overlay.pictureBands[worker];
    AlphaMask& mask = overlay.maskBands[worker];
    uint8_t* shown = overlay.shown[worker].data();
    // Bands start at multiples of the band height, so a shared band is all of one part.
    for (int y = begin + range.begin; y < begin + range.end;) {
      const int bandEnd = std::min({begin + range.end, (y / kStretchedBand + 1) * kStretchedBand});
      const bool skip = share != OverlayShare::kAll && FinisherBand(y) != (share == OverlayShare::kFinisher);
      if (skip) {
        y = bandEnd;
        continue;
      }
      if (!parts)
        overlay.picture.Rows(y, bandEnd, picture.Data(), picture.Stride());
      // A row at a time, its mask, picture and canvas rows are still in the cache for the blend.
      for (int r = y; r < bandEnd; ++r) {
        uint8_t* alpha = mask.Row(0);
        overlay.mask.RowShown(r, alpha, shown);
        // A block the taps could not rule out may still come out clear.
        for (int b = 0; b < blocks; ++b) {
          if (shown[b] != 0 && Clear(alpha, b * kBlock, std::min(width, (b + 1) * kBlock)))
            shown[b] = 0;
        }
        uint8_t* source = picture.Row(parts ? 0 : r - y);
        uint8_t* d = canvas.Row(r);
        ForEachShownRun(shown, blocks, width, [&](int left, int right) {
          if (parts)
            overlay.picture.RowPart(r, left, right, source);
          const std::ptrdiff_t at = 3 * static_cast<std::ptrdiff_t>(left);
          BlendMaskedRow(d + at, source + at, alpha + left, right - left);
        });
      }
      y = bandEnd;
    }
  });
}

// The mask is stretched only where its rows are not clear, the picture only where the mask is
// not, and only those blocks are blended: a clear mask leaves the canvas as it is, whatever the
// picture holds there.
void BlendStretched(RasterImage& canvas, StretchedOverlay& overlay, int begin, int end, OverlayShare share) {
  begin = std::max(begin, 0);
  end = std::min(end, canvas.Height());
  if (begin >= end)
    return;
  const int width = canvas.Width();
  const int blocks = overlay.mask.ClearBlocks();
  const bool parts = overlay.picture.MakesParts();
  const int threads = share == OverlayShare::kAll && end - begin >= kRowsWorthThreads ? overlay.threads : 1;
  // A chunk at a time, so that only the first passes a chunk reads need to be kept.
  const int chunkRows = threads > 1 ? kRowsWorthThreads : kPreparedAtOnce;
  for (int chunk = begin; chunk < end;) {
    const int chunkEnd = std::min(end, chunk + chunkRows);
    if (overlay.aheadStarted) {
      for (int made = overlay.preparedTo.load(std::memory_order_acquire); made < chunkEnd;
           made = overlay.preparedTo.load(std::memory_order_acquire))
        overlay.preparedTo.wait(made, std::memory_order_acquire);
    } else {
      overlay.picture.Release(chunk);
      overlay.mask.Release(chunk);
      overlay.picture.PrepareRows(chunk, chunkEnd, threads);
      overlay.mask.PrepareRows(chunk, chunkEnd, threads);
    }
    BlendStretchedChunk(canvas, overlay, chunk, chunkEnd, share, threads, width, blocks, parts);
    if (share != OverlayShare::kFinisher)
      Passed(overlay.feedTo, chunkEnd);
    if (share != OverlayShare::kFeed)
      Passed(overlay.finishTo, chunkEnd);
    chunk = chunkEnd;
  }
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
    stretched->mask.TrackClearBlocks();
    stretched->picture.KeepRowsFor(kKeptRows);
    stretched->mask.KeepRowsFor(kKeptRows);
    // Settled here, where running out of memory still leaves the frame off: the bands, on
    // whatever thread, then allocate nothing. The picture first: the mask takes its taps.
    stretched->picture.Settle();
    stretched->mask.Settle();
    stretched->threads = std::max(settings.Threads, 1);
    stretched->pictureBands.resize(static_cast<size_t>(stretched->threads));
    stretched->maskBands.resize(static_cast<size_t>(stretched->threads));
    stretched->shown.assign(static_cast<size_t>(stretched->threads),
                            std::vector<uint8_t>(static_cast<size_t>(stretched->mask.ClearBlocks())));
    // A row at a time where the picture is made in parts, else a band.
    const int bandRows = stretched->picture.MakesParts() ? 1 : kStretchedBand;
    for (int i = 0; i < stretched->threads; ++i) {
      if (!stretched->pictureBands[static_cast<size_t>(i)].Resize(canvasWidth, bandRows) ||
          !stretched->maskBands[static_cast<size_t>(i)].Resize(canvasWidth, 1))
        return std::nullopt;
    }
    OverlayRows overlay;
    overlay.stretched = std::move(stretched);
    return overlay;
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
}

StretchedOverlay::~StretchedOverlay() {
  // A thread waiting for room wakes to a count that moved.
  stop.store(true, std::memory_order_relaxed);
  for (std::atomic<int>* to : {&feedTo, &finishTo}) {
    to->store(std::numeric_limits<int>::max(), std::memory_order_release);
    to->notify_all();
  }
}

void PrepareOverlayAhead(OverlayRows& overlay) {
  if (!overlay.stretched || overlay.stretched->threads < 2)
    return;
  StretchedOverlay& stretched = *overlay.stretched;
  try {
    stretched.ready = std::async(std::launch::async, [&stretched] {
      const int height = stretched.picture.Height();
      for (int y = 0; y < height;) {
        const int end = std::min(height, y + kPreparedAtOnce);
        // Room is made as both parts pass rows.
        for (;;) {
          if (stretched.stop.load(std::memory_order_relaxed))
            return;
          const int feed = stretched.feedTo.load(std::memory_order_acquire);
          const int finish = stretched.finishTo.load(std::memory_order_acquire);
          stretched.picture.Release(std::min(feed, finish));
          stretched.mask.Release(std::min(feed, finish));
          if (stretched.picture.HasRoomFor(y, end) && stretched.mask.HasRoomFor(y, end))
            break;
          if (feed <= finish)
            stretched.feedTo.wait(feed, std::memory_order_acquire);
          else
            stretched.finishTo.wait(finish, std::memory_order_acquire);
        }
        stretched.picture.PrepareRows(y, end);
        stretched.mask.PrepareRows(y, end);
        stretched.preparedTo.store(end, std::memory_order_release);
        stretched.preparedTo.notify_all();
        y = end;
      }
    });
    stretched.aheadStarted = true;
  } catch (const std::system_error&) {
    // No thread to be had: the bands make what they read as they come.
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

bool SharesOverlayRows(const OverlayRows& overlay) {
  return overlay.stretched && overlay.stretched->aheadStarted;
}

void BlendOverlayRows(RasterImage& canvas, OverlayRows& overlay, const RasterImage& framePicture,
                      const AlphaMask& frameMask, int begin, int end, OverlayShare share) {
  if (overlay.whiten) {
    canvas.Fill({0, begin, canvas.Width(), end}, kWhite);
    return;
  }
  assert(share == OverlayShare::kAll || SharesOverlayRows(overlay));
  if (overlay.stretched) {
    BlendStretched(canvas, *overlay.stretched, begin, end, share);
    return;
  }
  for (const OverlayRows::Blend& blend : overlay.blends)
    BlendWithMaskRows(canvas, blend.dest, framePicture, blend.src, frameMask, begin, end);
}

}  // namespace ornalume
