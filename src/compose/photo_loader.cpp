// SPDX-License-Identifier: MIT
#include "compose/photo_loader.h"

#include <filesystem>
#include <utility>

#include "compose/codec/image_header.h"
#include "compose/codec/image_reader.h"
#include "compose/orientation.h"
#include "compose/placement.h"
#include "compose/rotate.h"
#include "platform/ascii_text.h"
#include "platform/file_lookup.h"

namespace ornalume {

// Uses the error_code overload, so a missing or unreadable file yields 0 instead of throwing. The
// count is in the file clock's own ticks, so it is only useful for comparing with another stamp
// from this function.
int64_t FileAgeOf(const std::string& path) {
  std::error_code error;
  const auto time = std::filesystem::last_write_time(std::filesystem::path(path), error);
  if (error)
    return 0;
  return static_cast<int64_t>(time.time_since_epoch().count());
}

int UprightOrientation(const std::string& path, bool autoOrient) {
  return autoOrient ? ReadPhotoOrientation(path) : kOrientationNormal;
}

CodecResult LoadPhotoFull(const std::string& path, RasterImage& image, SourceInfo* source, bool autoOrient,
                          int* orientation, ColourIntent colour) {
  // The orientation is read and reported before decoding, so *orientation is set even when the
  // decode fails.
  const int upright = UprightOrientation(path, autoOrient);
  if (orientation != nullptr)
    *orientation = upright;
  CodecResult result = DecodeImage(path, image, 1, source, colour);
  // Some decoders already do part of the turn themselves, so only the remainder from
  // OrientationAfterDecode is applied. A failed turn leaves the image as decoded, but the load is
  // reported as kTooLarge.
  if (result.ok() && !ApplyOrientation(image, OrientationAfterDecode(DecoderForName(path), upright)))
    return CodecResult::Fail(CodecError::kTooLarge, path + ": no memory to turn the photo upright");
  return result;
}

namespace {

// Reads the file into Bitmap_Image; returns the code of the attempt (never -1 or 1).
int ReadPhoto(PreviewPhotoState& state, WorkImages& work, const std::string& path, int rotation,
              bool autoOrient) {
  // The cache key is stored before any check, so a failed read still records it. The cache test
  // also requires PhotoLoaded, which a failure leaves false.
  state.CachedPhotoPath = path;
  state.CachedPhotoAge = FileAgeOf(path);
  state.AutoOrient = autoOrient;
  const ImageHeader header = ReadImageHeader(path);
  if (header.type == ImageFileType::Unknown)
    return kPreviewUnknownFormat;
  state.PhotoWidth = header.width;
  state.PhotoHeight = header.height;
  if (header.width == 0 || header.height == 0)
    return kPreviewEmptySize;
  // Only 8-bit samples are multiplied by the sample count: 8 bits times 3 samples gives 24, shown
  // as "16M". Any other depth is taken as the header states it.
  int bits = header.bits_per_sample;
  if (bits == 8)
    bits *= header.samples_per_pixel;
  state.ColourDepthLabel = ColourDepthText(bits);
  const int upright = UprightOrientation(path, autoOrient);
  // Both swaps can apply. A 4000x3000 header with code 6 becomes 3000x4000, and rotation 1 turns
  // it back to 4000x3000.
  if (OrientationSwapsSides(upright))
    std::swap(state.PhotoWidth, state.PhotoHeight);
  if (rotation == 1 || rotation == 3)
    std::swap(state.PhotoWidth, state.PhotoHeight);
  state.PreviewScale = 1;
  if (header.type == ImageFileType::Jpeg) {
    // Uses the sides as shown. For 4000x3000, both 4000/800 and 3000/600 are 5, which picks scale
    // 4, so the loaded picture is 1000x750.
    state.PreviewScale = static_cast<unsigned>(PreviewDecodeScale(state.PhotoWidth, state.PhotoHeight));
  }
  // The decode scale is an argument of this one call, so it is back at full size for the next
  // reader whatever happens here.
  if (!DecodeImage(path, work.Bitmap_Image, static_cast<int>(state.PreviewScale)).ok())
    return kPreviewDecodeFailed;
  // The camera orientation goes first because the rotation codes refer to the upright picture.
  if (!ApplyOrientation(work.Bitmap_Image, OrientationAfterDecode(DecoderForName(path), upright)))
    return kPreviewDecodeFailed;
  if (!RotateQuarterTurns(work.Bitmap_Image, rotation))
    return kPreviewDecodeFailed;
  state.LoadedWidth = work.Bitmap_Image.Width();
  state.LoadedHeight = work.Bitmap_Image.Height();
  return kPreviewLoaded;
}

}  // namespace

PreviewLoadOutcome LoadPreviewPhoto(PreviewPhotoState& state, WorkImages& work,
                                    const PreviewRequest& request) {
  PreviewLoadOutcome outcome;
  bool loaded = false;
  if (!request.path) {
    outcome.code = kPreviewNoRow;
  } else {
    const std::string& path = *request.path;
    // A reduced decode counts as cached only while it kept at least 800 wide or 600 high. The path
    // is compared without regard to ASCII case.
    const bool cached = state.PhotoLoaded && EqualsIgnoreAsciiCase(path, state.CachedPhotoPath) &&
                        FileAgeOf(path) == state.CachedPhotoAge && state.AutoOrient == request.autoOrient &&
                        (state.PreviewScale == 1 || state.LoadedWidth >= 800 || state.LoadedHeight >= 600);
    outcome.code =
        cached ? kPreviewAlreadyLoaded : ReadPhoto(state, work, path, request.rotation, request.autoOrient);
    loaded = outcome.code == kPreviewAlreadyLoaded || outcome.code == kPreviewLoaded;
  }

  // With no selection the index is -1, giving "0/N".
  outcome.indexText = std::to_string(request.selectedIndex + 1) + "/" + std::to_string(request.rowCount);
  if (loaded) {
    outcome.resolutionText = std::to_string(state.PhotoWidth) + "x" + std::to_string(state.PhotoHeight);
    if (!state.ColourDepthLabel.empty())
      outcome.resolutionText += "x" + state.ColourDepthLabel;
  } else if (request.path) {
    outcome.resolutionText = kLoadFailedStatus;
  }
  // loadedChangedTo stays nullopt unless the loaded state flips.
  if (loaded != state.PhotoLoaded) {
    state.PhotoLoaded = loaded;
    outcome.loadedChangedTo = loaded;
  }
  return outcome;
}

}  // namespace ornalume
