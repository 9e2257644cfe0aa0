// SPDX-License-Identifier: MIT
// Writes small HEIC and WebP pictures made by libheif and libwebp into a folder, for the
// command-line checks and as fuzz seeds: make_phone_samples DIR. With `colour` it writes instead
// what the colour and metadata checks use: an Adobe RGB profile (adobe_rgb.icc), a HEIC in
// Display P3 by its code points, a HEIC holding a second picture, and a JPEG with a gain map
// after it (announced in its XMP and indexed by an MPF segment, as phones store them).
#include <lcms2.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "compose/codec/jpeg_codec.h"
#include "compose/phone_fixtures.h"

namespace {

ornalume::RasterImage Picture(int w, int h) {
  ornalume::RasterImage image;
  if (!image.Resize(w, h))
    return image;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      image.SetPixel(x, y, {static_cast<uint8_t>(x * 255 / w), static_cast<uint8_t>(y * 255 / h), 128});
  return image;
}

bool Write(const std::string& path, const ornalume::testing::Bytes& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return !bytes.empty() && out.good();
}

ornalume::testing::Bytes AdobeRgbProfile() {
  const cmsCIExyY d65 = {0.3127, 0.3290, 1};
  const cmsCIExyYTRIPLE primaries = {{0.64, 0.33, 1}, {0.21, 0.71, 1}, {0.15, 0.06, 1}};
  cmsToneCurve* gamma = cmsBuildGamma(nullptr, 2.2);
  cmsToneCurve* curves[3] = {gamma, gamma, gamma};
  cmsHPROFILE p = cmsCreateRGBProfile(&d65, &primaries, curves);
  cmsFreeToneCurve(gamma);
  cmsMLU* description = cmsMLUalloc(nullptr, 1);
  cmsMLUsetASCII(description, "en", "US", "Adobe RGB (1998) test");
  cmsWriteTag(p, cmsSigProfileDescriptionTag, description);
  cmsMLUfree(description);
  cmsUInt32Number size = 0;
  cmsSaveProfileToMem(p, nullptr, &size);
  ornalume::testing::Bytes bytes(size);
  cmsSaveProfileToMem(p, bytes.data(), &size);
  cmsCloseProfile(p);
  return bytes;
}

ornalume::testing::Bytes Jpeg(const ornalume::RasterImage& image,
                              std::vector<ornalume::JpegSegment> segments) {
  ornalume::JpegWriteParams params;
  params.quality = 90;
  params.segments = std::move(segments);
  ornalume::EncodedBytes out;
  if (!ornalume::EncodeJpegMemory(image, params, out).ok())
    return {};
  return ornalume::testing::Bytes(out.begin(), out.end());
}

ornalume::testing::Bytes Text(const char* text, size_t size) {
  return ornalume::testing::Bytes(text, text + size);
}

int ColourSamples(const std::string& dir) {
  namespace t = ornalume::testing;
  const ornalume::RasterImage picture = Picture(48, 32);
  bool ok = Write(dir + "/adobe_rgb.icc", AdobeRgbProfile());
  t::HeicFixture p3{picture};
  p3.primaries = 12;
  p3.transfer = 13;
  ok = Write(dir + "/p3.heic", t::MakeHeic(p3)) && ok;
  t::HeicFixture two{picture};
  two.second_picture = true;
  ok = Write(dir + "/two_pictures.heic", t::MakeHeic(two)) && ok;
  constexpr char kXmp[] =
      "http://ns.adobe.com/xap/1.0/\0<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF "
      "xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'><rdf:Description rdf:about='' "
      "xmlns:hdrgm='http://ns.adobe.com/hdr-gain-map/1.0/' hdrgm:Version='1.0'/></rdf:RDF></x:xmpmeta>";
  constexpr char kMpf[] = "MPF\0MM\0*\0\0\0\x08\0\0";
  t::Bytes hdr = Jpeg(picture, {{0xE1, Text(kXmp, sizeof kXmp - 1)}, {0xE2, Text(kMpf, sizeof kMpf - 1)}});
  const t::Bytes gainMap = Jpeg(Picture(12, 8), {});
  hdr.insert(hdr.end(), gainMap.begin(), gainMap.end());
  ok = !gainMap.empty() && Write(dir + "/ultra_hdr.jpg", hdr) && ok;
  return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[2], "colour") == 0)
    return ColourSamples(argv[1]);
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_phone_samples DIR [colour]\n");
    return 2;
  }
  const std::string dir = argv[1];
  namespace t = ornalume::testing;
  const ornalume::RasterImage picture = Picture(48, 32);
  bool ok = Write(dir + "/photo.heic", t::MakeHeic(picture, 1));
  ok = Write(dir + "/turned.heic", t::MakeHeic(picture, 6)) && ok;
  ok = Write(dir + "/photo.webp", t::MakeWebp(picture, false)) && ok;
  ok = Write(dir + "/lossless_alpha.webp", t::MakeWebp(picture, true, true)) && ok;
  return ok ? 0 : 1;
}
