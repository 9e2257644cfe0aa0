// SPDX-License-Identifier: MIT
#include "compose/resample_work_image.h"

#include <cstring>
#include <utility>

#include "compose/resample.h"

namespace ornalume {

namespace {

// Picks the method from the image's current size, resamples into a spare (the caller's or one
// local to this call), then either copies the result back into the image or swaps the two. Every
// false return before the copy-back leaves the image's pixels as they were.
template <class Image, int C>
bool ResampleInPlace(Image& image, int newWidth, int newHeight, const ResampleSettings& settings,
                     Image* spare, PixelPlane<C>* middle) {
  // kNone only when both sizes are unchanged, so nothing is allocated or touched then.
  const ResampleMethod method =
      ChooseResampleMethod(image.Width(), image.Height(), newWidth, newHeight, settings.ReFilter);
  if (method == ResampleMethod::kNone)
    return true;
  // Used only without a caller spare; it dies on return, so after the swap it takes the old
  // picture's memory away with it.
  Image ownSpare;
  Image& resized = spare != nullptr ? *spare : ownSpare;
  // The resamplers need dst sized beforehand; failing here leaves the image unchanged.
  if (!resized.Resize(newWidth, newHeight))
    return false;
  if (method == ResampleMethod::kPlainStretch) {
    // The nearest resampler has no failure path.
    ResampleNearest(image, resized, settings.Threads);
  } else if (!ResampleLanczos3(image, resized, settings.Threads, middle)) {
    // Lanczos fails only when its scratch cannot be allocated; the image still holds the old
    // picture.
    return false;
  }
  // A reduction is copied back so that the image keeps its large block for the next photo's
  // decode; an enlargement takes the larger spare.
  if (spare != nullptr && resized.ByteSize() <= image.ByteSize()) {
    // After this the image has the same dimensions as resized, so the copy below fills it exactly.
    if (!image.Resize(newWidth, newHeight))
      return false;
    std::memcpy(image.Data(), resized.Data(), resized.ByteSize());
  } else {
    // The image takes resized's buffer; a caller's spare keeps the old picture's memory for the
    // next call.
    std::swap(image, resized);
  }
  return true;
}

}  // namespace

std::optional<ResizeFilter> ResizeFilterOfIndex(int index) {
  // Only the two listed numbers map; 2 or -1, say, give nullopt.
  if (index == static_cast<int>(ResizeFilter::kPlainStretch) ||
      index == static_cast<int>(ResizeFilter::kLanczos3))
    return static_cast<ResizeFilter>(index);
  return std::nullopt;
}

ResampleMethod ChooseResampleMethod(int width, int height, int newWidth, int newHeight, ResizeFilter filter) {
  if (newWidth == width && newHeight == height)
    return ResampleMethod::kNone;
  if (filter == ResizeFilter::kPlainStretch)
    return ResampleMethod::kPlainStretch;
  // Example: 4000x3000 to 3900x1500 gives rw 0.975 and rh 0.5. One slight axis is enough, so this
  // is the plain stretch. A ratio of exactly 1 or above never counts as slight: 4000x3000 to
  // 4000x1500 takes Lanczos.
  const double rw = static_cast<double>(newWidth) / width;
  const double rh = static_cast<double>(newHeight) / height;
  const bool slightReduction = (rw >= 0.95 && rw < 1.0) || (rh >= 0.95 && rh < 1.0);
  return slightReduction ? ResampleMethod::kPlainStretch : ResampleMethod::kLanczos3;
}

bool ResampleWorkImage(RasterImage& image, int newWidth, int newHeight, const ResampleSettings& settings,
                       ResampleScratch* scratch) {
  // Without scratch both pointers are null, and ResampleInPlace then uses its own temporaries.
  return ResampleInPlace<RasterImage, 3>(image, newWidth, newHeight, settings,
                                         scratch != nullptr ? &scratch->SpareImage : nullptr,
                                         scratch != nullptr ? &scratch->MiddleImage : nullptr);
}

bool ResampleWorkImage(AlphaMask& image, int newWidth, int newHeight, const ResampleSettings& settings,
                       ResampleScratch* scratch) {
  // The mask takes the mask members of the same scratch.
  return ResampleInPlace<AlphaMask, 1>(image, newWidth, newHeight, settings,
                                       scratch != nullptr ? &scratch->SpareMask : nullptr,
                                       scratch != nullptr ? &scratch->MiddleMask : nullptr);
}

}  // namespace ornalume
