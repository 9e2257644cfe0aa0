// SPDX-License-Identifier: MIT
#pragma once

#include "compose/raster.h"

namespace ornalume {

struct LogoSize {
  int width = 0;
  int height = 0;
  friend bool operator==(const LogoSize&, const LogoSize&) = default;
};

// The size a logo of logoWidth x logoHeight takes when it is drawn at `percent` of the photo's
// width: width photoWidth * percent / 100, height in proportion to it, both rounded to the
// nearest whole pixel with halves to the even neighbour and at least 1. percent <= 0 keeps the
// logo's own size.
LogoSize ScaledLogoSize(int logoWidth, int logoHeight, int photoWidth, int percent);

// Resamples the logo and, when it has one, its opacity plane to width x height with Lanczos-3.
// The colours are weighted by their opacity while they are mixed, so that the colour hidden
// under fully transparent pixels (often black) does not bleed into the logo's soft edges.
// Returns false, with logo and mask unchanged, when the size is not allowed or memory runs out.
[[nodiscard]] bool ScaleLogo(RasterImage& logo, AlphaMask& mask, bool hasAlpha, LogoSize size, int threads);

}  // namespace ornalume
