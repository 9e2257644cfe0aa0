// SPDX-License-Identifier: MIT
#include "compose/plan_executor.h"

#include <algorithm>
#include <new>

#include "compose/canvas_render.h"
#include "compose/frame_pieces.h"
#include "compose/orientation.h"
#include "compose/render_pipeline.h"
#include "compose/resample_work_image.h"

namespace ornalume {

namespace {

// Fills the canvas white around the hole, leaving the hole as it is.
void FillAround(RasterImage& canvas, Rect hole) {
  canvas.Fill({0, 0, canvas.Width(), hole.top}, kWhite);
  canvas.Fill({0, hole.top, hole.left, hole.bottom}, kWhite);
  canvas.Fill({hole.right, hole.top, canvas.Width(), hole.bottom}, kWhite);
  canvas.Fill({0, hole.bottom, canvas.Width(), canvas.Height()}, kWhite);
}

// An opaque piece copy that leaves the hole alone: what the photo drawn afterwards would cover.
void CopyOutside(RasterImage& canvas, const RasterImage& src, const PieceCopy& piece, Rect hole) {
  // The destination rectangle, clipped to the canvas and the source as CopyRectFrom would.
  Rect dest{piece.dx, piece.dy, piece.dx + piece.src.Width(), piece.dy + piece.src.Height()};
  const auto copyPart = [&](Rect part) {
    part.left = std::max(part.left, dest.left);
    part.top = std::max(part.top, dest.top);
    part.right = std::min(part.right, dest.right);
    part.bottom = std::min(part.bottom, dest.bottom);
    if (part.Width() <= 0 || part.Height() <= 0)
      return;
    const Rect from{piece.src.left + (part.left - dest.left), piece.src.top + (part.top - dest.top),
                    piece.src.left + (part.right - dest.left), piece.src.top + (part.bottom - dest.top)};
    canvas.CopyRectFrom(src, from, part.left, part.top);
  };
  constexpr int kFar = 1 << 30;
  copyPart({-kFar, -kFar, kFar, hole.top});
  copyPart({-kFar, hole.top, hole.left, hole.bottom});
  copyPart({hole.right, hole.top, kFar, hole.bottom});
  copyPart({-kFar, hole.bottom, kFar, kFar});
}

const ColourTransform* ColourOf(const WorkImages& work) {
  return work.LibraryColour ? &*work.LibraryColour : nullptr;
}

}  // namespace

void PlanExecutor::Start(const CompositionPlan& plan, CanvasRowSink* sink) {
  // A band still being drawn for the last photo writes into the canvas about to be resized.
  context_.Band.Settle();
  plan_ = plan;
  sink_ = sink;
  code_ = kRenderComposed;
  whitenOnFinish_ = false;
  open_ = false;
  ahead_ = false;
  areas_ = false;
  textLeft_ = false;
  bandBeside_ = false;
  converted_.reset();
  backdrop_.reset();
  overlay_.reset();
  whiten_ = false;
  overlayOnFeed_ = false;
  overlaidTo_ = 0;
  overlayShared_ = false;
  logo_.reset();
  text_.reset();
  finishedTo_ = 0;
  textTo_ = 0;
  takenTo_ = 0;
}

void PlanExecutor::DropSink(const char* why) {
  if (sink_ != nullptr)
    sink_->Abandon(why);
  sink_ = nullptr;
  ahead_ = false;
  areas_ = false;
}

void PlanExecutor::Fail(int code, bool whiten) {
  code_ = code;
  if (whiten) {
    context_.CompositionCanvas.FillAll(kWhite);
    whitenOnFinish_ = true;
  }
  DropSink(nullptr);
}

// The ground and a picture frame's pieces, everywhere but the hole (empty: everywhere), and what
// its overlay needs made ready.
void PlanExecutor::DrawFrameAround(Rect hole) {
  RasterImage& canvas = context_.CompositionCanvas;
  if (!LoadFramePicture(work_, *plan_.skin, library_.skinFolder)) {
    FillAround(canvas, hole);
    Fail(kRenderFrameFailed, true);
    return;
  }
  // A stretched overlay's first passes are made beside the canvas's fill, which on a fresh canvas
  // is mostly the system clearing its pages.
  if (plan_.drawing == FrameDrawing::kStretchedOverlay && work_.FrameHasAlpha) {
    overlay_ = TransparentFitOverlayRows(work_.Bitmap_Frame, work_.Mask_Frame, canvas.Width(),
                                         canvas.Height(), context_.Resample);
    if (overlay_)
      PrepareOverlayAhead(*overlay_);
  }
  FillAround(canvas, hole);
  switch (plan_.drawing) {
    case FrameDrawing::kBordered:
      ForEachBorderPiece(*plan_.skin, work_.Bitmap_Frame.Width(), work_.Bitmap_Frame.Height(), canvas.Width(),
                         canvas.Height(), [&](const PieceCopy& piece) {
                           CopyOutside(canvas, work_.Bitmap_Frame, piece, hole);
                         });
      break;
    case FrameDrawing::kTiledOverlay:
      // A frame picture without alpha composes nothing: the canvas stays white, the photo's place too.
      if (work_.FrameHasAlpha)
        overlay_ = TransparentOverlayRows(work_.Bitmap_Frame, *plan_.skin, canvas.Width(), canvas.Height());
      else
        whiten_ = true;
      break;
    case FrameDrawing::kStretchedOverlay:
      // Stretched a band at a time as the blend goes down the canvas (made above). A stretch that
      // cannot start leaves the photo on white without the frame; the logo still follows.
      if (!work_.FrameHasAlpha)
        whiten_ = true;
      break;
    default:
      whiten_ = true;
      break;
  }
}

void PlanExecutor::PrepareLogoAndText() {
  if (code_ != kRenderComposed || !plan_.Has(PlanLayer::kLogo))
    return;
  const PreparedLogo prepared = PrepareLogo(work_, library_, plan_, context_.Resample.Threads);
  logo_ = prepared.place;
  // A logo that fails fails the photo: nothing of it will be saved, so nothing is handed on.
  if (prepared.code != kRenderComposed) {
    code_ = prepared.code;
    DropSink(nullptr);
  }
}

void PlanExecutor::DrawBandNow() {
  if (!plan_.Has(PlanLayer::kCaptionBand))
    return;
  const CanvasDesign& design = converted_ ? *converted_ : plan_.skin->Canvas;
  DrawCanvasBand(context_, library_, design, *plan_.layout, ColourOf(work_));
}

const PreparedTextMark& PlanExecutor::Text() {
  // Laid out on first use: beside a decode that is the thread that encodes, while the decoder
  // goes on (the first text of a program also waits for fontconfig to read its configuration).
  if (!text_)
    text_ = plan_.Has(PlanLayer::kText) ? PrepareTextMarkFor(work_, context_, library_, plan_)
                                        : PreparedTextMark{};
  return *text_;
}

void PlanExecutor::LayOverPhoto(int begin, int end) {
  RasterImage& canvas = context_.CompositionCanvas;
  context_.Band.WaitFor(begin, end);
  if (backdrop_)
    backdrop_->RoundCorners(canvas, begin, end);
  if (overlay_) {
    if (overlayOnFeed_) {
      // While the feeding thread lays the overlay on, every row handed here has its part.
      if (overlayShared_)
        LayOverlay(begin, end, OverlayShare::kFinisher);
    } else if (end > overlaidTo_) {
      // The feed is over (or there was none): the rest of the rows it reached, and those it did not.
      if (overlayShared_ && begin < overlaidTo_)
        LayOverlay(begin, overlaidTo_, OverlayShare::kFinisher);
      LayOverlay(std::max(begin, overlaidTo_), end);
    } else if (overlayShared_) {
      LayOverlay(begin, end, OverlayShare::kFinisher);
    }
  }
  if (whiten_)
    canvas.Fill({0, begin, canvas.Width(), end}, kWhite);
}

void PlanExecutor::LayOverlay(int begin, int end, OverlayShare share) {
  BlendOverlayRows(context_.CompositionCanvas, *overlay_, work_.Bitmap_Frame, work_.Mask_Frame, begin, end,
                   share);
  // A frame picture as large as the canvas: what is blended goes back as the canvas rows do, so
  // the two are not held whole side by side.
  ReleaseBlendedRows(*overlay_, work_.Bitmap_Frame, work_.Mask_Frame, end);
}

void PlanExecutor::LayOverlayOnFeed() {
  overlayOnFeed_ = open_ && overlay_.has_value();
  overlayShared_ = overlayOnFeed_ && SharesOverlayRows(*overlay_);
}

void PlanExecutor::OverlayArrived(int rows) {
  if (!overlayOnFeed_)
    return;
  const int end = std::min(plan_.place.top + rows, context_.CompositionCanvas.Height());
  if (end <= overlaidTo_)
    return;
  LayOverlay(overlaidTo_, end, overlayShared_ ? OverlayShare::kFeed : OverlayShare::kAll);
  overlaidTo_ = end;
}

void PlanExecutor::FinishRows(int end) {
  RasterImage& canvas = context_.CompositionCanvas;
  if (end > finishedTo_) {
    LayOverPhoto(finishedTo_, end);
    finishedTo_ = end;
  }
  // Rows under the logo wait until it is on, once the whole photo is.
  if (logo_)
    end = std::min(end, logo_->top);
  if (sink_ == nullptr || end <= takenTo_)
    return;
  const PreparedTextMark& text = Text();
  if (end > textTo_) {
    PlaceTextMark(canvas, text, textTo_, end);
    textTo_ = end;
  }
  sink_->Take(canvas, end);
  takenTo_ = end;
}

int PlanExecutor::Complete() {
  RasterImage& canvas = context_.CompositionCanvas;
  const int height = canvas.Height();
  // Every row is finished before the logo goes on, as a composition made in one piece would be.
  if (finishedTo_ < height) {
    LayOverPhoto(finishedTo_, height);
    finishedTo_ = height;
  }
  // A caption band that could not be drawn leaves a picture that must not be saved as done.
  if (bandBeside_ && context_.Band.Failed()) {
    if (sink_ == nullptr)
      throw std::bad_alloc();
    DropSink("caption band: out of memory");
  }
  if (logo_) {
    PlaceLogo(work_, canvas, *logo_);
    logo_.reset();
  }
  PlaceTextMark(canvas, Text(), textTo_, height);
  textTo_ = height;
  if (sink_ != nullptr) {
    sink_->Take(canvas, height);
    takenTo_ = height;
    sink_->Finish();
    sink_ = nullptr;
  }
  open_ = false;
  return code_;
}

int PlanExecutor::Run(const CompositionPlan& plan, const RasterImage& photo, CanvasRowSink* sink) {
  Start(plan, sink);
  RasterImage& canvas = context_.CompositionCanvas;
  // A reference past the catalogue cannot come from the tree; it fails like an unloadable frame.
  if (plan_.drawing == FrameDrawing::kUnusable || photo.Width() != plan_.photo.width ||
      photo.Height() != plan_.photo.height) {
    Fail(kRenderFrameFailed, false);
    return code_;
  }
  switch (plan_.drawing) {
    case FrameDrawing::kBarePhoto:
    case FrameDrawing::kPhotoOnly:
      canvas = photo;
      break;
    case FrameDrawing::kCanvas: {
      if (!canvas.Resize(plan_.canvas.width, plan_.canvas.height)) {
        Fail(kRenderFrameFailed, false);
        return code_;
      }
      const CanvasDesign& design = CanvasDesignFor(work_, *plan_.skin, converted_);
      const CanvasLayout& layout = *plan_.layout;
      const AlphaMask* alpha = CanvasPhotoOpacity(work_, context_);
      // A pixel shape may hold the photo smaller than it is: a copy is resampled into its place.
      const RasterImage* placed = &photo;
      RasterImage shrunk;
      AlphaMask shrunkAlpha;
      const Rect& place = plan_.place;
      if (place.Width() != photo.Width() || place.Height() != photo.Height()) {
        shrunk = photo;
        if (!ResampleWorkImage(shrunk, place.Width(), place.Height(), context_.Resample, &context_.Scratch)) {
          Fail(kRenderFrameFailed, true);
          return code_;
        }
        placed = &shrunk;
        if (alpha != nullptr) {
          shrunkAlpha = *alpha;
          alpha = ResampleWorkImage(shrunkAlpha, place.Width(), place.Height(), context_.Resample,
                                    &context_.Scratch)
                      ? &shrunkAlpha
                      : nullptr;
        }
      }
      // The whole photo is at hand: the backdrop is painted first and the photo drawn over it,
      // through its corners and opacity.
      CanvasBackdrop backdrop =
          plan_.backdropFromPhoto
              ? CanvasBackdrop(design, layout, *placed, {0, 0, place.Width(), place.Height()}, alpha)
              : CanvasBackdrop(design, layout);
      if (alpha != nullptr)
        backdrop.LeaveOutShadow();
      backdrop.PaintAround(canvas);
      backdrop.DrawPhoto(canvas, *placed, alpha);
      DrawBandNow();
      break;
    }
    default:
      if (!canvas.Resize(plan_.canvas.width, plan_.canvas.height)) {
        Fail(kRenderFrameFailed, false);
        return code_;
      }
      // A photo reaching past the canvas is drawn over the whole frame, clipped.
      DrawFrameAround(plan_.placeOnCanvas ? plan_.place : Rect{});
      if (code_ != kRenderComposed)
        return code_;
      if (plan_.Has(PlanLayer::kPhoto))
        canvas.Draw(photo, plan_.place.left, plan_.place.top);
      break;
  }
  PrepareLogoAndText();
  return Complete();
}

bool PlanExecutor::Begin(const CompositionPlan& plan, CanvasRowSink* sink) {
  Start(plan, sink);
  RasterImage& canvas = context_.CompositionCanvas;
  if (!plan_.placeOnCanvas || !canvas.Resize(plan_.canvas.width, plan_.canvas.height)) {
    Fail(kRenderFrameFailed, false);
    return false;
  }
  open_ = true;
  switch (plan_.drawing) {
    case FrameDrawing::kBarePhoto:
    case FrameDrawing::kPhotoOnly:
      break;
    case FrameDrawing::kCanvas:
      // A background made from the photo waits for all of it (see Finish).
      if (!plan_.backdropFromPhoto) {
        const CanvasDesign& design = CanvasDesignFor(work_, *plan_.skin, converted_);
        backdrop_.emplace(design, *plan_.layout);
        backdrop_->PaintAround(canvas);
        if (plan_.Has(PlanLayer::kCaptionBand)) {
          // Drawn beside the decode: the frame's own design lives in the catalogue, a converted
          // one and the transform go along with the band, the rest lives in the context.
          bandBeside_ = true;
          const Rect band = plan_.layout->band;
          context_.Band.Start(
              [&context = context_, library = library_, &own = plan_.skin->Canvas, converted = converted_,
               colour = work_.LibraryColour, layout = *plan_.layout] {
                DrawCanvasBand(context, library, converted ? *converted : own, layout,
                               colour ? &*colour : nullptr);
              },
              band.top, band.bottom);
        }
      }
      break;
    default:
      DrawFrameAround(plan_.place);
      break;
  }
  PrepareLogoAndText();
  ahead_ = sink_ != nullptr && plan_.FinishesRowsInOrder();
  areas_ = sink_ != nullptr && sink_->TakesAreas() && plan_.sink == PlanSink::kEncoderAreas &&
           plan_.FinishesAreasAhead();
  // The logo goes on once the whole photo is there.
  if (areas_ && logo_)
    sink_->LeaveForLast(*logo_);
  return true;
}

void PlanExecutor::PhotoRowsArrived(int rows) {
  if (ahead_)
    FinishRows(plan_.place.top + rows);
}

Rect PlanExecutor::FinalArea(int rows) const {
  const Rect& place = plan_.place;
  const bool swapped = OrientationSwapsSides(plan_.turn);
  const int width = swapped ? place.Height() : place.Width();  // as stored
  const int height = swapped ? place.Width() : place.Height();
  rows = std::min(rows, height);
  const PixelPlace a = PlaceAfterOrientation(plan_.turn, width, height, 0, 0);
  const PixelPlace b = PlaceAfterOrientation(plan_.turn, width, height, width - 1, rows - 1);
  const Rect band{place.left + std::min(a.x, b.x), place.top + std::min(a.y, b.y),
                  place.left + std::max(a.x, b.x) + 1, place.top + std::max(a.y, b.y) + 1};
  // The stored rows fill the place from one side; past each side the band shares with the place,
  // the canvas holds the frame, drawn before the first row.
  const RasterImage& canvas = context_.CompositionCanvas;
  return {band.left == place.left ? 0 : band.left, band.top == place.top ? 0 : band.top,
          band.right == place.right ? canvas.Width() : band.right,
          band.bottom == place.bottom ? canvas.Height() : band.bottom};
}

void PlanExecutor::PhotoRowsPlaced(int rows) {
  if (!areas_ || rows <= 0)
    return;
  // The text is laid out here, on the thread beside the feed, as FinishRows does.
  if (!textLeft_) {
    textLeft_ = true;
    const Rect text = Text().Bounds();
    if (text.Width() > 0 && text.Height() > 0)
      sink_->LeaveForLast(text);
  }
  sink_->TakeArea(context_.CompositionCanvas, FinalArea(rows));
}

int PlanExecutor::Finish(bool photoComplete) {
  if (!open_)
    return code_;
  // The feed is over: the rows it did not reach get the overlay here.
  overlayOnFeed_ = false;
  RasterImage& canvas = context_.CompositionCanvas;
  if (!photoComplete) {
    context_.Band.Settle();
    DropSink(nullptr);
    open_ = false;
    return code_;
  }
  if (whitenOnFinish_) {
    // The decode wrote into the photo's place of a canvas whose frame failed.
    canvas.FillAll(kWhite);
    open_ = false;
    return code_;
  }
  if (plan_.drawing == FrameDrawing::kCanvas && plan_.backdropFromPhoto) {
    const CanvasDesign& design = CanvasDesignFor(work_, *plan_.skin, converted_);
    backdrop_.emplace(design, *plan_.layout, canvas, plan_.place, nullptr);
    backdrop_->PaintAround(canvas);
    DrawBandNow();
  }
  return Complete();
}

}  // namespace ornalume
