// SPDX-License-Identifier: MIT
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace ornalume {

struct EmfSize {
  int64_t width = 0;
  int64_t height = 0;
};

// The size an enhanced metafile is drawn at: its frame (hundredths of a millimetre) at 96
// pixels per inch, as a standard screen shows it; the device-pixel bounds when the frame is
// empty. nullopt when the header is not an enhanced metafile's. Shared by the header reader and
// the renderer module, so that what the header reports is what the decode produces.
inline std::optional<EmfSize> EmfDrawingSize(std::span<const uint8_t> p) {
  if (p.size() < 88)
    return std::nullopt;
  auto i32 = [&p](size_t at) {
    return static_cast<int32_t>(static_cast<uint32_t>(p[at]) | static_cast<uint32_t>(p[at + 1]) << 8 |
                                static_cast<uint32_t>(p[at + 2]) << 16 |
                                static_cast<uint32_t>(p[at + 3]) << 24);
  };
  if (i32(0) != 1 || p[40] != ' ' || p[41] != 'E' || p[42] != 'M' || p[43] != 'F')
    return std::nullopt;
  const int64_t frame_w = int64_t{i32(32)} - i32(24);
  const int64_t frame_h = int64_t{i32(36)} - i32(28);
  if (frame_w > 0 && frame_h > 0) {
    auto pixels = [](int64_t hundredths) {
      return std::max<int64_t>(1, std::llround(static_cast<double>(hundredths) * 96.0 / 2540.0));
    };
    return EmfSize{pixels(frame_w), pixels(frame_h)};
  }
  const int64_t bounds_w = int64_t{i32(16)} - i32(8) + 1;
  const int64_t bounds_h = int64_t{i32(20)} - i32(12) + 1;
  if (bounds_w > 0 && bounds_h > 0)
    return EmfSize{bounds_w, bounds_h};
  return EmfSize{0, 0};
}

}  // namespace ornalume
