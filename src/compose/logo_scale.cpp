// SPDX-License-Identifier: MIT
#include "compose/logo_scale.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "compose/resample.h"

namespace ornalume {

namespace {

// numerator / denominator rounded to the nearest integer, halves to the even one; both positive.
int64_t RoundHalfEven(int64_t numerator, int64_t denominator) {
  // For example, 250 / 100 gives q 2 and twice 100, a tie with even q, so the result is 2. 350 /
  // 100 ties with odd q 3, so the result is 4.
  const int64_t q = numerator / denominator;
  const int64_t twice = 2 * (numerator % denominator);
  if (twice > denominator || (twice == denominator && q % 2 != 0))
    return q + 1;
  return q;
}

int ClampSide(int64_t value) {
  return static_cast<int>(std::clamp<int64_t>(value, 1, INT32_MAX));
}

}  // namespace

// For example, a 1999-wide photo at 5% gives 9995 / 100, which rounds to 100. A 300 x 120 logo
// then gets height 120 * 100 / 300 = 40. Non-positive sizes also keep the logo's size.
LogoSize ScaledLogoSize(int logoWidth, int logoHeight, int photoWidth, int percent) {
  if (percent <= 0 || logoWidth <= 0 || logoHeight <= 0 || photoWidth <= 0)
    return {logoWidth, logoHeight};
  const int width = ClampSide(RoundHalfEven(int64_t{photoWidth} * percent, 100));
  const int height = ClampSide(RoundHalfEven(int64_t{logoHeight} * width, logoWidth));
  return {width, height};
}

bool ScaleLogo(RasterImage& logo, AlphaMask& mask, bool hasAlpha, LogoSize size, int threads) {
  // An unchanged size returns at once without resampling.
  if (size.width == logo.Width() && size.height == logo.Height())
    return true;
  RasterImage colours;
  if (!colours.Resize(size.width, size.height))
    return false;
  if (!hasAlpha) {
    if (!ResampleLanczos3(logo, colours, threads))
      return false;
    logo = std::move(colours);
    return true;
  }
  // Opacity-weighted colours: c * a / 255, rounded.
  RasterImage weighted = logo;
  for (int y = 0; y < weighted.Height(); ++y) {
    uint8_t* row = weighted.Row(y);
    const uint8_t* alpha = mask.Row(y);
    for (int x = 0; x < weighted.Width(); ++x)
      for (int k = 0; k < 3; ++k)
        row[3 * x + k] = static_cast<uint8_t>((row[3 * x + k] * alpha[x] + 127) / 255);
  }
  AlphaMask opacity;
  // Results go into new buffers, so a failure here leaves logo and mask untouched.
  if (!opacity.Resize(size.width, size.height) || !ResampleLanczos3(weighted, colours, threads) ||
      !ResampleLanczos3(mask, opacity, threads)) {
    return false;
  }
  for (int y = 0; y < colours.Height(); ++y) {
    uint8_t* row = colours.Row(y);
    const uint8_t* alpha = opacity.Row(y);
    for (int x = 0; x < colours.Width(); ++x) {
      // Divides the weighting back out by the resampled opacity, with rounding. Zero opacity gives
      // black, and results above 255 clamp.
      const int a = alpha[x];
      for (int k = 0; k < 3; ++k) {
        const int c = row[3 * x + k];
        row[3 * x + k] = a == 0 ? 0 : static_cast<uint8_t>(std::min(255, (c * 255 + a / 2) / a));
      }
    }
  }
  logo = std::move(colours);
  mask = std::move(opacity);
  return true;
}

}  // namespace ornalume
