// SPDX-License-Identifier: MIT
// Writes small HEIC and WebP pictures made by libheif and libwebp into a folder, for the
// command-line checks and as fuzz seeds: make_phone_samples DIR
#include <cstdio>
#include <fstream>
#include <string>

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

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_phone_samples DIR\n");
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
