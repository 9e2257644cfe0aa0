// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "compose/codec/image_types.h"
#include "compose/colour_profile.h"
#include "compose/work_images.h"

namespace ornalume {

// Result codes of a preview load.
enum PreviewLoadCode : int {
  kPreviewAlreadyLoaded = -1,
  kPreviewLoaded = 0,
  kPreviewNoRow = 1,
  kPreviewUnknownFormat = 2,
  kPreviewEmptySize = 3,
  kPreviewDecodeFailed = 4,
};

inline constexpr const char* kLoadFailedStatus = "载入文件失败";

// What the preview remembers about the photo in Bitmap_Image. Owned by the preview.
struct PreviewPhotoState {
  bool PhotoLoaded = false;
  std::string CachedPhotoPath;
  int64_t CachedPhotoAge = 0;  // the file's modification time when it was read
  int PhotoWidth = 0;          // header size, swapped for quarter turns
  int PhotoHeight = 0;
  int LoadedWidth = 0;  // Bitmap_Image after the decode scale and the rotation
  int LoadedHeight = 0;
  unsigned PreviewScale = 1;
  std::string ColourDepthLabel;
  bool AutoOrient = false;  // the last read turned the photo upright by its camera orientation
};

// The photo a preview load is asked for: the selected row's path and position, or no row.
struct PreviewRequest {
  std::optional<std::string> path;  // nullopt: no row is selected
  int selectedIndex = -1;
  int rowCount = 0;
  int rotation = 0;  // rotation code 0..3
  // Turn the photo upright by its recorded camera orientation before the rotation ("AutoOrient").
  bool autoOrient = false;
};

struct PreviewLoadOutcome {
  int code = kPreviewNoRow;
  std::string indexText;       // "n/N" for the index pane
  std::string resolutionText;  // for the resolution pane
  // Set when PhotoLoaded changed: the window then switches the photo controls and, when it
  // became false, blanks the preview.
  std::optional<bool> loadedChangedTo;
};

// Brings the requested photo into work.Bitmap_Image for the preview: skips the read when the
// same unchanged file is already there, chooses a reduced JPEG decode for large photos, turns it
// upright (when asked) and by the rotation, and produces the status texts, whose size is the
// photo's as shown.
PreviewLoadOutcome LoadPreviewPhoto(PreviewPhotoState& state, WorkImages& work,
                                    const PreviewRequest& request);

// The modification time stamp the cache test compares; 0 when the file cannot be examined.
int64_t FileAgeOf(const std::string& path);

// Full-resolution load for a batch run; source, when given, receives what the output carries
// over (JPEG segments, density, progressive flag) and is emptied first. With autoOrient the photo
// is turned upright by its recorded camera orientation; orientation, when given, receives the
// code that was applied (1 when nothing was done). A photo in another colour space than sRGB is
// converted to sRGB unless colour says kAsStored.
CodecResult LoadPhotoFull(const std::string& path, RasterImage& image, SourceInfo* source,
                          bool autoOrient = false, int* orientation = nullptr,
                          ColourIntent colour = ColourIntent::kToSrgb);

// The recorded camera orientation of a photo that a load with autoOrient applies: 1 without it.
int UprightOrientation(const std::string& path, bool autoOrient);

}  // namespace ornalume
