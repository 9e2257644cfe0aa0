// SPDX-License-Identifier: MIT
// Draws a few landscape "photos" as JPEG files for demonstrations:
//   make_demo_photos <folder>
// prints the path of every file it wrote, one per line.
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <iostream>
#include <string>

#include "compose/codec/image_writer.h"
#include "compose/raster.h"

namespace {

using ornalume::Bgr;
using ornalume::RasterImage;

uint8_t Clamp(double v) {
  return static_cast<uint8_t>(std::lround(std::fmin(255.0, std::fmax(0.0, v))));
}

// A sky that turns with the time of day, a sun, two rows of hills and a lake.
RasterImage DrawLandscape(int width, int height, double hour) {
  RasterImage image;
  if (!image.Resize(width, height)) {
    return image;
  }
  const double warmth = std::fabs(hour - 12.0) / 6.0;  // 0 at noon, 1 at dawn and dusk
  const double sunX = width * (hour - 6.0) / 12.0;
  const double sunY = height * (0.15 + 0.3 * warmth);
  for (int y = 0; y < height; ++y) {
    const double v = static_cast<double>(y) / height;
    for (int x = 0; x < width; ++x) {
      const double u = static_cast<double>(x) / width;
      const double far = 0.55 + 0.06 * std::sin(u * 9.0 + hour) + 0.03 * std::sin(u * 23.0);
      const double near = 0.68 + 0.05 * std::sin(u * 5.0 - hour * 0.5);
      double r, g, b;
      if (v > 0.82) {  // the lake mirrors the sky, darker
        r = 60 + 80 * warmth;
        g = 110 - 20 * warmth;
        b = 170 - 40 * warmth;
      } else if (v > near) {
        r = 40 + 30 * u;
        g = 100 + 40 * (1 - v);
        b = 45;
      } else if (v > far) {
        r = 70;
        g = 120 + 20 * u;
        b = 95;
      } else {
        r = 90 + 160 * warmth * v + 60 * v;
        g = 150 + 70 * v - 60 * warmth;
        b = 235 - 90 * warmth;
        const double d = std::hypot(x - sunX, y - sunY) / (height * 0.08);
        if (d < 1.6) {
          const double glow = d < 1.0 ? 1.0 : 1.6 - d;
          r += (255 - r) * glow;
          g += (235 - g) * glow;
          b += (170 - b) * glow;
        }
      }
      image.SetPixel(x, y, Bgr{Clamp(b), Clamp(g), Clamp(r)});
    }
  }
  return image;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: make_demo_photos <folder>\n";
    return 2;
  }
  const std::filesystem::path folder(argv[1]);
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  struct Shot {
    const char* name;
    int width, height;
    double hour;
  };
  const Shot shots[] = {{"morning_lake.jpg", 1600, 1067, 8.0},
                        {"noon_hills.jpg", 1200, 900, 12.0},
                        {"evening_portrait.jpg", 900, 1200, 17.0}};
  ornalume::JpegWriteParams params;
  params.quality = 90;
  for (const Shot& shot : shots) {
    const std::string path = (folder / shot.name).string();
    const auto result = ornalume::WriteJpeg(path, DrawLandscape(shot.width, shot.height, shot.hour), params);
    if (!result.ok()) {
      std::cerr << "make_demo_photos: " << result.message << "\n";
      return 1;
    }
    std::cout << path << "\n";
  }
  return 0;
}
