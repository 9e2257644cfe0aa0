// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "compose/raster.h"

namespace ornalume {

// The program composes in sRGB: frames, logos and the screen are sRGB. A photo that says its
// pixels are in another space (an embedded ICC profile, or HEIF/AVIF colour code points) is
// converted when it loads, unless the run keeps the photo's own space, in which case the frame
// and the logo are converted into it instead.
enum class ColourIntent {
  kToSrgb,    // pixels from a non-sRGB profile are converted to sRGB
  kAsStored,  // pixels stay as the file stores them; the profile is only reported
};

using IccProfile = std::vector<uint8_t>;

// A conversion of 24-bit blue-green-red pixels from one RGB profile to another, relative
// colorimetric with black-point compensation. Safe to apply from several threads at once.
class ColourTransform {
 public:
  // Photo pixels in `profile` to sRGB. Nothing (no transform) when the profile cannot be read,
  // is not an RGB profile, or describes sRGB closely enough that no pixel would change.
  static std::optional<ColourTransform> ToSrgb(std::span<const uint8_t> profile);
  // sRGB pixels into `profile`, under the same conditions.
  static std::optional<ColourTransform> FromSrgb(std::span<const uint8_t> profile);

  void Apply(uint8_t* bgr, int pixels) const;  // in place
  void Apply(RasterImage& image) const;

 private:
  struct Handle;
  static std::optional<ColourTransform> Make(std::span<const uint8_t> profile, bool toSrgb);
  explicit ColourTransform(std::shared_ptr<Handle> handle) : handle_(std::move(handle)) {}
  std::shared_ptr<Handle> handle_;
};

// True for a profile that lcms2 reads and whose colour space is RGB.
bool IsRgbProfile(std::span<const uint8_t> profile);

// The sRGB profile an output converted to sRGB is tagged with (lcms2's own, version 4).
IccProfile SrgbProfile();

// A profile for HEIF/AVIF colour code points (ITU-T H.273 colour primaries and transfer
// characteristics). Nothing when they describe sRGB (or leave it unspecified) or are not ones
// this program can convert (PQ and HLG pictures, for one, are left as decoded).
std::optional<IccProfile> ProfileFromCodePoints(int primaries, int transfer);

}  // namespace ornalume
