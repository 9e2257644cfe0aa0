// SPDX-License-Identifier: MIT
#include "export/engine_preview.h"

namespace ornalume {

// run_library_ is the reference each true preview request carries to the worker; library_ is the
// view this object's own renders read frames and logos through.
EnginePreview::EnginePreview(const RunLibrary& library) : run_library_(library), library_(library.View()) {}

EnginePreview::~EnginePreview() = default;  // the worker finishes and joins first

// The request poses as a one-row list with row 0 selected, and auto-orientation follows the look
// last given to SetLook, so SetLook must come before the load for it to apply.
int EnginePreview::LoadPreviewPhoto(const std::string& path, int32_t rotation, bool photoLoaded) {
  // The window may have invalidated the photo (another rotation); the loader's cache test must
  // see that.
  state_.PhotoLoaded = photoLoaded;
  PreviewRequest request;
  request.path = path;
  request.selectedIndex = 0;
  request.rowCount = 1;
  request.rotation = rotation;
  request.autoOrient = look_.AutoOrient;
  const PreviewLoadOutcome outcome = ornalume::LoadPreviewPhoto(state_, work_, request);
  // Origin takes the photo's full size that the loader left in state_, not the size of the reduced
  // preview decode.
  context_.Origin = {path, rotation, state_.PhotoWidth, state_.PhotoHeight};
  resolution_ = outcome.resolutionText;
  return outcome.code;
}

// The text content is cleared on every render and rebuilt only while the text mark is active and a
// photo is loaded, so an inactive mark never shows stale text.
int EnginePreview::RenderPhoto(FrameRef frame, int32_t logoIndex, int32_t logoPos, bool onPhoto) {
  context_.Text = look_.Text;
  context_.TextContent.clear();
  if (look_.Text.Active() && state_.PhotoLoaded) {
    // Metadata is read again only when the cached photo's path or age differs from the last read,
    // so repeated renders of one unchanged file reuse it.
    if (metadataPath_ != state_.CachedPhotoPath || metadataAge_ != state_.CachedPhotoAge) {
      metadata_ = ReadPhotoMetadata(state_.CachedPhotoPath);
      metadataPath_ = state_.CachedPhotoPath;
      metadataAge_ = state_.CachedPhotoAge;
    }
    // The photo's own size for {Width} and {Height}, not the reduced one the preview decoded.
    context_.TextContent =
        TextMarkContent(look_.Text, metadata_, look_.Fields, state_.PhotoWidth, state_.PhotoHeight);
  }
  return ornalume::RenderPhoto(work_, context_, library_, frame, logoIndex, logoPos, onPhoto);
}

// The canvas is shrunk to one pixel rather than released; the result of the resize is ignored.
void EnginePreview::BlankCanvas() {
  (void)context_.CompositionCanvas.Resize(1, 1);
}

}  // namespace ornalume

namespace ornalume {

void EnginePreview::SetLook(const PhotoLook& look) {
  look_ = look;
  context_.LogoScale = look.LogoScale;
  context_.Fields = look.Fields;
}

void EnginePreview::SetTruePreviewReceiver(std::function<void(TruePreviewResult)> receiver) {
  receiver_ = std::move(receiver);
}

// Without a receiver, nothing is submitted; the worker is made on the first request and reads
// receiver_ each time it delivers a result.
void EnginePreview::RequestTruePreview(TruePreviewAsk ask) {
  if (!receiver_)
    return;
  if (!worker_) {
    worker_ = std::make_unique<TruePreviewWorker>(
        [this](TruePreviewResult result) { receiver_(std::move(result)); });
  }
  // The path and the settings are moved out of the ask; the library goes as the shared reference
  // rather than this preview's view.
  TruePreviewRequest request;
  request.generation = ask.generation;
  request.photoPath = std::move(ask.path);
  request.entry = ask.entry;
  request.settings = std::move(ask.settings);
  request.library = run_library_;
  request.viewWidth = ask.viewWidth;
  request.viewHeight = ask.viewHeight;
  worker_->Submit(std::move(request));
}

// Before the first request there is no worker, so this and WaitForTruePreview do nothing.
void EnginePreview::CancelTruePreview() {
  if (worker_)
    worker_->Cancel();
}

void EnginePreview::WaitForTruePreview() {
  if (worker_)
    worker_->WaitIdle();
}

}  // namespace ornalume
