// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "compose/raster.h"

namespace ornalume {

// The window's thumbnail boxes: the photo list's and the frame tree's, and the sample landscape
// the frames are drawn around, small so that a border drawn at its own size still shows.
inline constexpr int kPhotoThumbnailWidth = 48;
inline constexpr int kPhotoThumbnailHeight = 36;
inline constexpr int kFrameThumbnailWidth = 56;
inline constexpr int kFrameThumbnailHeight = 42;
inline constexpr int kFrameSampleWidth = 360;
inline constexpr int kFrameSampleHeight = 270;

// What a file looked like when it was read: a changed file has another size or time stamp.
struct FileStamp {
  bool exists = false;
  uintmax_t size = 0;
  int64_t modified = 0;
  friend bool operator==(const FileStamp&, const FileStamp&) = default;
};
FileStamp StampOfFile(const std::string& path);

// The small landscape every frame thumbnail is drawn around, so that the frames compare on the
// same picture.
RasterImage FrameThumbnailSample(int width, int height);

// One frame drawn around the sample, and what it was drawn from.
struct FrameThumbnail {
  std::string defFile;      // the definition's file name in the skin folder
  FileStamp definition;     // of the definition file, taken before it was read
  std::string picturePath;  // the frame picture the definition named; empty for none
  FileStamp picture;        // of that picture, taken before it was read
  RasterImage image;        // fitted into the box asked for
  bool drawn = false;       // false: the definition or its picture could not be read
};

// Reads the definition as its file stands now (not as the catalogue loaded it, so that an edited
// file shows) and draws the sample in it with the render pipeline, without logo or text, then
// reduces the result to fit maxWidth x maxHeight. Safe on any thread: it shares nothing.
FrameThumbnail DrawFrameThumbnail(const std::string& skinFolder, const std::string& defFile,
                                  const RasterImage& sample, int maxWidth, int maxHeight);

// The frame thumbnails drawn so far, one per definition file, each valid while the definition
// and its picture keep the size and time stamp they had when it was drawn.
class FrameThumbnailCache {
 public:
  explicit FrameThumbnailCache(std::string skinFolder) : skin_folder_(std::move(skinFolder)) {}

  const std::string& SkinFolder() const { return skin_folder_; }
  // The thumbnail last drawn for the definition, fresh or not; nullptr when none was.
  const FrameThumbnail* Latest(const std::string& defFile) const;
  // Whether the definition needs drawing (again): never drawn, or one of its files changed since.
  bool NeedsDrawing(const std::string& defFile) const;
  void Store(FrameThumbnail thumbnail);

 private:
  std::string skin_folder_;
  std::map<std::string, FrameThumbnail> entries_;
};

}  // namespace ornalume
