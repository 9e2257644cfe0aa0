// SPDX-License-Identifier: MIT
#include "app/ui/engine_preview.h"

namespace ornalume {

// The catalogue is kept by address, so it must outlive this object. The logos are moved into
// logos_ first, and library_.logos then points at that member rather than at the argument.
EnginePreview::EnginePreview(std::string exeFolder, std::vector<LogoEntry> logos,
                             const FrameCatalogue& catalogue)
    : logos_(std::move(logos)) {
  library_.catalogue = &catalogue;
  library_.skinFolder = SkinFolderOf(exeFolder);
  library_.logoFolder = LogoFolderOf(exeFolder);
  library_.logos = &logos_;
}

int EnginePreview::LoadPreviewPhoto(const std::string& path, int32_t rotation, bool photoLoaded) {
  // The window may have invalidated the photo (another rotation); the loader's cache test must
  // see that.
  state_.PhotoLoaded = photoLoaded;
  // The request stands for a list of one row, selected at index 0, carrying the caller's path and
  // rotation.
  PreviewRequest request;
  request.path = path;
  request.selectedIndex = 0;
  request.rowCount = 1;
  request.rotation = rotation;
  const PreviewLoadOutcome outcome = ornalume::LoadPreviewPhoto(state_, work_, request);
  // resolution_ is replaced after every load, whatever code the loader returns.
  resolution_ = outcome.resolutionText;
  return outcome.code;
}

// Renders from the same work_ that LoadPreviewPhoto hands to the loader, with the canvas context
// and the library set up in the constructor.
int EnginePreview::RenderPhoto(FrameRef frame, int32_t logoIndex, int32_t logoPos, bool onPhoto) {
  return ornalume::RenderPhoto(work_, context_, library_, frame, logoIndex, logoPos, onPhoto);
}

void EnginePreview::BlankCanvas() {
  (void)context_.CompositionCanvas.Resize(1, 1);
}

}  // namespace ornalume
