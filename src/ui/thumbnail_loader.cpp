// SPDX-License-Identifier: MIT
#include "ui/thumbnail_loader.h"

#include <QRunnable>

#include "compose/photo_thumbnail.h"

namespace ornalume {

namespace {

// Frames come before photos: the tree holds a handful of them, the list may hold hundreds.
constexpr int kFramePriority = 1;
// QThreadPool runs queued tasks with a higher priority first, so a queued frame overtakes every
// queued photo.
constexpr int kPhotoPriority = 0;

}  // namespace

ThumbnailLoader::ThumbnailLoader(std::string skinFolder, QObject* parent)
    : QObject(parent), frames_(std::move(skinFolder)) {
  // One thread: the preview and the true preview need the other core more than thumbnails do.
  pool_.setMaxThreadCount(1);
}

// Flagging every live token makes tasks that still start return at once. clear() drops the tasks
// not yet started, and waitForDone() blocks until the running one ends.
ThumbnailLoader::~ThumbnailLoader() {
  for (auto& [id, token] : photo_tokens_) {
    token->store(true);
  }
  pool_.clear();
  pool_.waitForDone();
}

// ForgetPhoto flags the older request and drops its thumbnail first. The token is checked before
// the decode, to skip the work, and again after it, to skip posting a result nobody wants. The
// image travels in a shared_ptr so TakePhoto can move the pixels out.
void ThumbnailLoader::RequestPhoto(uint64_t id, const std::string& path, bool autoOrient) {
  ForgetPhoto(id);
  auto token = std::make_shared<std::atomic<bool>>(false);
  photo_tokens_[id] = token;
  pool_.start(QRunnable::create([this, id, token, path, autoOrient] {
                if (token->load()) {
                  return;
                }
                RasterImage image;
                const bool ok = LoadPhotoThumbnail(path, kPhotoWidth, kPhotoHeight, autoOrient, image).ok();
                if (token->load()) {
                  return;
                }
                auto shared = std::make_shared<RasterImage>(std::move(image));
                QMetaObject::invokeMethod(
                    this, [this, id, token, shared, ok] { TakePhoto(id, token, std::move(*shared), ok); },
                    Qt::QueuedConnection);
              }),
              kPhotoPriority);
}

void ThumbnailLoader::ForgetPhoto(uint64_t id) {
  const auto it = photo_tokens_.find(id);
  if (it != photo_tokens_.end()) {
    it->second->store(true);
    photo_tokens_.erase(it);
  }
  photos_.erase(id);
}

const RasterImage* ThumbnailLoader::PhotoThumbnail(uint64_t id) const {
  const auto it = photos_.find(id);
  return it == photos_.end() ? nullptr : &it->second;
}

// The ids come from the tokens, not from photos_, so rows still waiting or whose photo was
// unreadable are included.
std::set<uint64_t> ThumbnailLoader::PhotoIds() const {
  std::set<uint64_t> ids;
  for (const auto& [id, token] : photo_tokens_) {
    ids.insert(id);
  }
  return ids;
}

// A result is dropped in three cases: its row was forgotten, the row has a newer request with a
// different token, or the token was flagged. An unreadable photo erases any old thumbnail, so
// PhotoThumbnail gives nullptr, and the signal is still emitted.
void ThumbnailLoader::TakePhoto(uint64_t id, const std::shared_ptr<std::atomic<bool>>& token,
                                RasterImage image, bool ok) {
  const auto it = photo_tokens_.find(id);
  if (it == photo_tokens_.end() || it->second != token || token->load()) {
    return;
  }
  if (ok) {
    photos_.insert_or_assign(id, std::move(image));
  } else {
    photos_.erase(id);
  }
  emit PhotoThumbnailReady(id);
}

// At most one draw per file is under way. The empty name is drawn only while nothing is cached for
// it. A named file is drawn whenever the cache says it needs drawing.
void ThumbnailLoader::RequestFrame(const std::string& defFile) {
  if (frames_under_way_.count(defFile) != 0) {
    return;
  }
  if (defFile.empty() ? frames_.Latest(defFile) != nullptr : !frames_.NeedsDrawing(defFile)) {
    return;
  }
  // The sample is made once, on first need, and then shared read-only with every task.
  if (!sample_) {
    sample_ =
        std::make_shared<const RasterImage>(FrameThumbnailSample(kFrameSampleWidth, kFrameSampleHeight));
  }
  frames_under_way_.insert(defFile);
  // The skin folder is copied into the task so the worker never reads frames_.
  pool_.start(QRunnable::create([this, defFile, folder = frames_.SkinFolder(), sample = sample_] {
                FrameThumbnail thumbnail;
                if (defFile.empty()) {
                  thumbnail.drawn = ReduceToThumbnail(*sample, kFrameWidth, kFrameHeight, thumbnail.image);
                } else {
                  thumbnail = DrawFrameThumbnail(folder, defFile, *sample, kFrameWidth, kFrameHeight);
                }
                auto shared = std::make_shared<FrameThumbnail>(std::move(thumbnail));
                QMetaObject::invokeMethod(
                    this, [this, shared] { TakeFrame(std::move(*shared)); }, Qt::QueuedConnection);
              }),
              kFramePriority);
}

const FrameThumbnail* ThumbnailLoader::Frame(const std::string& defFile) const {
  return frames_.Latest(defFile);
}

// The name is erased from frames_under_way_ before the re-request below, or that request would
// return at once. If the file changed during the draw, NeedsDrawing is true again and a new draw
// starts.
void ThumbnailLoader::TakeFrame(FrameThumbnail thumbnail) {
  const std::string defFile = thumbnail.defFile;
  frames_under_way_.erase(defFile);
  frames_.Store(std::move(thumbnail));
  emit FrameThumbnailReady(QString::fromStdString(defFile));
  // The file may have changed again while it was drawn.
  if (!defFile.empty()) {
    RequestFrame(defFile);
  }
}

}  // namespace ornalume
