// SPDX-License-Identifier: MIT
#include "compose/placement.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace ornalume {

namespace {
constexpr int kLongestDepthBits = 2048;
}  // namespace

PlacementArea LogoReferenceArea(FrameRef frame, bool onPhoto, IntPair picDrawPt, int photoWidth,
                                int photoHeight, int canvasWidth, int canvasHeight) {
  if (onPhoto && frame > 0)
    return {picDrawPt.first, picDrawPt.second, photoWidth, photoHeight};
  return {0, 0, canvasWidth, canvasHeight};
}

std::optional<Point> LogoTopLeft(int position, const PlacementArea& area, int logoWidth, int logoHeight) {
  // 64-bit so that a frame's far-off PicDrawPt cannot overflow; the blend clips the result.
  const int64_t left = area.left + int64_t{kLogoMargin};
  const int64_t centreX = area.left + (int64_t{area.width} - logoWidth) / 2;
  const int64_t right = int64_t{area.left} + area.width - kLogoMargin - logoWidth;
  const int64_t top = area.top + int64_t{kLogoMargin};
  const int64_t middleY = area.top + (int64_t{area.height} - logoHeight) / 2;
  const int64_t bottom = int64_t{area.top} + area.height - kLogoMargin - logoHeight;
  int64_t x = 0;
  int64_t y = 0;
  switch (position) {
    case kTopLeft:
      x = left, y = top;
      break;
    case kTopCenter:
      x = centreX, y = top;
      break;
    case kTopRight:
      x = right, y = top;
      break;
    case kMiddleLeft:
      x = left, y = middleY;
      break;
    case kMiddleRight:
      x = right, y = middleY;
      break;
    case kBottomLeft:
      x = left, y = bottom;
      break;
    case kBottomCenter:
      x = centreX, y = bottom;
      break;
    case kBottomRight:
      x = right, y = bottom;
      break;
    default:
      return std::nullopt;
  }
  const auto clampInt = [](int64_t v) {
    return static_cast<int>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
  };
  return Point{clampInt(x), clampInt(y)};
}

bool LogoFitsPhoto(int photoWidth, int photoHeight, int logoWidth, int logoHeight) {
  return photoWidth >= int64_t{logoWidth} + kLogoMargin && photoHeight >= int64_t{logoHeight} + kLogoMargin;
}

double FitPreviewZoom(int canvasWidth, int canvasHeight, int clientWidth, int clientHeight) {
  constexpr int kMargin = 20;
  if (canvasWidth <= 0 || canvasHeight <= 0)
    return 100.0;
  const int64_t roomX = int64_t{clientWidth} - kMargin;
  const int64_t roomY = int64_t{clientHeight} - kMargin;
  if (roomX >= canvasWidth && roomY >= canvasHeight)
    return 100.0;
  // A view no larger than its margin would ask for a zero or negative zoom; one pixel of room
  // keeps the zoom positive.
  const double x = static_cast<double>(std::max<int64_t>(roomX, 1)) * 100.0 / canvasWidth;
  const double y = static_cast<double>(std::max<int64_t>(roomY, 1)) * 100.0 / canvasHeight;
  return std::min(x, y);
}

std::string ColourDepthText(int bits) {
  if (bits <= 0)
    return {};
  if (bits <= 8)
    return std::to_string(1 << bits);
  // 2^bits / 2^20: below 2^20 the quotient is at most one half, which rounds to the even 0.
  if (bits < 20)
    return "0M";
  // No picture has thousands of bits per pixel; a header claiming so gets no depth text rather
  // than a long computation.
  if (bits > kLongestDepthBits)
    return {};
  // Decimal digits of 2^(bits - 20), least significant first; headers can claim any depth.
  std::vector<int> digits{1};
  for (int i = 20; i < bits; ++i) {
    int carry = 0;
    for (int& d : digits) {
      const int v = d * 2 + carry;
      d = v % 10;
      carry = v / 10;
    }
    if (carry != 0)
      digits.push_back(carry);
  }
  std::string text;
  for (auto it = digits.rbegin(); it != digits.rend(); ++it)
    text.push_back(static_cast<char>('0' + *it));
  return text + "M";
}

int PreviewDecodeScale(int64_t width, int64_t height) {
  const double m = std::max(static_cast<double>(width) / 800.0, static_cast<double>(height) / 600.0);
  if (m < 2.0)
    return 1;
  if (m < 4.0)
    return 2;
  if (m < 8.0)
    return 4;
  return 8;
}

}  // namespace ornalume
