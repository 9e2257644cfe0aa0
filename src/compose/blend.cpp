// SPDX-License-Identifier: MIT
#include "compose/blend.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "compose/resample.h"

namespace ornalume {

namespace {

// Frames are mostly fully transparent or fully opaque, so runs of 0 and 255 are skipped or
// copied a block at a time. With the +255 rounding, a = 0 leaves d and a = 255 gives s exactly,
// so both shortcuts produce the same bytes as the formula.
constexpr int kBlock = 32;

// The row's body is built once for each instruction set: it is inlined into both.
#if defined(__GNUC__) || defined(__clang__)
#define ORNALUME_INLINE inline __attribute__((always_inline))
#else
#define ORNALUME_INLINE inline
#endif

ORNALUME_INLINE void BlendSpan(uint8_t* d, const uint8_t* s, const uint8_t* a, int count) {
  uint16_t alpha3[3 * kBlock];
  for (int i = 0; i < count; ++i) {
    alpha3[3 * i] = alpha3[3 * i + 1] = alpha3[3 * i + 2] = a[i];
  }
  const int bytes = 3 * count;
  for (int i = 0; i < bytes; ++i) {
    const unsigned av = alpha3[i];
    d[i] = static_cast<uint8_t>((av * s[i] + (255u - av) * d[i] + 255u) >> 8);
  }
}

ORNALUME_INLINE bool AllEqual(const uint8_t* a, int count, uint8_t value) {
  uint8_t diff = 0;
  for (int i = 0; i < count; ++i)
    diff |= static_cast<uint8_t>(a[i] ^ value);
  return diff == 0;
}

ORNALUME_INLINE void BlendRowBody(uint8_t* d, const uint8_t* s, const uint8_t* a, int width) {
  for (int x = 0; x < width; x += kBlock) {
    const int count = std::min(kBlock, width - x);
    const uint8_t* ab = a + x;
    if (AllEqual(ab, count, 0))
      continue;
    uint8_t* db = d + 3 * static_cast<std::ptrdiff_t>(x);
    const uint8_t* sb = s + 3 * static_cast<std::ptrdiff_t>(x);
    if (AllEqual(ab, count, 255)) {
      std::memcpy(db, sb, 3 * static_cast<size_t>(count));
      continue;
    }
    BlendSpan(db, sb, ab, count);
  }
}

void BlendRowPlain(uint8_t* d, const uint8_t* s, const uint8_t* a, int width) {
  BlendRowBody(d, s, a, width);
}

// A stretched overlay blends most of a canvas through soft alpha: twice the lanes where the
// processor has them; integer sums, so the bytes do not depend on which.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
__attribute__((target("avx2"))) void BlendRowAvx2(uint8_t* d, const uint8_t* s, const uint8_t* a, int width) {
  BlendRowBody(d, s, a, width);
}

void BlendRow(uint8_t* d, const uint8_t* s, const uint8_t* a, int width) {
  if (UsesAvx2(VectorPath::kBest))
    BlendRowAvx2(d, s, a, width);
  else
    BlendRowPlain(d, s, a, width);
}
#else
void BlendRow(uint8_t* d, const uint8_t* s, const uint8_t* a, int width) {
  BlendRowPlain(d, s, a, width);
}
#endif

}  // namespace

void BlendMaskedRow(uint8_t* d, const uint8_t* s, const uint8_t* a, int width) {
  BlendRow(d, s, a, width);
}

void BlendWithMask(RasterImage& dest, Rect destRect, const RasterImage& src, Rect srcRect,
                   const AlphaMask& mask) {
  BlendWithMaskRows(dest, destRect, src, srcRect, mask, 0, dest.Height());
}

void BlendWithMaskRows(RasterImage& dest, Rect destRect, const RasterImage& src, Rect srcRect,
                       const AlphaMask& mask, int rowBegin, int rowEnd) {
  srcRect.left = std::max(srcRect.left, 0);
  srcRect.top = std::max(srcRect.top, 0);
  srcRect.right = std::min(srcRect.right, src.Width());
  srcRect.bottom = std::min(srcRect.bottom, src.Height());
  destRect.left = std::max(destRect.left, 0);
  destRect.top = std::max(destRect.top, 0);
  destRect.right = std::min(destRect.right, dest.Width());
  destRect.bottom = std::min(destRect.bottom, dest.Height());
  // The mask accompanies the source; a mask of another size is never read beyond its edges.
  srcRect.right = std::min(srcRect.right, mask.Width());
  srcRect.bottom = std::min(srcRect.bottom, mask.Height());
  const int64_t width =
      std::min<int64_t>(int64_t{srcRect.right} - srcRect.left, int64_t{destRect.right} - destRect.left);
  const int64_t height =
      std::min<int64_t>(int64_t{srcRect.bottom} - srcRect.top, int64_t{destRect.bottom} - destRect.top);
  if (width <= 0 || height <= 0)
    return;
  // The area is settled above from the whole rectangles; only then is it cut to the rows, so a
  // band never moves the source against the destination.
  const int first = static_cast<int>(std::clamp<int64_t>(int64_t{rowBegin} - destRect.top, 0, height));
  const int last = static_cast<int>(std::clamp<int64_t>(int64_t{rowEnd} - destRect.top, 0, height));
  for (int r = first; r < last; ++r) {
    uint8_t* d = dest.Row(destRect.top + r) + 3 * static_cast<std::ptrdiff_t>(destRect.left);
    const uint8_t* s = src.Row(srcRect.top + r) + 3 * static_cast<std::ptrdiff_t>(srcRect.left);
    const uint8_t* a = mask.Row(srcRect.top + r) + srcRect.left;
    BlendRow(d, s, a, static_cast<int>(width));
  }
}

}  // namespace ornalume
