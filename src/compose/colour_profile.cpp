// SPDX-License-Identifier: MIT
#include "compose/colour_profile.h"

#include <lcms2.h>

#include <algorithm>
#include <cstdlib>
#include <new>

namespace ornalume {

struct ColourTransform::Handle {
  cmsHTRANSFORM transform = nullptr;
  ~Handle() {
    if (transform != nullptr)
      cmsDeleteTransform(transform);
  }
};

namespace {

struct ProfileCloser {
  void operator()(void* p) const { cmsCloseProfile(p); }
};
using Profile = std::unique_ptr<void, ProfileCloser>;

Profile OpenRgbProfile(std::span<const uint8_t> bytes) {
  // An ICC header alone is 128 bytes; anything shorter is not worth handing to the parser.
  if (bytes.size() < 132 || bytes.size() > (size_t{64} << 20))
    return nullptr;
  Profile p(cmsOpenProfileFromMem(bytes.data(), static_cast<cmsUInt32Number>(bytes.size())));
  if (!p || cmsGetColorSpace(p.get()) != cmsSigRgbData)
    return nullptr;
  return p;
}

// Whether a transform changes no pixel by more than one level: then the profile is sRGB in all
// but its bytes, and the photo stays exactly as decoded, as it always did.
bool ChangesPixels(cmsHTRANSFORM transform) {
  constexpr int kSteps = 16;  // 0, 17, ..., 255 on each axis
  uint8_t in[kSteps * kSteps * kSteps * 3];
  uint8_t out[sizeof in];
  size_t i = 0;
  for (int b = 0; b < kSteps; ++b)
    for (int g = 0; g < kSteps; ++g)
      for (int r = 0; r < kSteps; ++r) {
        in[i++] = static_cast<uint8_t>(b * 17);
        in[i++] = static_cast<uint8_t>(g * 17);
        in[i++] = static_cast<uint8_t>(r * 17);
      }
  cmsDoTransform(transform, in, out, kSteps * kSteps * kSteps);
  for (size_t k = 0; k < sizeof in; ++k)
    if (std::abs(int{in[k]} - int{out[k]}) > 1)
      return true;
  return false;
}

cmsHTRANSFORM MakeTransform(cmsHPROFILE from, cmsHPROFILE to) {
  // No cache: the run's two pipelines and the resampler's worker may share a transform.
  return cmsCreateTransform(from, TYPE_BGR_8, to, TYPE_BGR_8, INTENT_RELATIVE_COLORIMETRIC,
                            cmsFLAGS_BLACKPOINTCOMPENSATION | cmsFLAGS_NOCACHE);
}

}  // namespace

std::optional<ColourTransform> ColourTransform::ToSrgb(std::span<const uint8_t> profile) {
  return Make(profile, true);
}

std::optional<ColourTransform> ColourTransform::FromSrgb(std::span<const uint8_t> profile) {
  return Make(profile, false);
}

std::optional<ColourTransform> ColourTransform::Make(std::span<const uint8_t> profile, bool toSrgb) {
  try {
    Profile own = OpenRgbProfile(profile);
    if (!own)
      return std::nullopt;
    Profile srgb(cmsCreate_sRGBProfile());
    if (!srgb)
      return std::nullopt;
    auto handle = std::make_shared<Handle>();
    handle->transform = toSrgb ? MakeTransform(own.get(), srgb.get()) : MakeTransform(srgb.get(), own.get());
    if (handle->transform == nullptr || !ChangesPixels(handle->transform))
      return std::nullopt;
    return ColourTransform(std::move(handle));
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
}

void ColourTransform::Apply(uint8_t* bgr, int pixels) const {
  if (pixels > 0)
    cmsDoTransform(handle_->transform, bgr, bgr, static_cast<cmsUInt32Number>(pixels));
}

void ColourTransform::Apply(RasterImage& image) const {
  for (int y = 0; y < image.Height(); ++y)
    Apply(image.Row(y), image.Width());
}

bool IsRgbProfile(std::span<const uint8_t> profile) {
  return OpenRgbProfile(profile) != nullptr;
}

namespace {

IccProfile Save(cmsHPROFILE profile) {
  IccProfile bytes;
  cmsUInt32Number size = 0;
  if (profile == nullptr || !cmsSaveProfileToMem(profile, nullptr, &size) || size == 0)
    return bytes;
  bytes.resize(size);
  if (!cmsSaveProfileToMem(profile, bytes.data(), &size) || size < 128) {
    bytes.clear();
    return bytes;
  }
  // lcms2 stamps the moment of saving into the header; a fixed date keeps outputs the same
  // from run to run. The profile carries no MD5 identity that this would invalidate.
  constexpr uint8_t kDate[12] = {0x07, 0xE8, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0};  // 2024-01-01 00:00:00
  std::copy(kDate, kDate + 12, bytes.begin() + 24);
  return bytes;
}

void Describe(cmsHPROFILE profile, const char* text) {
  cmsMLU* mlu = cmsMLUalloc(nullptr, 1);
  if (mlu == nullptr)
    return;
  cmsMLUsetASCII(mlu, "en", "US", text);
  cmsWriteTag(profile, cmsSigProfileDescriptionTag, mlu);
  cmsMLUfree(mlu);
}

}  // namespace

IccProfile SrgbProfile() {
  Profile srgb(cmsCreate_sRGBProfile());
  return Save(srgb.get());
}

std::optional<IccProfile> ProfileFromCodePoints(int primaries, int transfer) {
  struct Primaries {
    int code;
    cmsCIExyYTRIPLE xy;
    const char* name;
  };
  static constexpr Primaries kPrimaries[] = {
      {1, {{0.640, 0.330, 1}, {0.300, 0.600, 1}, {0.150, 0.060, 1}}, "BT.709"},
      {5, {{0.640, 0.330, 1}, {0.290, 0.600, 1}, {0.150, 0.060, 1}}, "BT.601 625"},
      {6, {{0.630, 0.340, 1}, {0.310, 0.595, 1}, {0.155, 0.070, 1}}, "BT.601 525"},
      {9, {{0.708, 0.292, 1}, {0.170, 0.797, 1}, {0.131, 0.046, 1}}, "BT.2020"},
      {12, {{0.680, 0.320, 1}, {0.265, 0.690, 1}, {0.150, 0.060, 1}}, "Display P3"},
  };
  // 2 is "unspecified": read as BT.709 primaries and the sRGB curve, which is what the file was
  // taken for until now.
  const int p = primaries == 2 ? 1 : primaries;
  const bool srgbCurve = transfer == 2 || transfer == 13;
  const bool bt709Curve = transfer == 1 || transfer == 6 || transfer == 14 || transfer == 15;
  // BT.709 primaries with either curve is how every sRGB HEIF and AVIF is signalled.
  if (p == 1 && (srgbCurve || bt709Curve))
    return std::nullopt;
  const auto found = std::find_if(std::begin(kPrimaries), std::end(kPrimaries),
                                  [p](const Primaries& e) { return e.code == p; });
  if (found == std::end(kPrimaries))
    return std::nullopt;
  cmsFloat64Number params[5] = {};
  int type = 4;
  if (srgbCurve) {
    const cmsFloat64Number srgb[5] = {2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045};
    std::copy(srgb, srgb + 5, params);
  } else if (bt709Curve) {
    const cmsFloat64Number bt709[5] = {1 / 0.45, 1 / 1.099, 0.099 / 1.099, 1 / 4.5, 0.081};
    std::copy(bt709, bt709 + 5, params);
  } else if (transfer == 4 || transfer == 5 || transfer == 8) {
    type = 1;
    params[0] = transfer == 4 ? 2.2 : transfer == 5 ? 2.8 : 1.0;
  } else {
    return std::nullopt;  // PQ, HLG and the rest
  }
  try {
    std::unique_ptr<cmsToneCurve, decltype(&cmsFreeToneCurve)> curve(
        cmsBuildParametricToneCurve(nullptr, type, params), &cmsFreeToneCurve);
    if (!curve)
      return std::nullopt;
    cmsToneCurve* curves[3] = {curve.get(), curve.get(), curve.get()};
    const cmsCIExyY d65 = {0.3127, 0.3290, 1};
    Profile profile(cmsCreateRGBProfile(&d65, &found->xy, curves));
    if (!profile)
      return std::nullopt;
    Describe(profile.get(), found->name);
    IccProfile bytes = Save(profile.get());
    if (bytes.empty())
      return std::nullopt;
    return bytes;
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
}

}  // namespace ornalume
