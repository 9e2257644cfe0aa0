// SPDX-License-Identifier: MIT
#include "export/true_preview.h"

#include <cmath>

#include "compose/colour_profile.h"
#include "compose/placement.h"
#include "compose/render_pipeline.h"
#include "compose/resample.h"
#include "export/batch_run.h"

namespace ornalume {

bool FitToView(const RasterImage& composition, int viewWidth, int viewHeight, RasterImage& out, int threads) {
  const double zoom = FitPreviewZoom(composition.Width(), composition.Height(), viewWidth, viewHeight);
  if (zoom >= 100.0) {
    out = composition;
    return true;
  }
  const auto side = [zoom](int length) {
    return std::max(1, static_cast<int>(std::nearbyint(length * zoom / 100.0)));
  };
  return out.Resize(side(composition.Width()), side(composition.Height())) &&
         ResampleLanczos3(composition, out, threads);
}

TruePreviewResult RenderTruePreview(const TruePreviewRequest& request, int threads) {
  TruePreviewResult result;
  result.generation = request.generation;
  if (request.entry.Frame == kFrameUnassigned) {
    result.outcome = kTruePreviewRandomFrame;
    return result;
  }
  PhotoList list;
  list.AddPhotoRow(request.photoPath);
  list.Row(0).Entry = request.entry;
  list.Row(0).Entry.HasSettings = true;
  // No frame is ever drawn at random here (the entry names one), so the generator is never asked.
  BatchRun run(
      list, request.library.View(), request.settings, [](int) { return 0; }, threads);
  const PhotoOutcome outcome = run.ProcessPhoto(0);
  result.outcome = OutcomeNumber(outcome);
  if (outcome == PhotoOutcome::kLoadFailed || outcome == PhotoOutcome::kResampleFailed)
    return result;
  // A frame or logo failure still leaves the canvas the window would show.
  result.outputWidth = run.Canvas().Width();
  result.outputHeight = run.Canvas().Height();
  if (!FitToView(run.Canvas(), request.viewWidth, request.viewHeight, result.picture, threads)) {
    result.outcome = OutcomeNumber(PhotoOutcome::kResampleFailed);
    return result;
  }
  // A composition kept in the photo's own colour space is shown as a colour-managed screen
  // shows the output: the view is sRGB.
  const SourceInfo& source = run.LastSource();
  if (!source.colour_converted && !source.icc_profile.empty()) {
    if (const std::optional<ColourTransform> toSrgb = ColourTransform::ToSrgb(source.icc_profile))
      toSrgb->Apply(result.picture);
  }
  return result;
}

TruePreviewWorker::TruePreviewWorker(std::function<void(TruePreviewResult)> done, int threads)
    : done_(std::move(done)), threads_(threads), thread_([this] { Loop(); }) {}

TruePreviewWorker::~TruePreviewWorker() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
    pending_.reset();
    newest_ = 0;
  }
  wake_.notify_all();
  thread_.join();
}

void TruePreviewWorker::Submit(TruePreviewRequest request) {
  {
    const std::lock_guard lock(mutex_);
    newest_ = request.generation;
    pending_ = std::move(request);
  }
  wake_.notify_all();
}

void TruePreviewWorker::Cancel() {
  const std::lock_guard lock(mutex_);
  pending_.reset();
  newest_ = 0;
  idle_.notify_all();
}

void TruePreviewWorker::WaitIdle() {
  std::unique_lock lock(mutex_);
  idle_.wait(lock, [this] { return !busy_ && !pending_; });
}

void TruePreviewWorker::Loop() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stopping_ || pending_.has_value(); });
    if (stopping_)
      return;
    TruePreviewRequest request = std::move(*pending_);
    pending_.reset();
    busy_ = true;
    lock.unlock();
    TruePreviewResult result = RenderTruePreview(request, threads_);
    lock.lock();
    // Handed over outside the lock, so that the receiver may submit again at once.
    if (!stopping_ && !pending_ && result.generation == newest_) {
      lock.unlock();
      done_(std::move(result));
      lock.lock();
    }
    busy_ = false;
    if (!pending_)
      idle_.notify_all();
  }
}

}  // namespace ornalume
