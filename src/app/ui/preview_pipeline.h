// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string>

#include "compose/photo_loader.h"
#include "compose/raster.h"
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
  virtual void SetResampleFilter(int /*reFilter*/) {}
};

}  // namespace ornalume
