// SPDX-License-Identifier: MIT
// Feeds arbitrary bytes as an embedded colour profile to the conversions a photo's pixels and the
// frame's go through, and the first two bytes as HEIF colour code points.
#include <cstddef>
#include <cstdint>
#include <span>

#include "compose/colour_profile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> profile(data, size);
  uint8_t pixels[3 * 64];
  for (size_t i = 0; i < sizeof pixels; ++i)
    pixels[i] = static_cast<uint8_t>(i * 37);
  (void)ornalume::IsRgbProfile(profile);
  if (const auto toSrgb = ornalume::ColourTransform::ToSrgb(profile))
    toSrgb->Apply(pixels, 64);
  if (const auto fromSrgb = ornalume::ColourTransform::FromSrgb(profile))
    fromSrgb->Apply(pixels, 64);
  if (size >= 2)
    (void)ornalume::ProfileFromCodePoints(data[0], data[1]);
  return 0;
}
