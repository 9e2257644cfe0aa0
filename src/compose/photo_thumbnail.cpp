// SPDX-License-Identifier: MIT
#include "compose/photo_thumbnail.h"

#include <algorithm>
#include <cmath>

#include "compose/codec/image_header.h"
#include "compose/codec/image_reader.h"
#include "compose/orientation.h"
#include "compose/photo_loader.h"
#include "compose/resample.h"

namespace ornalume {

// Bad sizes give 1x1, and the scale is capped at 1 so a picture is never enlarged. For example,
// 4000x3000 in a 200x200 box gives a scale of 0.05, so 200x150.
ThumbnailSize FitThumbnailSize(int width, int height, int maxWidth, int maxHeight) {
  if (width <= 0 || height <= 0 || maxWidth <= 0 || maxHeight <= 0)
    return {1, 1};
  const double scale =
      std::min({1.0, static_cast<double>(maxWidth) / width, static_cast<double>(maxHeight) / height});
  return {std::max(1, static_cast<int>(std::lround(width * scale))),
          std::max(1, static_cast<int>(std::lround(height * scale)))};
}

bool ReduceToThumbnail(const RasterImage& picture, int maxWidth, int maxHeight, RasterImage& out) {
  const ThumbnailSize size = FitThumbnailSize(picture.Width(), picture.Height(), maxWidth, maxHeight);
  if (!out.Resize(size.width, size.height))
    return false;
  return ResampleLanczos3(picture, out, 1);
}

int ThumbnailDecodeScale(int width, int height, int maxWidth, int maxHeight) {
  const int shorter = std::min(width, height);
  const int wanted = 2 * std::max(maxWidth, maxHeight);
  // Halves from 8 while the shorter side would fall below twice the box's longer side. For 3000
  // and a 200x200 box, 3000/8 = 375 is under 400, while 3000/4 = 750 is not, so the scale is 4.
  int scale = 8;
  while (scale > 1 && shorter / scale < wanted)
    scale /= 2;
  return scale;
}

CodecResult LoadPhotoThumbnail(const std::string& path, int maxWidth, int maxHeight, bool autoOrient,
                               RasterImage& out) {
  const ImageHeader header = ReadImageHeader(path);
  // Only JPEG decodes reduced; other formats are decoded at full size.
  const int scale = header.type == ImageFileType::Jpeg
                        ? ThumbnailDecodeScale(header.width, header.height, maxWidth, maxHeight)
                        : 1;
  RasterImage decoded;
  CodecResult result = DecodeImage(path, decoded, scale);
  if (!result.ok())
    return result;
  const int upright = UprightOrientation(path, autoOrient);
  // The turn comes before the reduction, so the box fits the upright picture. A failure of either
  // step is reported as kTooLarge.
  if (!ApplyOrientation(decoded, OrientationAfterDecode(DecoderForName(path), upright)) ||
      !ReduceToThumbnail(decoded, maxWidth, maxHeight, out))
    return CodecResult::Fail(CodecError::kTooLarge, path + ": no memory for the thumbnail");
  return result;
}

}  // namespace ornalume
