// SPDX-License-Identifier: MIT
#include "compose/composition_plan.h"

#include <algorithm>

#include "compose/canvas_backdrop.h"
#include "compose/orientation.h"
#include "compose/resample_work_image.h"

namespace ornalume {

// A plain search of the layer list, which holds at most a handful of entries.
bool CompositionPlan::Has(PlanLayer layer) const {
  return std::find(layers.begin(), layers.end(), layer) != layers.end();
}

// kNothing counts as needing a picture too, although it composes only white; canvas frames, frames
// -1 and 0 and unusable plans draw without one.
bool CompositionPlan::NeedsFramePicture() const {
  return drawing == FrameDrawing::kBordered || drawing == FrameDrawing::kTiledOverlay ||
         drawing == FrameDrawing::kStretchedOverlay || drawing == FrameDrawing::kNothing;
}

// Rows come out final in order only for an upright photo on a usable plan whose canvas backdrop
// does not wait for the whole photo.
bool CompositionPlan::FinishesRowsInOrder() const {
  return drawing != FrameDrawing::kUnusable && turn == kOrientationNormal && !backdropFromPhoto;
}

// Only for a turned photo, and only where nothing but the logo and text is laid over it; overlay,
// canvas and kNothing drawings never qualify.
bool CompositionPlan::FinishesAreasAhead() const {
  return turn != kOrientationNormal &&
         (drawing == FrameDrawing::kBarePhoto || drawing == FrameDrawing::kPhotoOnly ||
          drawing == FrameDrawing::kBordered);
}

namespace {

// Without rules the photo keeps its decoded size; without a skin (frames -1 and 0, or a frame the
// catalogue lacks) no extra space is counted; canvas frames size from their definition.
Size TargetOf(const FrameSkin* skin, Size photo, const ResizeRules* rules) {
  if (rules == nullptr)
    return photo;
  if (skin == nullptr)
    return ComputeTargetSize(photo, *rules, std::nullopt);
  if (skin->SkinType == kSkinCanvas)
    return ComputeCanvasTargetSize(photo, *rules, skin->Canvas);
  return ComputeTargetSize(photo, *rules, skin->ExtraSpace);
}

// What a frame of a picture kind draws; a direction or kind it does not know composes nothing.
FrameDrawing PictureDrawing(const FrameSkin& skin) {
  // Any nonzero direction composes nothing, whatever the kind.
  if (skin.Direction != 0)
    return FrameDrawing::kNothing;
  switch (skin.SkinType) {
    case kSkinBordered:
      return FrameDrawing::kBordered;
    case kSkinTransparent:
      return FrameDrawing::kTiledOverlay;
    case kSkinTransparentFit:
      return FrameDrawing::kStretchedOverlay;
    default:
      return FrameDrawing::kNothing;
  }
}

// Fills drawing, canvas and place; it returns leaving drawing at kUnusable when the skin is
// missing, the canvas layout fails, or the canvas size is refused.
void Geometry(CompositionPlan& plan) {
  const PhotoSize photo = plan.photo;
  if (plan.frame <= 0) {
    plan.drawing = plan.frame == kFrameUnassigned ? FrameDrawing::kBarePhoto : FrameDrawing::kPhotoOnly;
    plan.canvas = photo;
    plan.place = {0, 0, photo.width, photo.height};
    plan.placeOnCanvas = true;
    return;
  }
  const FrameSkin* skin = plan.skin;
  if (skin == nullptr)
    return;  // kUnusable
  if (skin->SkinType == kSkinCanvas) {
    plan.layout = LayOutCanvas(skin->Canvas, {photo.width, photo.height});
    if (!plan.layout)
      return;
    plan.drawing = FrameDrawing::kCanvas;
    plan.canvas = {plan.layout->canvasWidth, plan.layout->canvasHeight};
    plan.place = plan.layout->photo;
    // A photo that a pixel shape holds smaller is resampled into its place: no place to decode to.
    plan.placeOnCanvas = plan.place.Width() == photo.width && plan.place.Height() == photo.height;
    plan.backdropFromPhoto = CanvasBackdrop::NeedsPhoto(skin->Canvas);
    return;
  }
  // Summed in 64 bits so that a large extra space cannot overflow before the size check.
  const int64_t width = int64_t{photo.width} + skin->ExtraSpace.first;
  const int64_t height = int64_t{photo.height} + skin->ExtraSpace.second;
  // Extra space that shrinks the canvas to nothing (or beyond what we hold) cannot be composed.
  if (!PixelCountAllowed(width, height))
    return;
  plan.drawing = PictureDrawing(*skin);
  plan.canvas = {static_cast<int>(width), static_cast<int>(height)};
  const int64_t x = skin->PicDrawPt.first;
  const int64_t y = skin->PicDrawPt.second;
  plan.place = {static_cast<int>(x), static_cast<int>(y), static_cast<int>(x + photo.width),
                static_cast<int>(y + photo.height)};
  // For example, photo 800x600, ExtraSpace (100, 80), PicDrawPt (50, 40): canvas 900x680, place
  // {50, 40, 850, 640}, and 850 <= 900 and 640 <= 680 make it true; negative extra space can make
  // it false.
  plan.placeOnCanvas = x >= 0 && y >= 0 && x + photo.width <= width && y + photo.height <= height;
}

// The layers follow from drawing alone, plus the caption band, logo and text.
std::vector<PlanLayer> LayersOf(const CompositionPlan& plan) {
  std::vector<PlanLayer> layers;
  switch (plan.drawing) {
    case FrameDrawing::kUnusable:
      return layers;
    // Returns at once, so a bare photo never gets the logo or text.
    case FrameDrawing::kBarePhoto:
      return {PlanLayer::kPhoto};
    case FrameDrawing::kPhotoOnly:
      layers = {PlanLayer::kPhoto};
      break;
    case FrameDrawing::kBordered:
      layers = {PlanLayer::kWhiteGround, PlanLayer::kFramePieces, PlanLayer::kPhoto};
      break;
    case FrameDrawing::kTiledOverlay:
    case FrameDrawing::kStretchedOverlay:
      layers = {PlanLayer::kWhiteGround, PlanLayer::kPhoto, PlanLayer::kOverlay};
      break;
    case FrameDrawing::kNothing:
      layers = {PlanLayer::kWhiteGround};
      break;
    case FrameDrawing::kCanvas:
      layers = {PlanLayer::kBackdrop, PlanLayer::kPhoto, PlanLayer::kRoundedCorners};
      // The caption band is a layer only when the layout gives it height.
      if (plan.layout->band.Height() > 0)
        layers.push_back(PlanLayer::kCaptionBand);
      break;
  }
  // A logo is drawn only when one is chosen and its position is not negative.
  if (plan.logo.logo > 0 && plan.logo.position >= 0)
    layers.push_back(PlanLayer::kLogo);
  if (plan.text)
    layers.push_back(PlanLayer::kText);
  return layers;
}

// Without a row source the photo comes whole (the default choice).
FeedChoice ChooseFeed(const CompositionPlan& plan, bool rowSource, ResizeFilter reFilter) {
  if (!rowSource)
    return {};
  const ResampleMethod method = ChooseResampleMethod(plan.upright.width, plan.upright.height,
                                                     plan.photo.width, plan.photo.height, reFilter);
  // With no resample the rows go straight into the place, but only when the place lies wholly on
  // the canvas.
  if (method == ResampleMethod::kNone)
    return plan.placeOnCanvas ? FeedChoice{PhotoFeed::kPlacedRows, false} : FeedChoice{};
  // A turned photo's rows are turned in the resampler, which runs the upright picture's passes.
  if (!PixelCountAllowed(plan.photo.width, plan.photo.height))
    return {};
  return {PhotoFeed::kStreamedShrink, method == ResampleMethod::kLanczos3};
}

}  // namespace

// The steps depend on one another in this order: Geometry needs the skin and target size, LayersOf
// needs drawing and layout, ChooseFeed needs placeOnCanvas, and the sink needs the feed.
CompositionPlan MakeCompositionPlan(const LibraryView& library, const PlanInput& input) {
  CompositionPlan plan;
  plan.frame = input.frame;
  // A missing catalogue or unknown frame leaves skin null, which Geometry turns into kUnusable.
  plan.skin =
      input.frame > 0 && library.catalogue != nullptr ? library.catalogue->Find(input.frame) : nullptr;
  plan.upright = input.upright;
  plan.turn = input.turn;
  const Size target = TargetOf(plan.skin, {input.upright.width, input.upright.height}, input.rules);
  plan.photo = {target.width, target.height};
  plan.logo = input.logo;
  // Frame -1 never takes text, even when it is asked for.
  plan.text = input.text && input.frame != kFrameUnassigned;
  Geometry(plan);
  plan.layers = LayersOf(plan);
  plan.feed = ChooseFeed(plan, input.rowSource, input.reFilter);
  // Rows go to the encoder as they become final only where they are fed into the canvas: in
  // order, or turned to an encoder that takes areas in any order.
  plan.sink = PlanSink::kCanvas;
  // Any case not matched keeps kCanvas: the canvas is made whole and encoded afterwards.
  if (input.sink == PlanSink::kEncoderRows && plan.FeedsRowsIntoCanvas()) {
    if (plan.FinishesRowsInOrder())
      plan.sink = PlanSink::kEncoderRows;
    else if (input.encoderTakesAreas && plan.FinishesAreasAhead())
      plan.sink = PlanSink::kEncoderAreas;
  }
  return plan;
}

}  // namespace ornalume
