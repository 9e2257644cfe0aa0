// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QString>
#include <QThreadPool>
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "compose/raster.h"
#include "export/frame_thumbnail.h"

namespace ornalume {

// Photo and frame thumbnails made on a background thread with the engine's own reduced decode
// and composition, so the window never waits for them. Results come back as signals on the
// window's thread; a photo whose row went away before its thumbnail came is skipped or its
// result dropped.
class ThumbnailLoader : public QObject {
  Q_OBJECT
 public:
  static constexpr int kPhotoWidth = kPhotoThumbnailWidth;
  static constexpr int kPhotoHeight = kPhotoThumbnailHeight;
  static constexpr int kFrameWidth = kFrameThumbnailWidth;
  static constexpr int kFrameHeight = kFrameThumbnailHeight;

  explicit ThumbnailLoader(std::string skinFolder, QObject* parent = nullptr);
  ~ThumbnailLoader() override;  // drops what waits and waits for what runs

  // The thumbnail of the photo of row `id` (read upright by its camera orientation when
  // autoOrient is set); a request for a row already asked for replaces the older one.
  void RequestPhoto(uint64_t id, const std::string& path, bool autoOrient);
  // The row went away: its thumbnail is not made, or dropped when it comes.
  void ForgetPhoto(uint64_t id);
  // The photo's thumbnail, nullptr while it is not there (not made yet, or unreadable).
  const RasterImage* PhotoThumbnail(uint64_t id) const;
  // Every row id asked for and not forgotten.
  std::set<uint64_t> PhotoIds() const;

  // Draws the frame thumbnail of a definition file unless the cached one is still fresh or one
  // is under way; an empty name stands for the sample without a frame.
  void RequestFrame(const std::string& defFile);
  const FrameThumbnail* Frame(const std::string& defFile) const;
  const FrameThumbnailCache& FrameCache() const { return frames_; }

 signals:
  void PhotoThumbnailReady(quint64 id);
  void FrameThumbnailReady(const QString& defFile);

 private:
  void TakePhoto(uint64_t id, const std::shared_ptr<std::atomic<bool>>& token, RasterImage image, bool ok);
  void TakeFrame(FrameThumbnail thumbnail);

  QThreadPool pool_;
  std::shared_ptr<const RasterImage> sample_;
  std::map<uint64_t, std::shared_ptr<std::atomic<bool>>> photo_tokens_;  // the live request per row
  std::map<uint64_t, RasterImage> photos_;
  FrameThumbnailCache frames_;
  std::set<std::string> frames_under_way_;
};

}  // namespace ornalume
