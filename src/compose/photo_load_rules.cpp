// SPDX-License-Identifier: MIT
#include "compose/photo_load_rules.h"

#include <algorithm>
#include <vector>

namespace ornalume {

namespace {
constexpr int kLongestDepthBits = 2048;
}  // namespace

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

int PreviewDecodeScale(int64_t headerWidth, int64_t headerHeight, int rotation) {
  const bool quarterTurn = rotation == kRotateClockwise90 || rotation == kRotateCounterClockwise90;
  const int64_t width = quarterTurn ? headerHeight : headerWidth;
  const int64_t height = quarterTurn ? headerWidth : headerHeight;
  const double m = std::max(static_cast<double>(width) / 800.0, static_cast<double>(height) / 600.0);
  if (m < 2.0)
    return 1;
  if (m < 4.0)
    return 2;
  if (m < 8.0)
    return 4;
  return 8;
}

std::string PhotoIndexText(int selectedRow, int rowCount) {
  return std::to_string(selectedRow + 1) + "/" + std::to_string(rowCount);
}

std::string PhotoResolutionText(PhotoLoadState state, int photoWidth, int photoHeight,
                                const std::string& depthLabel) {
  switch (state) {
    case PhotoLoadState::kNoRow:
      return {};
    case PhotoLoadState::kFailed:
      return kLoadFailedText;
    case PhotoLoadState::kLoaded:
      break;
  }
  std::string text = std::to_string(photoWidth) + "x" + std::to_string(photoHeight);
  if (!depthLabel.empty())
    text += "x" + depthLabel;
  return text;
}

}  // namespace ornalume
