// SPDX-License-Identifier: MIT
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "compose/metadata/photo_metadata.h"
#include "compose/photo_loader.h"
#include "compose/render_pipeline.h"
#include "compose/work_images.h"
#include "export/preview_pipeline.h"
#include "export/run_setup.h"
#include "library/frame_catalogue.h"
#include "library/logo_library.h"

namespace ornalume {

// The preview's engine: the photo loader and the render pipeline over the preview's own work
// images and canvas, reading frames and logos from the library it was given.
class EnginePreview : public PreviewPipeline {
 public:
  // library: the program's one library, owned by start-up; it must outlive the preview. Its
  // catalogue may still be empty here and filled later.
  explicit EnginePreview(const RunLibrary& library);
  ~EnginePreview() override;

  const RunLibrary& Library() const { return run_library_; }

  int LoadPreviewPhoto(const std::string& path, int32_t rotation, bool photoLoaded) override;
  std::string ResolutionText() const override { return resolution_; }
  int RenderPhoto(FrameRef frame, int32_t logoIndex, int32_t logoPos, bool onPhoto) override;
  const RasterImage& Canvas() const override { return context_.CompositionCanvas; }
  void BlankCanvas() override;
  void SetResampleFilter(ResizeFilter filter) override { context_.Resample.ReFilter = filter; }
  void SetLook(const PhotoLook& look) override;
  void SetTruePreviewReceiver(std::function<void(TruePreviewResult)> receiver) override;
  void RequestTruePreview(TruePreviewAsk ask) override;
  void CancelTruePreview() override;
  // Blocks until the true preview worker has nothing left (tests).
  void WaitForTruePreview();

 private:
  const RunLibrary& run_library_;
  LibraryView library_;
  PreviewPhotoState state_;
  WorkImages work_;
  RenderContext context_;
  std::string resolution_;
  PhotoLook look_;
  // The loaded photo's metadata, read for the text watermark (and again when the file changed).
  PhotoMetadata metadata_;
  std::string metadataPath_;
  int64_t metadataAge_ = 0;
  std::function<void(TruePreviewResult)> receiver_;
  std::unique_ptr<TruePreviewWorker> worker_;  // made on the first request
};

}  // namespace ornalume
