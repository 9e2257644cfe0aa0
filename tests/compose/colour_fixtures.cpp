// SPDX-License-Identifier: MIT
#include "compose/colour_fixtures.h"

#include <lcms2.h>

namespace ornalume::testing {

std::vector<uint8_t> AdobeRgbProfile() {
  const cmsCIExyY d65 = {0.3127, 0.3290, 1};
  // Red, green and blue chromaticities, each with luminance 1.
  const cmsCIExyYTRIPLE primaries = {{0.64, 0.33, 1}, {0.21, 0.71, 1}, {0.15, 0.06, 1}};
  cmsToneCurve* gamma = cmsBuildGamma(nullptr, 2.2);
  cmsToneCurve* curves[3] = {gamma, gamma, gamma};
  cmsHPROFILE profile = cmsCreateRGBProfile(&d65, &primaries, curves);
  cmsFreeToneCurve(gamma);
  cmsUInt32Number size = 0;
  // With a null buffer the first call only reports the size; the second fills a vector of exactly
  // that size.
  cmsSaveProfileToMem(profile, nullptr, &size);
  std::vector<uint8_t> bytes(size);
  cmsSaveProfileToMem(profile, bytes.data(), &size);
  cmsCloseProfile(profile);
  return bytes;
}

}  // namespace ornalume::testing
