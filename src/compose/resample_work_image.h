// SPDX-License-Identifier: MIT
#pragma once

#include <optional>

#include "compose/raster.h"

namespace ornalume {

// The export options' filter choice, numbered as stored ("ReFilter") and listed in the dialog.
enum class ResizeFilter : int {
  kPlainStretch = 0,  // never filters
  kLanczos3 = 1,      // Lanczos-3 outside slight reductions
};
// The choice stored or listed as `index`; nullopt for a number no list holds.
std::optional<ResizeFilter> ResizeFilterOfIndex(int index);

// How resampling is done for one owner (the preview or a batch run).
struct ResampleSettings {
  ResizeFilter ReFilter = ResizeFilter::kPlainStretch;
  int Threads = 1;
};

// Buffers an owner keeps from one resample to the next: the spare that receives the new picture
// (and takes the old one's memory in exchange) and the picture between Lanczos passes. Large
// work images then stop going back to the allocator, and to fresh zeroed pages, photo after photo.
struct ResampleScratch {
  RasterImage SpareImage;
  AlphaMask SpareMask;
  PixelPlane<3> MiddleImage;
  PixelPlane<1> MiddleMask;
};

enum class ResampleMethod { kNone, kPlainStretch, kLanczos3 };

// The filter rule alone: nothing for an unchanged size, the plain stretch for the plain-stretch
// choice or when either axis shrinks by less than 5 percent (0.95 <= ratio < 1), Lanczos-3 otherwise.
ResampleMethod ChooseResampleMethod(int width, int height, int newWidth, int newHeight, ResizeFilter filter);

// Resamples the picture (or the mask, whose opacity is treated like one grey channel) in place
// to newWidth x newHeight. Returns true when it is done (nothing to do counts); false when it
// failed (size not allowed, out of memory), and the image then keeps its old size and content. Without
// scratch, temporary buffers are used.
[[nodiscard]] bool ResampleWorkImage(RasterImage& image, int newWidth, int newHeight,
                                     const ResampleSettings& settings, ResampleScratch* scratch = nullptr);
[[nodiscard]] bool ResampleWorkImage(AlphaMask& image, int newWidth, int newHeight,
                                     const ResampleSettings& settings, ResampleScratch* scratch = nullptr);

}  // namespace ornalume
