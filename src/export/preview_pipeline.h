// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "compose/photo_loader.h"
#include "compose/photo_look.h"
#include "compose/raster.h"
#include "compose/resample_work_image.h"
#include "export/run_setup.h"
#include "export/true_preview.h"
#include "library/frame_skin.h"

namespace ornalume {

// The engine behind the preview: it loads the selected photo (reduced for large JPEGs, cached
// while unchanged), renders it with a frame and logo into its canvas, and says what the status
// bar shows about the photo. The window owns one and never touches pixels itself.
class PreviewPipeline {
 public:
  virtual ~PreviewPipeline() = default;
  // photoLoaded: whether the window still counts the last load as valid (the cache test).
  // Returns a PreviewLoadCode.
  virtual int LoadPreviewPhoto(const std::string& path, int32_t rotation, bool photoLoaded) = 0;
  // Width "x" height, then "x" and the colour depth when known, of the photo loaded last.
  virtual std::string ResolutionText() const = 0;
  virtual int RenderPhoto(FrameRef frame, int32_t logoIndex, int32_t logoPos, bool onPhoto) = 0;
  virtual const RasterImage& Canvas() const = 0;
  // Shrinks the canvas to 1 x 1 (the preview is being blanked).
  virtual void BlankCanvas() = 0;
  // The export options' filter choice, which also governs resampling stretched overlays here.
  virtual void SetResampleFilter(ResizeFilter /*filter*/) {}

  // Camera orientation and logo size for the quick loads and renders to come (a true preview
  // takes its own from its settings).
  virtual void SetLook(const PhotoLook& /*look*/) {}

  // What the window asks of a true preview; the engine adds its library.
  struct TruePreviewAsk {
    uint64_t generation = 0;
    std::string path;
    PhotoEntry entry;
    RunSettings settings;  // ReadRunSettings of the moment
    int viewWidth = 0;
    int viewHeight = 0;
  };
  // Where finished true previews go. Called on a worker thread, so the receiver must hand the
  // result over to its own thread. Set once, before the first request.
  virtual void SetTruePreviewReceiver(std::function<void(TruePreviewResult)> /*receiver*/) {}
  // Starts working out the exact output for the photo in the background; a newer request
  // replaces one not yet finished.
  virtual void RequestTruePreview(TruePreviewAsk /*ask*/) {}
  // Drops whatever is waiting or under way.
  virtual void CancelTruePreview() {}
};

}  // namespace ornalume
