// SPDX-License-Identifier: MIT
#pragma once

#include <optional>

#include "compose/canvas_backdrop.h"
#include "compose/compose_overlay.h"
#include "compose/composition_plan.h"
#include "compose/text/text_mark.h"
#include "compose/work_images.h"

namespace ornalume {

// Takes a composition's canvas rows as they become final, top to bottom.
class CanvasRowSink {
 public:
  virtual ~CanvasRowSink() = default;
  // Canvas rows [0, end) are final. The sink may use them up: their pixels are undefined after.
  virtual void Take(RasterImage& canvas, int end) = 0;
  // Every row was taken.
  virtual void Finish() = 0;
  // The picture will not be kept (a frame or logo that failed), or could not be made whole: why,
  // when the picture itself is at fault; nullptr otherwise.
  virtual void Abandon(const char* why) = 0;

  // A sink that also takes areas final in any order (a plan whose sink is kEncoderAreas): it is
  // told first what waits for the end, then given areas as they become final, then Take with
  // every row and Finish. Such a sink keeps the canvas's pixels as they are.
  virtual bool TakesAreas() const { return false; }
  // Something is still to be drawn over `area`; it is final only at the end.
  virtual void LeaveForLast(Rect /*area*/) {}
  // The canvas's pixels in `area` are final, but for what was left for last.
  virtual void TakeArea(const RasterImage& /*canvas*/, Rect /*area*/) {}
};

// Runs any composition plan on a canvas. The photo comes whole (Run), or as rows that its feed
// writes into the photo's place (Begin, PhotoRowsArrived, Finish): then everything that does not
// wait for the photo is drawn first, and where the plan finishes rows in order each canvas row is
// made final (the layers over the photo laid on, the logo and text once the rows under them are
// final) and handed to the sink as soon as the photo's rows in it are there. Either way the
// canvas gets the same bytes.
class PlanExecutor {
 public:
  PlanExecutor(WorkImages& work, RenderContext& context, const LibraryView& library)
      : work_(work), context_(context), library_(library) {}

  // The whole photo, at the plan's photo size, composed; a render code. The sink, when given,
  // takes the rows at the end.
  int Run(const CompositionPlan& plan, const RasterImage& photo, CanvasRowSink* sink = nullptr);

  // Sizes the canvas for rows to come and draws what does not wait for them. False when the
  // canvas cannot be had; the photo is then not fed. The plan must place the photo on the canvas.
  [[nodiscard]] bool Begin(const CompositionPlan& plan, CanvasRowSink* sink);
  // Whether PhotoRowsArrived finishes rows as they come (else all wait for Finish).
  bool FinishesAhead() const { return ahead_; }
  // Whether PhotoRowsPlaced hands the sink the areas the rows complete (a turned photo).
  bool FinishesAreasAhead() const { return areas_; }
  // The photo's first `rows` rows as stored (before its turn) lie turned in its place. From the
  // feeding thread (or the one it hands rows to); not at the same time as Finish.
  void PhotoRowsPlaced(int rows);
  // The photo's first `rows` rows lie final in its place. From the feeding thread (or the one it
  // hands rows to); not at the same time as Finish.
  void PhotoRowsArrived(int rows);
  // Hands the overlay frame's blend to the feeding thread (OverlayArrived), for a feed whose rows
  // are finished on another thread that has more to do than the feed (the encoder beside a
  // decode). After Begin, before the first row.
  void LayOverlayOnFeed();
  // From the feeding thread, before the rows go on to PhotoRowsArrived: the overlay laid over
  // the photo's first `rows` rows and the canvas rows above them. Nothing unless handed the blend.
  void OverlayArrived(int rows);
  // Whether Begin was called and Finish not yet.
  bool Open() const { return open_; }
  // The photo came whole: every row made final, logo and text, the rest to the sink; a render
  // code. Not whole: the sink is abandoned, and the canvas is left as it is.
  int Finish(bool photoComplete = true);

 private:
  void Start(const CompositionPlan& plan, CanvasRowSink* sink);
  void Fail(int code, bool whiten);
  void DropSink(const char* why);
  void DrawFrameAround(Rect hole);
  void PrepareLogoAndText();
  void DrawBandNow();
  // Canvas rows [begin, end), the photo's rows in them there: the layers over the photo.
  void LayOverPhoto(int begin, int end);
  void LayOverlay(int begin, int end, OverlayShare share = OverlayShare::kAll);
  // Canvas rows [0, end) hold the photo's rows: made final and handed on, as far as they can be.
  void FinishRows(int end);
  // The canvas that is final once the photo's first `rows` stored rows lie turned in its place.
  Rect FinalArea(int rows) const;
  const PreparedTextMark& Text();
  int Complete();

  WorkImages& work_;
  RenderContext& context_;
  LibraryView library_;
  CompositionPlan plan_;
  CanvasRowSink* sink_ = nullptr;
  int code_ = 0;
  bool whitenOnFinish_ = false;  // a failed frame leaves a white canvas, the decoded rows too
  bool open_ = false;
  bool ahead_ = false;
  bool areas_ = false;
  bool textLeft_ = false;                  // the text's area was left for last
  bool bandBeside_ = false;                // a caption band is being drawn beside the feed
  std::optional<CanvasDesign> converted_;  // a canvas frame's design in the photo's colour space
  std::optional<CanvasBackdrop> backdrop_;
  std::optional<OverlayRows> overlay_;
  bool whiten_ = false;  // the frame composes nothing: the photo's rows go white
  // The feeding thread lays the overlay on while rows come; rows above overlaidTo_ have it.
  bool overlayOnFeed_ = false;
  int overlaidTo_ = 0;
  // The feed lays only its part of each row on; the finishing thread the rest.
  bool overlayShared_ = false;
  std::optional<Rect> logo_;
  std::optional<PreparedTextMark> text_;
  int finishedTo_ = 0;
  int textTo_ = 0;
  int takenTo_ = 0;
};

}  // namespace ornalume
