// SPDX-License-Identifier: MIT
#include "compose/rotate.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace ornalume {

namespace {

// Tiles keep both the rows read and the rows written in cache while a quarter turn walks
// one image across and the other down.
constexpr int kTile = 64;

void HalfTurn(RasterImage& image) {
  const int w = image.Width();
  const int h = image.Height();
  for (int top = 0, bottom = h - 1; top <= bottom; ++top, --bottom) {
    uint8_t* a = image.Row(top);
    uint8_t* b = image.Row(bottom);
    if (top == bottom) {
      for (int x = 0, y = w - 1; x < y; ++x, --y)
        std::swap_ranges(a + 3 * x, a + 3 * x + 3, a + 3 * y);
      break;
    }
    for (int x = 0; x < w; ++x)
      std::swap_ranges(a + 3 * x, a + 3 * x + 3, b + 3 * (w - 1 - x));
  }
}

// dst(x, y) = src(sy, sx) where clockwise: sx = y, sy = h - 1 - x; counter: sx = w - 1 - y, sy = x.
void QuarterTurn(const RasterImage& src, RasterImage& dst, bool clockwise) {
  const int w = src.Width();
  const int h = src.Height();
  for (int ty = 0; ty < w; ty += kTile) {
    const int ty_end = std::min(ty + kTile, w);
    for (int tx = 0; tx < h; tx += kTile) {
      const int tx_end = std::min(tx + kTile, h);
      for (int y = ty; y < ty_end; ++y) {
        // Down (clockwise: up) one source column while going along one destination row.
        const int sx = clockwise ? y : w - 1 - y;
        const std::ptrdiff_t step = clockwise ? -src.Stride() : src.Stride();
        const uint8_t* s = src.Row(clockwise ? h - 1 - tx : tx) + 3 * sx;
        uint8_t* d = dst.Row(y) + 3 * tx;
        for (int x = tx; x < tx_end; ++x, d += 3, s += step) {
          d[0] = s[0];
          d[1] = s[1];
          d[2] = s[2];
        }
      }
    }
  }
}

}  // namespace

bool RotateQuarterTurns(RasterImage& image, int code, RasterImage& scratch) {
  switch (code) {
    case 0:
      return true;
    case 2:
      HalfTurn(image);
      return true;
    case 1:
    case 3:
      if (!scratch.Resize(image.Height(), image.Width()))
        return false;
      QuarterTurn(image, scratch, code == 1);
      std::swap(image, scratch);
      return true;
    default:
      return false;
  }
}

bool RotateQuarterTurns(RasterImage& image, int code) {
  RasterImage scratch;
  return RotateQuarterTurns(image, code, scratch);
}

}  // namespace ornalume
