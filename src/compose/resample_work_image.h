// SPDX-License-Identifier: MIT
#pragma once

#include "compose/raster.h"

namespace ornalume {

// How resampling is done for one owner (the preview or a batch run). ReFilter is the export
// options' filter choice: 0 never filters, 1 selects Lanczos-3 outside slight reductions.
struct ResampleSettings {
  int ReFilter = 0;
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

// The filter rule alone: nothing for an unchanged size, the plain stretch when ReFilter is 0 or
// either axis shrinks by less than 5 percent (0.95 <= ratio < 1), Lanczos-3 otherwise.
ResampleMethod ChooseResampleMethod(int width, int height, int newWidth, int newHeight, int reFilter);

// Resamples the picture (or the mask, whose opacity is treated like one grey channel) in place
// to newWidth x newHeight. Returns true when it is done (nothing to do counts); false when it
// failed (size not allowed, out of memory), and the image then keeps its old size and content. Without
// scratch, temporary buffers are used.
[[nodiscard]] bool ResampleWorkImage(RasterImage& image, int newWidth, int newHeight,
                                     const ResampleSettings& settings, ResampleScratch* scratch = nullptr);
[[nodiscard]] bool ResampleWorkImage(AlphaMask& image, int newWidth, int newHeight,
                                     const ResampleSettings& settings, ResampleScratch* scratch = nullptr);

}  // namespace ornalume
