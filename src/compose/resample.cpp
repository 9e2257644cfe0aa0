// SPDX-License-Identifier: MIT
#include "compose/resample.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>
#include <new>
#include <numbers>
#include <utility>
#include <vector>

#include "compose/orientation.h"
#include "compose/row_handover.h"
#include "compose/row_runner.h"

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define ORNALUME_SSE2 1
#else
#define ORNALUME_SSE2 0
#endif

// AVX2 versions of the passes are built into every x86-64 binary and taken only where the
// processor has AVX2, so the rest of the build keeps to the baseline instruction set.
#if ORNALUME_SSE2 && defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define ORNALUME_AVX2 1
#define ORNALUME_TARGET_AVX2 __attribute__((target("avx2")))
#else
#define ORNALUME_AVX2 0
#endif

namespace ornalume {

namespace {

// Taps are 2.14 fixed point: enough precision for 8-bit results, and a 3-channel row of
// accumulators stays far from overflow (255 * the sum of |weights| < 2^23).
constexpr int kWeightBits = 14;
constexpr int32_t kWeightOne = int32_t{1} << kWeightBits;
constexpr int32_t kRoundHalf = int32_t{1} << (kWeightBits - 1);

// Precomputed taps for one axis: output i reads input first[i] .. first[i] + count[i] - 1 with
// weights[offset[i] ..]. Taps beyond the picture were folded onto its edge pixels.
struct TapTable {
  std::vector<int32_t> first;
  std::vector<int32_t> count;
  std::vector<int64_t> offset;
  std::vector<int32_t> weights;
  int64_t total = 0;
};

TapTable BuildTaps(int inSize, int outSize) {
  TapTable table;
  table.first.resize(static_cast<size_t>(outSize));
  table.count.resize(static_cast<size_t>(outSize));
  table.offset.resize(static_cast<size_t>(outSize));
  const double scale = static_cast<double>(inSize) / outSize;
  const double filterScale = std::max(1.0, scale);
  const double support = 3.0 * filterScale;
  std::vector<double> folded;
  std::vector<int32_t> fixed;
  for (int i = 0; i < outSize; ++i) {
    const double centre = (i + 0.5) * scale;
    const int64_t left = static_cast<int64_t>(std::floor(centre - support));
    const int64_t right = static_cast<int64_t>(std::ceil(centre + support));
    const int first = static_cast<int>(std::clamp<int64_t>(left, 0, inSize - 1));
    const int last = static_cast<int>(std::clamp<int64_t>(right, 0, inSize - 1));
    folded.assign(static_cast<size_t>(last - first + 1), 0.0);
    double sum = 0.0;
    for (int64_t j = left; j <= right; ++j) {
      const double w = Lanczos3Kernel((static_cast<double>(j) + 0.5 - centre) / filterScale);
      if (w == 0.0)
        continue;
      const int64_t at = std::clamp<int64_t>(j, 0, inSize - 1) - first;
      folded[static_cast<size_t>(at)] += w;
      sum += w;
    }
    // Fixed-point taps must add up to exactly one, or flat areas would drift by a level; the
    // rounding error goes to the heaviest tap, where it matters least.
    fixed.resize(folded.size());
    int32_t fixedSum = 0;
    size_t heaviest = 0;
    for (size_t k = 0; k < folded.size(); ++k) {
      fixed[k] = static_cast<int32_t>(std::lround(folded[k] / sum * kWeightOne));
      fixedSum += fixed[k];
      if (std::abs(folded[k]) > std::abs(folded[heaviest]))
        heaviest = k;
    }
    fixed[heaviest] += kWeightOne - fixedSum;
    size_t begin = 0;
    size_t end = fixed.size();
    while (begin + 1 < end && fixed[begin] == 0)
      ++begin;
    while (end - 1 > begin && fixed[end - 1] == 0)
      --end;
    table.first[static_cast<size_t>(i)] = first + static_cast<int32_t>(begin);
    table.count[static_cast<size_t>(i)] = static_cast<int32_t>(end - begin);
    table.offset[static_cast<size_t>(i)] = table.total;
    table.weights.insert(table.weights.end(), fixed.begin() + static_cast<std::ptrdiff_t>(begin),
                         fixed.begin() + static_cast<std::ptrdiff_t>(end));
    table.total += static_cast<int64_t>(end - begin);
  }
  return table;
}

// The same taps read from the other end of the axis: output out - 1 - i takes the pixels output i
// took, counted from the far edge. Only indices move, never a weight, so a picture mirrored along
// the axis and resampled with these taps gives, mirrored back, the very bytes of the taps
// themselves (recomputing taps for a mirrored axis need not give the same float weights).
TapTable MirrorTaps(const TapTable& taps, int inSize) {
  TapTable mirrored;
  const size_t outSize = taps.first.size();
  mirrored.first.resize(outSize);
  mirrored.count.resize(outSize);
  mirrored.offset.resize(outSize);
  mirrored.weights.reserve(taps.weights.size());
  for (size_t o = 0; o < outSize; ++o) {
    const size_t i = outSize - 1 - o;
    const int32_t count = taps.count[i];
    mirrored.first[o] = inSize - taps.first[i] - count;
    mirrored.count[o] = count;
    mirrored.offset[o] = mirrored.total;
    const auto begin = taps.weights.begin() + static_cast<std::ptrdiff_t>(taps.offset[i]);
    mirrored.weights.insert(mirrored.weights.end(), std::make_reverse_iterator(begin + count),
                            std::make_reverse_iterator(begin));
    mirrored.total += count;
  }
  return mirrored;
}

// The plain stretch's source pixel for each output pixel of an axis, counted from the far edge of
// both when mirrored.
std::vector<int32_t> NearestSources(int inSize, int outSize, bool mirrored) {
  std::vector<int32_t> sources(static_cast<size_t>(outSize));
  for (int i = 0; i < outSize; ++i) {
    const int at = mirrored ? outSize - 1 - i : i;
    const auto source = static_cast<int32_t>((2 * int64_t{at} + 1) * inSize / (2 * int64_t{outSize}));
    sources[static_cast<size_t>(i)] = mirrored ? inSize - 1 - source : source;
  }
  return sources;
}

inline uint8_t ToByte(int32_t acc) {
  return static_cast<uint8_t>(std::clamp((acc + kRoundHalf) >> kWeightBits, 0, 255));
}

// A plane seen as rows of bytes; lets the passes write into the scratch picture and dst alike.
struct ConstRows {
  const uint8_t* data;
  std::ptrdiff_t stride;
  const uint8_t* Row(int y) const { return data + static_cast<std::ptrdiff_t>(y) * stride; }
};
struct Rows {
  uint8_t* data;
  std::ptrdiff_t stride;
  uint8_t* Row(int y) const { return data + static_cast<std::ptrdiff_t>(y) * stride; }
};

// One output row of the vertical pass: a weighted sum of `count` input rows starting at `src`.
// Bytes are taken 16 at a time with all taps summed in registers, so no accumulator row goes
// through memory.
// Bytes [begin, rowBytes) of the row are made.
#if ORNALUME_SSE2
void VerticalRow(const uint8_t* const* rows, const int32_t* w, int count, uint8_t* out, int begin,
                 int rowBytes) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i half = _mm_set1_epi32(kRoundHalf);
  int i = begin;
  for (; i + 16 <= rowBytes; i += 16) {
    __m128i a0 = zero, a1 = zero, a2 = zero, a3 = zero;
    // Two taps per step: bytes of the two rows interleaved into 16-bit pairs, multiplied by
    // the pair of weights and summed in one multiply-add.
    for (int k = 0; k < count; k += 2) {
      const bool pair = k + 1 < count;
      const uint32_t w0 = static_cast<uint16_t>(w[k]);
      const uint32_t w1 = pair ? static_cast<uint16_t>(w[k + 1]) : 0u;
      const __m128i weights = _mm_set1_epi32(static_cast<int>(w0 | (w1 << 16)));
      const __m128i r0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[k] + i));
      const __m128i r1 = pair ? _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[k + 1] + i)) : zero;
      const __m128i lo = _mm_unpacklo_epi8(r0, r1);
      const __m128i hi = _mm_unpackhi_epi8(r0, r1);
      a0 = _mm_add_epi32(a0, _mm_madd_epi16(_mm_unpacklo_epi8(lo, zero), weights));
      a1 = _mm_add_epi32(a1, _mm_madd_epi16(_mm_unpackhi_epi8(lo, zero), weights));
      a2 = _mm_add_epi32(a2, _mm_madd_epi16(_mm_unpacklo_epi8(hi, zero), weights));
      a3 = _mm_add_epi32(a3, _mm_madd_epi16(_mm_unpackhi_epi8(hi, zero), weights));
    }
    a0 = _mm_srai_epi32(_mm_add_epi32(a0, half), kWeightBits);
    a1 = _mm_srai_epi32(_mm_add_epi32(a1, half), kWeightBits);
    a2 = _mm_srai_epi32(_mm_add_epi32(a2, half), kWeightBits);
    a3 = _mm_srai_epi32(_mm_add_epi32(a3, half), kWeightBits);
    // Saturating packs clamp to 0..255 exactly as ToByte does.
    const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(a0, a1), _mm_packs_epi32(a2, a3));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), bytes);
  }
  for (; i < rowBytes; ++i) {
    int32_t acc = 0;
    for (int k = 0; k < count; ++k)
      acc += w[k] * rows[k][i];
    out[i] = ToByte(acc);
  }
}
#else
void VerticalRow(const uint8_t* const* rows, const int32_t* w, int count, uint8_t* out, int begin,
                 int rowBytes) {
  constexpr int kChunk = 16;
  for (int i = begin; i < rowBytes; i += kChunk) {
    const int n = std::min(kChunk, rowBytes - i);
    int32_t acc[kChunk] = {};
    for (int k = 0; k < count; ++k) {
      const uint8_t* p = rows[k] + i;
      for (int j = 0; j < n; ++j)
        acc[j] += w[k] * p[j];
    }
    for (int j = 0; j < n; ++j)
      out[i + j] = ToByte(acc[j]);
  }
}
#endif

#if ORNALUME_AVX2
// The vertical row 32 bytes at a time. Integer sums are exact, so taking twice the bytes per step
// gives the very bytes of the baseline path. The 256-bit unpacks and packs both work within
// 128-bit halves, so the bytes come back in their own places without a permute.
ORNALUME_TARGET_AVX2 void VerticalRowAvx2(const uint8_t* const* rows, const int32_t* w, int count,
                                          uint8_t* out, int rowBytes) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i half = _mm256_set1_epi32(kRoundHalf);
  int i = 0;
  for (; i + 32 <= rowBytes; i += 32) {
    __m256i a0 = zero, a1 = zero, a2 = zero, a3 = zero;
    for (int k = 0; k < count; k += 2) {
      const bool pair = k + 1 < count;
      const uint32_t w0 = static_cast<uint16_t>(w[k]);
      const uint32_t w1 = pair ? static_cast<uint16_t>(w[k + 1]) : 0u;
      const __m256i weights = _mm256_set1_epi32(static_cast<int>(w0 | (w1 << 16)));
      const __m256i r0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rows[k] + i));
      const __m256i r1 = pair ? _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rows[k + 1] + i)) : zero;
      const __m256i lo = _mm256_unpacklo_epi8(r0, r1);
      const __m256i hi = _mm256_unpackhi_epi8(r0, r1);
      a0 = _mm256_add_epi32(a0, _mm256_madd_epi16(_mm256_unpacklo_epi8(lo, zero), weights));
      a1 = _mm256_add_epi32(a1, _mm256_madd_epi16(_mm256_unpackhi_epi8(lo, zero), weights));
      a2 = _mm256_add_epi32(a2, _mm256_madd_epi16(_mm256_unpacklo_epi8(hi, zero), weights));
      a3 = _mm256_add_epi32(a3, _mm256_madd_epi16(_mm256_unpackhi_epi8(hi, zero), weights));
    }
    a0 = _mm256_srai_epi32(_mm256_add_epi32(a0, half), kWeightBits);
    a1 = _mm256_srai_epi32(_mm256_add_epi32(a1, half), kWeightBits);
    a2 = _mm256_srai_epi32(_mm256_add_epi32(a2, half), kWeightBits);
    a3 = _mm256_srai_epi32(_mm256_add_epi32(a3, half), kWeightBits);
    const __m256i bytes = _mm256_packus_epi16(_mm256_packs_epi32(a0, a1), _mm256_packs_epi32(a2, a3));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), bytes);
  }
  VerticalRow(rows, w, count, out, i, rowBytes);
}
#endif

void VerticalRowOn(bool avx2, const uint8_t* const* rows, const int32_t* w, int count, uint8_t* out,
                   int rowBytes) {
#if ORNALUME_AVX2
  if (avx2) {
    VerticalRowAvx2(rows, w, count, out, rowBytes);
    return;
  }
#endif
  (void)avx2;
  VerticalRow(rows, w, count, out, 0, rowBytes);
}

// The longest tap run of a table: how many input rows one output row reads at most.
int MaxTaps(const TapTable& taps) {
  int most = 0;
  for (const int32_t c : taps.count)
    most = std::max(most, c);
  return most;
}

void VerticalPass(ConstRows src, Rows dst, int rowBytes, const TapTable& taps, int outRows, int threads,
                  bool avx2) {
  const int most = MaxTaps(taps);
  RunRowRanges(outRows, threads, [&](RowRange range) {
    std::vector<const uint8_t*> rows(static_cast<size_t>(most));
    for (int y = range.begin; y < range.end; ++y) {
      const int32_t* w = taps.weights.data() + taps.offset[static_cast<size_t>(y)];
      const int first = taps.first[static_cast<size_t>(y)];
      const int count = taps.count[static_cast<size_t>(y)];
      for (int k = 0; k < count; ++k)
        rows[static_cast<size_t>(k)] = src.Row(first + k);
      VerticalRowOn(avx2, rows.data(), w, count, dst.Row(y), rowBytes);
    }
  });
}

// One output pixel of the horizontal pass on the portable path.
template <int C>
inline void HorizontalPixel(const uint8_t* p, const int32_t* w, int count, uint8_t* d) {
  int32_t acc[C] = {};
  for (int k = 0; k < count; ++k, p += C) {
    for (int c = 0; c < C; ++c)
      acc[c] += w[k] * p[c];
  }
  for (int c = 0; c < C; ++c)
    d[c] = ToByte(acc[c]);
}

#if ORNALUME_SSE2
// Colour pixels two taps at a time: the blue, green and red bytes of both pixels become 16-bit
// pairs that one multiply-add weighs and sums. Each pixel is fetched with a 4-byte load, whose
// extra byte lands in a lane that is thrown away; only the very last pixel of a buffer would be
// read past its end, and the caller keeps such pixels on the portable path.
// Taps [k, count) are added to acc, whose first three lanes hold the blue, green and red sums.
inline void HorizontalPixel3From(__m128i acc, const uint8_t* p, const int32_t* w, int k, int count,
                                 uint8_t* d) {
  const __m128i zero = _mm_setzero_si128();
  for (; k + 1 < count; k += 2, p += 6) {
    uint32_t a = 0, b = 0;
    std::memcpy(&a, p, 4);
    std::memcpy(&b, p + 3, 4);
    const __m128i pixels = _mm_unpacklo_epi8(
        _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(a)), _mm_cvtsi32_si128(static_cast<int>(b))),
        zero);
    const uint32_t pair =
        static_cast<uint16_t>(w[k]) | (static_cast<uint32_t>(static_cast<uint16_t>(w[k + 1])) << 16);
    acc = _mm_add_epi32(acc, _mm_madd_epi16(pixels, _mm_set1_epi32(static_cast<int>(pair))));
  }
  if (k < count) {
    uint32_t a = 0;
    std::memcpy(&a, p, 4);
    const __m128i pixels =
        _mm_unpacklo_epi8(_mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(a)), zero), zero);
    acc = _mm_add_epi32(acc, _mm_madd_epi16(pixels, _mm_set1_epi32(static_cast<uint16_t>(w[k]))));
  }
  acc = _mm_srai_epi32(_mm_add_epi32(acc, _mm_set1_epi32(kRoundHalf)), kWeightBits);
  const uint32_t bytes =
      static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(_mm_packs_epi32(acc, zero), zero)));
  d[0] = static_cast<uint8_t>(bytes);
  d[1] = static_cast<uint8_t>(bytes >> 8);
  d[2] = static_cast<uint8_t>(bytes >> 16);
}

inline void HorizontalPixel3(const uint8_t* p, const int32_t* w, int count, uint8_t* d) {
  HorizontalPixel3From(_mm_setzero_si128(), p, w, 0, count, d);
}
#endif

#if ORNALUME_AVX2
// Four taps per step: one 16-byte load holds pixels k .. k + 3, a shuffle spreads k and k + 1
// into the low half and k + 2 and k + 3 into the high half as 16-bit pairs, and one multiply-add
// weighs them all. Steps whose load would pass `limit` go to the two-tap path; the sums are exact
// integers, so how the taps are grouped does not change a byte.
ORNALUME_TARGET_AVX2 void HorizontalPixel3Avx2(const uint8_t* p, const int32_t* w, int count, uint8_t* d,
                                               const uint8_t* limit) {
  const __m256i spread = _mm256_setr_epi8(0, -1, 3, -1, 1, -1, 4, -1, 2, -1, 5, -1, -1, -1, -1, -1,  //
                                          6, -1, 9, -1, 7, -1, 10, -1, 8, -1, 11, -1, -1, -1, -1, -1);
  // The low 16 bits of each 32-bit tap, as the two-tap path takes them.
  const __m128i low16 = _mm_setr_epi8(0, 1, 4, 5, 8, 9, 12, 13, -1, -1, -1, -1, -1, -1, -1, -1);
  const __m256i halves = _mm256_setr_epi32(0, 0, 0, 0, 1, 1, 1, 1);
  __m256i acc = _mm256_setzero_si256();
  int k = 0;
  for (; k + 4 <= count && p + 16 <= limit; k += 4, p += 12) {
    const __m256i pixels = _mm256_shuffle_epi8(
        _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p))), spread);
    const __m128i taps = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(w + k)), low16);
    const __m256i weights = _mm256_permutevar8x32_epi32(_mm256_castsi128_si256(taps), halves);
    acc = _mm256_add_epi32(acc, _mm256_madd_epi16(pixels, weights));
  }
  const __m128i sum = _mm_add_epi32(_mm256_castsi256_si128(acc), _mm256_extracti128_si256(acc, 1));
  HorizontalPixel3From(sum, p, w, k, count, d);
}
#endif

// One row of the horizontal pass. mayReadPastEnd: the row is followed by at least one more
// byte of the same buffer, so the vector path may load its last pixel with a 4-byte load.
template <int C>
void HorizontalRow(const uint8_t* s, int inWidth, uint8_t* d, const TapTable& taps, int outWidth,
                   [[maybe_unused]] bool mayReadPastEnd, [[maybe_unused]] bool avx2) {
  for (int x = 0; x < outWidth; ++x, d += C) {
    const int32_t* w = taps.weights.data() + taps.offset[static_cast<size_t>(x)];
    const int first = taps.first[static_cast<size_t>(x)];
    const int count = taps.count[static_cast<size_t>(x)];
    const uint8_t* p = s + static_cast<std::ptrdiff_t>(first) * C;
#if ORNALUME_SSE2
    if constexpr (C == 3) {
      if (mayReadPastEnd || first + count < inWidth) {
#if ORNALUME_AVX2
        if (avx2) {
          HorizontalPixel3Avx2(p, w, count, d, s + static_cast<std::ptrdiff_t>(inWidth) * C);
          continue;
        }
#endif
        HorizontalPixel3(p, w, count, d);
        continue;
      }
    }
#endif
    (void)inWidth;
    HorizontalPixel<C>(p, w, count, d);
  }
}

template <int C>
void HorizontalPass(ConstRows src, int inWidth, Rows dst, const TapTable& taps, int outWidth, int rows,
                    int threads, bool avx2) {
  RunRowRanges(rows, threads, [&](RowRange range) {
    for (int y = range.begin; y < range.end; ++y)
      HorizontalRow<C>(src.Row(y), inWidth, dst.Row(y), taps, outWidth, y != rows - 1, avx2);
  });
}

// Both axes change: do first the pass that leaves less work for the second. The horizontal
// pass works one pixel at a time and costs about twice the vertical one per tap, so its taps
// count double. The order decides the bytes (each pass rounds), so this rule must stay as it is.
bool VerticalFirst(const TapTable& hTaps, const TapTable& vTaps, int inW, int inH, int outW, int outH) {
  const double verticalFirst =
      static_cast<double>(vTaps.total) * inW + 2.0 * static_cast<double>(hTaps.total) * outH;
  const double horizontalFirst =
      2.0 * static_cast<double>(hTaps.total) * inH + static_cast<double>(vTaps.total) * outW;
  return verticalFirst <= horizontalFirst;
}

template <int C>
ConstRows ViewOf(const PixelPlane<C>& plane) {
  return {plane.Data(), plane.Stride()};
}
template <int C>
Rows ViewOf(PixelPlane<C>& plane) {
  return {plane.Data(), plane.Stride()};
}

}  // namespace

bool UsesAvx2(VectorPath path) {
#if ORNALUME_AVX2
  // Asked once: the answer cannot change while the program runs.
  static const bool kHasAvx2 = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
  }();
  return path == VectorPath::kBest && kHasAvx2;
#else
  (void)path;
  return false;
#endif
}

double Lanczos3Kernel(double x) {
  x = std::abs(x);
  if (x < 1e-12)
    return 1.0;
  if (x >= 3.0)
    return 0.0;
  const double px = std::numbers::pi * x;
  return 3.0 * std::sin(px) * std::sin(px / 3.0) / (px * px);
}

template <int C>
void ResampleNearest(const PixelPlane<C>& src, PixelPlane<C>& dst, int threads) {
  const int inW = src.Width();
  const int inH = src.Height();
  const int outW = dst.Width();
  const int outH = dst.Height();
  // Output pixel x covers input [x * inW / outW, (x + 1) * inW / outW); its centre picks the pixel.
  std::vector<int32_t> columns(static_cast<size_t>(outW));
  for (int x = 0; x < outW; ++x) {
    columns[static_cast<size_t>(x)] =
        static_cast<int32_t>((2 * int64_t{x} + 1) * inW / (2 * int64_t{outW}) * C);
  }
  const size_t rowBytes = static_cast<size_t>(outW) * C;
  RunRowRanges(outH, threads, [&](RowRange range) {
    int previous = -1;
    for (int y = range.begin; y < range.end; ++y) {
      const int sy = static_cast<int>((2 * int64_t{y} + 1) * inH / (2 * int64_t{outH}));
      uint8_t* d = dst.Row(y);
      // An enlargement repeats whole rows; copying the row just made is far cheaper.
      if (sy == previous) {
        std::memcpy(d, dst.Row(y - 1), rowBytes);
        continue;
      }
      previous = sy;
      const uint8_t* s = src.Row(sy);
      for (int x = 0; x < outW; ++x, d += C) {
        const uint8_t* p = s + columns[static_cast<size_t>(x)];
        for (int c = 0; c < C; ++c)
          d[c] = p[c];
      }
    }
  });
}

template <int C>
bool ResampleLanczos3(const PixelPlane<C>& src, PixelPlane<C>& dst, int threads, PixelPlane<C>* middleBuffer,
                      VectorPath path) {
  const bool avx2 = UsesAvx2(path);
  const int inW = src.Width();
  const int inH = src.Height();
  const int outW = dst.Width();
  const int outH = dst.Height();
  threads = std::max(threads, 1);
  try {
    const bool horizontal = inW != outW;
    const bool vertical = inH != outH;
    if (!horizontal && !vertical) {
      dst.CopyRectFrom(src, {0, 0, inW, inH}, 0, 0);
      return true;
    }
    const TapTable hTaps = horizontal ? BuildTaps(inW, outW) : TapTable{};
    const TapTable vTaps = vertical ? BuildTaps(inH, outH) : TapTable{};
    if (!vertical) {
      HorizontalPass<C>(ViewOf(src), inW, ViewOf(dst), hTaps, outW, outH, threads, avx2);
      return true;
    }
    if (!horizontal) {
      VerticalPass(ViewOf(src), ViewOf(dst), outW * C, vTaps, outH, threads, avx2);
      return true;
    }
    PixelPlane<C> ownMiddle;
    PixelPlane<C>& middle = middleBuffer != nullptr ? *middleBuffer : ownMiddle;
    if (VerticalFirst(hTaps, vTaps, inW, inH, outW, outH)) {
      if (!middle.Resize(inW, outH))
        return false;
      VerticalPass(ViewOf(src), ViewOf(middle), inW * C, vTaps, outH, threads, avx2);
      HorizontalPass<C>(ViewOf(std::as_const(middle)), inW, ViewOf(dst), hTaps, outW, outH, threads, avx2);
    } else {
      if (!middle.Resize(outW, inH))
        return false;
      HorizontalPass<C>(ViewOf(src), inW, ViewOf(middle), hTaps, outW, inH, threads, avx2);
      VerticalPass(ViewOf(std::as_const(middle)), ViewOf(dst), outW * C, vTaps, outH, threads, avx2);
    }
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

// The streaming resampler runs the very passes of the whole-picture resamplers, in the same
// order and with the same taps, on rows held in rings; integer sums do not depend on where their
// rows live or on which thread makes them, so the bytes are the same.
//
// A turned photo is resampled as it is stored, rows arriving in the stored order, and the result
// is turned into dst. So that the bytes stay those of turning first and resampling after, the
// passes are the upright picture's: its taps (an upright axis's taps run along the stored axis it
// becomes, read from the far end where the turn mirrors that axis) and its pass order. Each pass
// then sums, for every pixel it makes, the same pixels with the same weights, only in another
// order, and exact integer sums do not depend on the order.
struct StreamingResampler::State {
  enum class Mode { kNearest, kHorizontalOnly, kVerticalOnly, kVerticalFirst, kHorizontalFirst };
  Mode mode = Mode::kNearest;
  // The sizes of the picture the passes make, in the stored orientation; dst holds it turned.
  int inW = 0, inH = 0, outW = 0, outH = 0;
  RowTarget dst;
  int turn = kOrientationNormal;
  TapTable hTaps, vTaps;          // along a stored row, and down a stored column
  std::vector<int32_t> keepFrom;  // per output row: the lowest input row it or any later one reads
  // Rows as they arrive: the filter window (vertical modes) or a short batch ring.
  std::vector<uint8_t> input;
  int inputRows = 0;
  size_t inputStride = 0;
  // Horizontal-first: the horizontally resampled rows, a window for the vertical pass.
  std::vector<uint8_t> middle;
  int middleRows = 0;
  size_t middleStride = 0;
  std::vector<uint8_t> middleRow;  // vertical-first: one row between the passes
  std::vector<const uint8_t*> rowPointers;
  std::vector<int32_t> columns;     // plain stretch: byte offset of each output pixel's source
  std::vector<int32_t> sourceRows;  // plain stretch: the input row of each output row
  // Turned: output rows wait here, kTurnBlock at a time, to be moved into dst; a quarter turn
  // then writes the block's pixels of one dst row side by side.
  static constexpr int kTurnBlock = 8;
  std::vector<uint8_t> turnBlock;
  size_t turnStride = 0;
  int placed = 0;  // output rows moved into dst
  // Horizontal-first: the horizontal pass runs on kColumnBlock input rows at once, turned so that
  // each input column is a short row; its taps then sum whole rows as the vertical pass does,
  // many bytes at a time, where one pixel at a time would cost several times more.
  static constexpr int kColumnBlock = 32;
  size_t columnStride = 0;
  std::vector<uint8_t> columnsIn;   // per input column, its pixels of the block's rows
  std::vector<uint8_t> columnsOut;  // per output column, likewise
  std::vector<const uint8_t*> columnPointers;
  int nextOut = 0;
  int passed = 0;  // horizontal-first: input rows already through the horizontal pass
  int previousSource = -1;
  bool avx2 = false;

  // The worker, when there is one: input rows are handed to it, and it hands back the ring slots
  // of the rows its filter window has left behind.
  std::unique_ptr<RowHandover> handover;
  int writerFreeBelow = 0;  // slots below this the writer knows to be free, so most rows need no lock
  std::function<void(int)> rowsMade;
  std::function<void(int)> rowsPlaced;

  uint8_t* InputSlot(int y) { return input.data() + static_cast<size_t>(y % inputRows) * inputStride; }
  uint8_t* MiddleSlot(int y) { return middle.data() + static_cast<size_t>(y % middleRows) * middleStride; }
  // Where output row y is made.
  uint8_t* OutRow(int y) {
    if (turn == kOrientationNormal)
      return dst.Row(y);
    return turnBlock.data() + static_cast<size_t>(y % kTurnBlock) * turnStride;
  }
  bool Ready(int y, int end) const {
    return vTaps.first[static_cast<size_t>(y)] + vTaps.count[static_cast<size_t>(y)] <= end;
  }
  int KeepFrom() const { return nextOut < outH ? keepFrom[static_cast<size_t>(nextOut)] : inH; }
  // The vertical sum of output row y from rows held in a ring.
  template <class Slot>
  void Vertical(int y, Slot slot, uint8_t* out, int rowBytes) {
    const int first = vTaps.first[static_cast<size_t>(y)];
    const int count = vTaps.count[static_cast<size_t>(y)];
    for (int k = 0; k < count; ++k)
      rowPointers[static_cast<size_t>(k)] = slot(first + k);
    VerticalRowOn(avx2, rowPointers.data(), vTaps.weights.data() + vTaps.offset[static_cast<size_t>(y)],
                  count, out, rowBytes);
  }
  // The lowest input row still to be read.
  int ReadsFrom() const {
    switch (mode) {
      case Mode::kNearest:
        return nextOut < outH ? sourceRows[static_cast<size_t>(nextOut)] : inH;
      case Mode::kHorizontalOnly:
        return nextOut;
      case Mode::kVerticalOnly:
      case Mode::kVerticalFirst:
        return KeepFrom();
      case Mode::kHorizontalFirst:
        return passed;
    }
    return inH;
  }
  // How many rows of dst, from its top, are final.
  int FinalRows() const {
    if (turn == kOrientationNormal)
      return nextOut;
    // Mirrored left to right, output rows stay dst's rows in order; every other turn fills dst's
    // rows from the bottom or a column at a time.
    if (turn == 2)
      return placed;
    return placed == outH ? dst.height : 0;
  }
  int PlacedRows() const { return turn == kOrientationNormal ? nextOut : placed; }
  void Made(int y);
  void PlaceBlock(int top, int rows);
  void HorizontalBlock(int top, int rows);
  void Produce(int end);
  void Use(int end);
  void Stop();
};

// Output row y is made: a turned one is moved into dst with the rest of its block.
void StreamingResampler::State::Made(int y) {
  if (turn == kOrientationNormal || ((y + 1) % kTurnBlock != 0 && y + 1 != outH))
    return;
  const int top = y - y % kTurnBlock;
  PlaceBlock(top, y + 1 - top);
  placed = y + 1;
}

void StreamingResampler::State::PlaceBlock(int top, int rows) {
  const uint8_t* source[kTurnBlock];
  for (int i = 0; i < rows; ++i)
    source[i] = OutRow(top + i);
  PlaceRowsTurned(turn, outW, outH, top, source, rows, dst.Row(0), dst.stride);
}

// The horizontal pass of input rows [top, top + rows) into the middle ring. The taps are summed as
// exact integers whatever the order, so the bytes are those of HorizontalRow.
void StreamingResampler::State::HorizontalBlock(int top, int rows) {
  // Pixels are moved 4 bytes at a time: the spare byte lands on the next pixel's place, written
  // after it, or on the buffers' spare bytes; rows carry 4 spare bytes too.
  const uint8_t* source[kColumnBlock];
  for (int i = 0; i < rows; ++i)
    source[i] = InputSlot(top + i);
  uint8_t* column = columnsIn.data();
  for (int x = 0; x < inW; ++x, column += columnStride) {
    for (int i = 0; i < rows; ++i)
      std::memcpy(column + 3 * i, source[i] + 3 * static_cast<std::ptrdiff_t>(x), 4);
  }
  for (int o = 0; o < outW; ++o) {
    const int first = hTaps.first[static_cast<size_t>(o)];
    const int count = hTaps.count[static_cast<size_t>(o)];
    for (int k = 0; k < count; ++k)
      columnPointers[static_cast<size_t>(k)] =
          columnsIn.data() + static_cast<size_t>(first + k) * columnStride;
    VerticalRowOn(avx2, columnPointers.data(), hTaps.weights.data() + hTaps.offset[static_cast<size_t>(o)],
                  count, columnsOut.data() + static_cast<size_t>(o) * columnStride, 3 * rows);
  }
  for (int i = 0; i < rows; ++i) {
    uint8_t* row = MiddleSlot(top + i);
    const uint8_t* made = columnsOut.data() + 3 * i;
    for (int o = 0; o < outW; ++o, row += 3, made += columnStride)
      std::memcpy(row, made, 4);
  }
}

// Makes every output row that input rows [0, end) complete.
void StreamingResampler::State::Produce(int end) {
  const int outBytes = outW * 3;
  switch (mode) {
    case Mode::kNearest:
      for (; nextOut < outH; ++nextOut) {
        const int sy = sourceRows[static_cast<size_t>(nextOut)];
        if (sy >= end)
          break;
        uint8_t* d = OutRow(nextOut);
        if (sy == previousSource) {
          std::memcpy(d, OutRow(nextOut - 1), static_cast<size_t>(outBytes));
        } else {
          previousSource = sy;
          const uint8_t* src = InputSlot(sy);
          for (int x = 0; x < outW; ++x, d += 3) {
            const uint8_t* p = src + columns[static_cast<size_t>(x)];
            d[0] = p[0];
            d[1] = p[1];
            d[2] = p[2];
          }
        }
        Made(nextOut);
      }
      break;
    case Mode::kHorizontalOnly:
      for (; nextOut < end; ++nextOut) {
        HorizontalRow<3>(InputSlot(nextOut), inW, OutRow(nextOut), hTaps, outW, true, avx2);
        Made(nextOut);
      }
      break;
    case Mode::kVerticalOnly:
      for (; nextOut < outH && Ready(nextOut, end); ++nextOut) {
        Vertical(
            nextOut, [this](int y) { return InputSlot(y); }, OutRow(nextOut), outBytes);
        Made(nextOut);
      }
      break;
    case Mode::kVerticalFirst:
      for (; nextOut < outH && Ready(nextOut, end); ++nextOut) {
        Vertical(
            nextOut, [this](int y) { return InputSlot(y); }, middleRow.data(), inW * 3);
        HorizontalRow<3>(middleRow.data(), inW, OutRow(nextOut), hTaps, outW, true, avx2);
        Made(nextOut);
      }
      break;
    case Mode::kHorizontalFirst:
      // The middle ring holds middleRows rows from the lowest one the vertical pass still reads;
      // rows that arrived further ahead wait in the input ring until output rows free space.
      // The horizontal pass takes kColumnBlock rows at once; a shorter block only at the end of
      // the picture or where the middle ring has no room for a whole one.
      for (;;) {
        const int limit = std::min(end, KeepFrom() + middleRows);
        const int passedBefore = passed;
        const int madeBefore = nextOut;
        // One block, then the output rows it completes, which make room for the next block.
        const int rows = std::min(kColumnBlock, limit - passed);
        if (rows > 0 && (rows == kColumnBlock || limit < end || end == inH)) {
          HorizontalBlock(passed, rows);
          passed += rows;
        }
        for (; nextOut < outH && Ready(nextOut, passed); ++nextOut) {
          Vertical(
              nextOut, [this](int y) { return MiddleSlot(y); }, OutRow(nextOut), outBytes);
          Made(nextOut);
        }
        if (passed == passedBefore && nextOut == madeBefore)
          break;
      }
      break;
  }
}

// Uses input rows [0, end): makes the output rows they complete, and gives back the slots of the
// rows no output row to come reads.
void StreamingResampler::State::Use(int end) {
  const int before = FinalRows();
  const int placedBefore = PlacedRows();
  Produce(end);
  if (handover)
    handover->Release(std::min(ReadsFrom(), end));
  const int now = FinalRows();
  if (rowsMade && now != before)
    rowsMade(now);
  const int placedNow = PlacedRows();
  if (rowsPlaced && placedNow != placedBefore)
    rowsPlaced(placedNow);
}

void StreamingResampler::State::Stop() {
  if (handover) {
    handover->Close();
    handover.reset();
  }
}

StreamingResampler::StreamingResampler() = default;
StreamingResampler::~StreamingResampler() {
  if (state_)
    state_->Stop();
}

bool StreamingResampler::Start(int inWidth, int inHeight, bool lanczos, RowTarget dst, VectorPath path,
                               int threads, int turn) {
  if (state_)
    state_->Stop();
  try {
    state_ = std::make_unique<State>();
    State& s = *state_;
    s.avx2 = UsesAvx2(path);
    s.turn = turn >= 2 && turn <= 8 ? turn : kOrientationNormal;
    s.inW = inWidth;
    s.inH = inHeight;
    s.dst = dst;
    // The upright picture's axes: a quarter turn makes a stored row an upright column, and the
    // turn runs a stored axis against the upright one where it mirrors it.
    const bool swapped = OrientationSwapsSides(s.turn);
    const int uprightWidth = swapped ? inHeight : inWidth;
    const int uprightHeight = swapped ? inWidth : inHeight;
    s.outW = swapped ? dst.height : dst.width;
    s.outH = swapped ? dst.width : dst.height;
    const PixelPlace origin = PlaceAfterOrientation(s.turn, 2, 2, 0, 0);
    const PixelPlace alongRow = PlaceAfterOrientation(s.turn, 2, 2, 1, 0);
    const PixelPlace downColumn = PlaceAfterOrientation(s.turn, 2, 2, 0, 1);
    const bool mirrorRows = alongRow.x + alongRow.y < origin.x + origin.y;
    const bool mirrorColumns = downColumn.x + downColumn.y < origin.x + origin.y;
    if (s.turn != kOrientationNormal) {
      s.turnStride = static_cast<size_t>(s.outW) * 3 + 4;
      s.turnBlock.resize(s.turnStride * State::kTurnBlock);
    }
    // Row buffers carry 4 spare bytes, so the vector path may load every pixel 4 bytes at a time.
    s.inputStride = static_cast<size_t>(inWidth) * 3 + 4;
    // A worker gets a longer input ring, so the writer seldom waits for it.
    const int batchRows = threads >= 2 ? 8 * kAhead : 2 * kAhead;
    if (!lanczos) {
      s.mode = State::Mode::kNearest;
      s.columns = NearestSources(inWidth, s.outW, mirrorRows);
      for (int32_t& column : s.columns)
        column *= 3;
      s.sourceRows = NearestSources(inHeight, s.outH, mirrorColumns);
      s.inputRows = batchRows;
    } else {
      const bool horizontal = inWidth != s.outW;
      const bool vertical = inHeight != s.outH;
      // The upright picture's taps and pass order, as the whole-picture resampler takes them.
      const bool widthChanges = uprightWidth != dst.width;
      const bool heightChanges = uprightHeight != dst.height;
      TapTable acrossTaps = widthChanges ? BuildTaps(uprightWidth, dst.width) : TapTable{};
      TapTable downTaps = heightChanges ? BuildTaps(uprightHeight, dst.height) : TapTable{};
      const bool uprightVerticalFirst =
          widthChanges && heightChanges &&
          VerticalFirst(acrossTaps, downTaps, uprightWidth, uprightHeight, dst.width, dst.height);
      TapTable& alongStoredRow = swapped ? downTaps : acrossTaps;
      TapTable& downStoredColumn = swapped ? acrossTaps : downTaps;
      if (horizontal)
        s.hTaps = mirrorRows ? MirrorTaps(alongStoredRow, inWidth) : std::move(alongStoredRow);
      if (vertical)
        s.vTaps = mirrorColumns ? MirrorTaps(downStoredColumn, inHeight) : std::move(downStoredColumn);
      if (!vertical) {
        s.mode = State::Mode::kHorizontalOnly;
      } else if (!horizontal) {
        s.mode = State::Mode::kVerticalOnly;
      } else {
        // The upright vertical pass runs along stored rows after a quarter turn.
        s.mode =
            uprightVerticalFirst != swapped ? State::Mode::kVerticalFirst : State::Mode::kHorizontalFirst;
      }
      int window = 0;
      if (vertical) {
        s.keepFrom.resize(static_cast<size_t>(s.outH));
        int32_t lowest = inHeight;
        for (int y = s.outH - 1; y >= 0; --y) {
          lowest = std::min(lowest, s.vTaps.first[static_cast<size_t>(y)]);
          s.keepFrom[static_cast<size_t>(y)] = lowest;
          window = std::max(
              window, s.vTaps.first[static_cast<size_t>(y)] + s.vTaps.count[static_cast<size_t>(y)] - lowest);
        }
        s.rowPointers.resize(static_cast<size_t>(MaxTaps(s.vTaps)));
      }
      switch (s.mode) {
        case State::Mode::kHorizontalOnly:
          s.inputRows = batchRows;
          break;
        case State::Mode::kVerticalOnly:
          s.inputRows = window + batchRows;
          break;
        case State::Mode::kVerticalFirst:
          s.inputRows = window + batchRows;
          s.middleRow.resize(s.inputStride);
          break;
        case State::Mode::kHorizontalFirst:
          // Rows held back for a whole block, and the rows a writer may fill ahead, must not
          // overwrite a row still to be used.
          s.inputRows = std::max(batchRows, State::kColumnBlock + kAhead);
          s.middleRows = window + 2 * kAhead;
          s.middleStride = static_cast<size_t>(s.outW) * 3 + 4;
          s.middle.resize(s.middleStride * static_cast<size_t>(s.middleRows));
          s.columnStride = 3 * State::kColumnBlock;
          s.columnsIn.resize(s.columnStride * static_cast<size_t>(inWidth) + 4);
          s.columnsOut.resize(s.columnStride * static_cast<size_t>(s.outW) + 4);
          s.columnPointers.resize(static_cast<size_t>(MaxTaps(s.hTaps)));
          break;
        case State::Mode::kNearest:
          break;
      }
    }
    s.input.resize(s.inputStride * static_cast<size_t>(s.inputRows));
  } catch (const std::bad_alloc&) {
    state_.reset();
    return false;
  }
  if (threads >= 2) {
    // Without a thread to be had the handover uses the rows inside RowsDone instead; the input
    // ring is then larger than that needs, which does no harm.
    try {
      state_->handover =
          std::make_unique<RowHandover>([s = state_.get()](int end) { s->Use(end); }, 8, inHeight);
    } catch (const std::bad_alloc&) {
      state_.reset();
      return false;
    }
  }
  return true;
}

void StreamingResampler::OnRowsMade(std::function<void(int rows)> hook) {
  if (!state_)
    return;
  // Set before the first row is handed over; the handover's lock orders it before the worker's
  // first use.
  state_->rowsMade = std::move(hook);
}

void StreamingResampler::OnRowsPlaced(std::function<void(int rows)> hook) {
  if (state_)
    state_->rowsPlaced = std::move(hook);
}

uint8_t* StreamingResampler::InputRow(int y) {
  State& s = *state_;
  const int previous = y - s.inputRows;  // the row whose slot this is
  if (s.handover && previous >= s.writerFreeBelow)
    s.writerFreeBelow = s.handover->WaitReleased(previous);
  return s.InputSlot(y);
}

void StreamingResampler::RowsDone(int end) {
  State& s = *state_;
  if (s.handover)
    s.handover->Publish(end);
  else
    s.Use(end);
}

bool StreamingResampler::Finish() {
  if (!state_)
    return false;
  state_->Stop();
  const bool complete = state_->nextOut == state_->outH;
  state_.reset();  // the rings are not wanted while the picture is encoded
  return complete;
}

// The band resampler runs the whole-picture passes row by row, in their order and with their
// taps: a horizontal-first resample keeps the rows of its first pass (the picture's own height,
// small beside the output) and makes each output row's vertical pass when asked; a vertical-first
// one makes each output row's two passes on the spot. Every byte is then the one the whole pass
// makes.
//
// The taps are worked out with the first band rather than at Start: Start runs before a photo's
// decode, the bands on a thread that waits for the decode's rows anyway.
// Rows the band resampler's first pass turns on their side at a time.
constexpr int kBandColumnBlock = 32;

// The horizontal pass over up to kBandColumnBlock rows at once: the rows are turned on their
// side, so that each input column becomes a short row and the taps sum whole columns with the
// vertical pass's kernel, and the results are turned back. Exact integer sums with the same
// weights: the bytes of HorizontalRow. Pixels move exactly C bytes at a time, since neither the
// picture's nor the middle plane's rows carry spare bytes.
template <int C>
void HorizontalBlockPass(const uint8_t* const* rowsIn, uint8_t* const* rowsOut, int rows, int inW, int outW,
                         const TapTable& taps, bool avx2, uint8_t* columnsIn, uint8_t* columnsOut,
                         const uint8_t** pointers) {
  const size_t stride = static_cast<size_t>(kBandColumnBlock) * C;
  uint8_t* column = columnsIn;
  for (int x = 0; x < inW; ++x, column += stride) {
    for (int i = 0; i < rows; ++i)
      std::memcpy(column + C * i, rowsIn[i] + static_cast<std::ptrdiff_t>(x) * C, C);
  }
  for (int o = 0; o < outW; ++o) {
    const int first = taps.first[static_cast<size_t>(o)];
    const int count = taps.count[static_cast<size_t>(o)];
    for (int k = 0; k < count; ++k)
      pointers[k] = columnsIn + static_cast<size_t>(first + k) * stride;
    VerticalRowOn(avx2, pointers, taps.weights.data() + taps.offset[static_cast<size_t>(o)], count,
                  columnsOut + static_cast<size_t>(o) * stride, C * rows);
  }
  for (int i = 0; i < rows; ++i) {
    uint8_t* row = rowsOut[i];
    const uint8_t* made = columnsOut + C * i;
    for (int o = 0; o < outW; ++o, row += C, made += stride)
      std::memcpy(row, made, C);
  }
}

// Per block of kClearBlock pixels of a row `width` pixels wide, whether any byte there is not zero.
template <int C>
void ShownBlocks(const uint8_t* row, int width, uint8_t* shown) {
  constexpr int kBlock = BandResampler<C>::kClearBlock;
  for (int left = 0, b = 0; left < width; left += kBlock, ++b) {
    const uint8_t* p = row + static_cast<std::ptrdiff_t>(left) * C;
    const uint8_t* end = row + static_cast<std::ptrdiff_t>(std::min(width, left + kBlock)) * C;
    uint8_t any = 0;
    for (; p < end; ++p)
      any |= *p;
    shown[b] = any != 0 ? 1 : 0;
  }
}

struct BandTaps {
  TapTable h, v;
  bool verticalFirst = false;
};

template <int C>
struct BandResampler<C>::State {
  enum class Mode {
    kCopy,
    kNearest,
    kLanczos,
    kHorizontalOnly,
    kVerticalOnly,
    kVerticalFirst,
    kHorizontalFirst
  };
  Mode mode = Mode::kCopy;
  const PixelPlane<C>* src = nullptr;
  int inW = 0, inH = 0, outW = 0, outH = 0;
  bool avx2 = false;
  std::shared_ptr<const BandTaps> taps;                   // Lanczos-3, once worked out; shared with a twin
  std::function<std::shared_ptr<const BandTaps>()> twin;  // taps already worked out elsewhere
  std::vector<int32_t> columns;  // the plain stretch's source byte offset per output pixel
  // Horizontal-first: the first pass's rows, made as bands need them, row r in slot r % slots
  // (every row has a slot of its own unless KeepRowsFor asked for fewer).
  PixelPlane<C> middle;
  std::vector<int> slotRow;  // which row each slot holds, -1 none
  int slots = 0;
  int keepOutputRows = 0;     // KeepRowsFor's, 0: every row
  int keepFrom = 0;           // the lowest middle row a band may still read
  std::vector<int> readFrom;  // per output row, the lowest middle row it or any row below reads
  // The first pass on one thread: blocks of rows turned on their side (see HorizontalBlockPass).
  std::vector<uint8_t> columnsIn, columnsOut;
  std::vector<const uint8_t*> columnPointers;
  // Tracked: per row the vertical pass reads (the middle's, or the source's where only that pass
  // runs) and per block of kClearBlock output pixels, whether any byte there is not zero.
  bool trackClear = false;
  bool sourceMarked = false;
  std::vector<uint8_t> shownIn;

  int Blocks() const { return (outW + kClearBlock - 1) / kClearBlock; }
  bool Tracks() const {
    return trackClear && (mode == Mode::kHorizontalFirst || mode == Mode::kVerticalOnly);
  }
  // Rows the vertical pass reads, by slot: the middle's or the source's.
  int ReadModulus() const { return mode == Mode::kHorizontalFirst ? slots : inH; }
  bool Made(int r) const { return slotRow[static_cast<size_t>(r % slots)] == r; }
  uint8_t* MiddleRow(int r) { return middle.Row(r % slots); }
  void MarkRow(int r, const uint8_t* row) {
    ShownBlocks<C>(row, outW,
                   shownIn.data() + static_cast<size_t>(r % ReadModulus()) * static_cast<size_t>(Blocks()));
  }

  void SettleTaps() {
    if (mode != Mode::kLanczos)
      return;
    if (twin)
      taps = twin();
    if (!taps) {
      auto own = std::make_shared<BandTaps>();
      if (inW != outW)
        own->h = BuildTaps(inW, outW);
      if (inH != outH)
        own->v = BuildTaps(inH, outH);
      own->verticalFirst = inW != outW && inH != outH && VerticalFirst(own->h, own->v, inW, inH, outW, outH);
      taps = std::move(own);
    }
    if (inH == outH) {
      mode = Mode::kHorizontalOnly;
    } else if (inW == outW) {
      mode = Mode::kVerticalOnly;
    } else if (taps->verticalFirst) {
      mode = Mode::kVerticalFirst;
    } else {
      mode = Mode::kHorizontalFirst;
    }
    if (mode != Mode::kHorizontalFirst)
      middle = PixelPlane<C>();
    if (mode == Mode::kHorizontalFirst) {
      columnPointers.resize(static_cast<size_t>(MaxTaps(taps->h)));
      slots = inH;
      if (keepOutputRows > 0) {
        // What that many output rows read, their taps on either side, and a block of the first
        // pass made at once beyond what is asked for.
        const int64_t read = (int64_t{keepOutputRows} * inH + outH - 1) / outH;
        slots = static_cast<int>(std::min<int64_t>(inH, read + 2 * MaxTaps(taps->v) + kBandColumnBlock + 2));
      }
      slotRow.assign(static_cast<size_t>(slots), -1);
      if (!middle.Resize(outW, slots))
        throw std::bad_alloc();
      // A row's first tap may lie below the one before it near the edges, where taps of no
      // weight are left out.
      readFrom.assign(static_cast<size_t>(outH), 0);
      int lowest = inH;
      for (int y = outH - 1; y >= 0; --y) {
        lowest = std::min(lowest, static_cast<int>(taps->v.first[static_cast<size_t>(y)]));
        readFrom[static_cast<size_t>(y)] = lowest;
      }
    }
    if (Tracks())
      shownIn.assign(static_cast<size_t>(ReadModulus()) * static_cast<size_t>(Blocks()), 0);
  }

  // The middle rows that output rows [begin, end) read.
  std::pair<int, int> Reads(int begin, int end) const {
    const TapTable& v = taps->v;
    int low = v.first[static_cast<size_t>(begin)];
    int high = low;
    for (int y = begin; y < end; ++y) {
      low = std::min(low, v.first[static_cast<size_t>(y)]);
      high = std::max(high, v.first[static_cast<size_t>(y)] + v.count[static_cast<size_t>(y)]);
    }
    return {low, high};
  }

  // rows holds input row r at r % modulus.
  void VerticalInto(ConstRows rows, int modulus, int y, uint8_t* out, int rowBytes) const {
    const TapTable& v = taps->v;
    const int32_t* w = v.weights.data() + v.offset[static_cast<size_t>(y)];
    const int first = v.first[static_cast<size_t>(y)];
    const int count = v.count[static_cast<size_t>(y)];
    const uint8_t* list[64];
    std::vector<const uint8_t*> many;
    const uint8_t** rowList = list;
    if (count > 64) {
      many.resize(static_cast<size_t>(count));
      rowList = many.data();
    }
    for (int k = 0; k < count; ++k)
      rowList[k] = rows.Row((first + k) % modulus);
    VerticalRowOn(avx2, rowList, w, count, out, rowBytes);
  }
};

template <int C>
BandResampler<C>::BandResampler() = default;
template <int C>
BandResampler<C>::~BandResampler() = default;
template <int C>
BandResampler<C>::BandResampler(BandResampler&&) noexcept = default;
template <int C>
BandResampler<C>& BandResampler<C>::operator=(BandResampler&&) noexcept = default;

template <int C>
bool BandResampler<C>::Start(const PixelPlane<C>& src, int outWidth, int outHeight, ResampleMethod method,
                             VectorPath path) {
  try {
    auto state = std::make_unique<State>();
    State& s = *state;
    s.src = &src;
    s.inW = src.Width();
    s.inH = src.Height();
    s.outW = outWidth;
    s.outH = outHeight;
    s.avx2 = UsesAvx2(path);
    const bool horizontal = s.inW != outWidth;
    const bool vertical = s.inH != outHeight;
    if (method == ResampleMethod::kNone || (!horizontal && !vertical)) {
      s.mode = State::Mode::kCopy;
    } else if (method == ResampleMethod::kPlainStretch) {
      s.mode = State::Mode::kNearest;
      s.columns.resize(static_cast<size_t>(outWidth));
      for (int x = 0; x < outWidth; ++x) {
        s.columns[static_cast<size_t>(x)] =
            static_cast<int32_t>((2 * int64_t{x} + 1) * s.inW / (2 * int64_t{outWidth}) * C);
      }
    } else {
      s.mode = State::Mode::kLanczos;
      // The pass order, and so the first pass's rows to keep, are known only with the taps (see
      // Settle).
      if (horizontal && vertical) {
        s.columnsIn.resize(static_cast<size_t>(kBandColumnBlock) * C * static_cast<size_t>(s.inW));
        s.columnsOut.resize(static_cast<size_t>(kBandColumnBlock) * C * static_cast<size_t>(outWidth));
      }
    }
    state_ = std::move(state);
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

template <int C>
template <int D>
void BandResampler<C>::ShareTapsWith(const BandResampler<D>& other) {
  State& s = *state_;
  const auto* o = other.state_.get();
  if (o == nullptr || s.mode != State::Mode::kLanczos || o->inW != s.inW || o->inH != s.inH ||
      o->outW != s.outW || o->outH != s.outH)
    return;
  s.twin = [o] { return o->taps; };
}

template <int C>
int BandResampler<C>::Width() const {
  return state_ ? state_->outW : 0;
}
template <int C>
int BandResampler<C>::Height() const {
  return state_ ? state_->outH : 0;
}

template <int C>
void BandResampler<C>::Settle() {
  state_->SettleTaps();
}

template <int C>
void BandResampler<C>::KeepRowsFor(int outputRows) {
  state_->keepOutputRows = std::max(outputRows, 1);
}

template <int C>
void BandResampler<C>::Release(int y) {
  State& s = *state_;
  s.SettleTaps();
  if (s.mode == State::Mode::kHorizontalFirst && y < s.outH)
    s.keepFrom = std::max(s.keepFrom, s.readFrom[static_cast<size_t>(std::max(y, 0))]);
}

template <int C>
bool BandResampler<C>::HasRoomFor(int begin, int end) const {
  const State& s = *state_;
  if (s.mode != State::Mode::kHorizontalFirst || begin >= end)
    return true;
  return s.Reads(begin, end).second <= s.keepFrom + s.slots;
}

template <int C>
void BandResampler<C>::PrepareRows(int begin, int end, int threads) {
  State& s = *state_;
  s.SettleTaps();
  if (s.mode == State::Mode::kVerticalOnly && s.Tracks() && !s.sourceMarked) {
    for (int r = 0; r < s.inH; ++r)
      s.MarkRow(r, s.src->Row(r));
    s.sourceMarked = true;
  }
  if (s.mode != State::Mode::kHorizontalFirst || begin >= end)
    return;
  const bool tracks = s.Tracks();
  // Taps move forward with the output row (but for a row or two at the edges), so the band reads
  // one run of middle rows.
  auto [low, high] = s.Reads(begin, end);
  assert(low >= s.keepFrom && high <= s.keepFrom + s.slots);
  while (low < high && s.Made(low))
    ++low;
  while (high > low && s.Made(high - 1))
    --high;
  if (low >= high)
    return;
  const ConstRows src = ViewOf(*s.src);
  // Only rows a band may no longer read give up their slots.
  const int room = std::min(s.inH, s.keepFrom + s.slots);
  if (threads <= 1) {
    // A band needs a row or two more of the first pass; turning rows on their side pays only for
    // a whole block, so the rows after them are made with them, for the bands to come.
    high = std::max(high, std::min(room, low + kBandColumnBlock));
    for (int r = low; r < high;) {
      if (s.Made(r)) {
        ++r;
        continue;
      }
      const uint8_t* rowsIn[kBandColumnBlock];
      uint8_t* rowsOut[kBandColumnBlock];
      int rows = 0;
      for (; rows < kBandColumnBlock && r + rows < high && !s.Made(r + rows); ++rows) {
        rowsIn[rows] = src.Row(r + rows);
        rowsOut[rows] = s.MiddleRow(r + rows);
      }
      HorizontalBlockPass<C>(rowsIn, rowsOut, rows, s.inW, s.outW, s.taps->h, s.avx2, s.columnsIn.data(),
                             s.columnsOut.data(), s.columnPointers.data());
      for (int i = 0; i < rows; ++i) {
        if (tracks)
          s.MarkRow(r + i, rowsOut[i]);
        s.slotRow[static_cast<size_t>((r + i) % s.slots)] = r + i;
      }
      r += rows;
    }
  } else {
    RunRowRanges(high - low, threads, [&](RowRange range) {
      for (int r = low + range.begin; r < low + range.end; ++r) {
        if (!s.Made(r)) {
          uint8_t* row = s.MiddleRow(r);
          HorizontalRow<C>(src.Row(r), s.inW, row, s.taps->h, s.outW, r != s.inH - 1, s.avx2);
          if (tracks)
            s.MarkRow(r, row);
        }
      }
    });
    for (int r = low; r < high; ++r)
      s.slotRow[static_cast<size_t>(r % s.slots)] = r;
  }
}

template <int C>
void BandResampler<C>::Rows(int begin, int end, uint8_t* out, std::ptrdiff_t stride) const {
  const State& s = *state_;
  const ConstRows src = ViewOf(*s.src);
  const int rowBytes = s.outW * C;
  std::vector<uint8_t> between;
  if (s.mode == State::Mode::kVerticalFirst) {
    // Padded, so the horizontal pass may read its last pixel with a wider load.
    between.resize(static_cast<size_t>(s.inW) * C + 16);
  }
  int previous = -1;  // the plain stretch's source row of the row last made here
  for (int y = begin; y < end; ++y, out += stride) {
    switch (s.mode) {
      case State::Mode::kCopy:
        std::memcpy(out, src.Row(y), static_cast<size_t>(rowBytes));
        break;
      case State::Mode::kNearest: {
        const int sy = static_cast<int>((2 * int64_t{y} + 1) * s.inH / (2 * int64_t{s.outH}));
        // An enlargement repeats whole rows; copying the row just made is far cheaper.
        if (sy == previous) {
          std::memcpy(out, out - stride, static_cast<size_t>(rowBytes));
          break;
        }
        previous = sy;
        const uint8_t* row = src.Row(sy);
        uint8_t* d = out;
        for (int x = 0; x < s.outW; ++x, d += C) {
          const uint8_t* p = row + s.columns[static_cast<size_t>(x)];
          for (int c = 0; c < C; ++c)
            d[c] = p[c];
        }
        break;
      }
      case State::Mode::kLanczos:  // PrepareRows settles the mode before any row
        break;
      case State::Mode::kHorizontalOnly:
        HorizontalRow<C>(src.Row(y), s.inW, out, s.taps->h, s.outW, y != s.inH - 1, s.avx2);
        break;
      case State::Mode::kVerticalOnly:
        s.VerticalInto(src, s.inH, y, out, rowBytes);
        break;
      case State::Mode::kVerticalFirst:
        s.VerticalInto(src, s.inH, y, between.data(), s.inW * C);
        HorizontalRow<C>(between.data(), s.inW, out, s.taps->h, s.outW, true, s.avx2);
        break;
      case State::Mode::kHorizontalFirst:
        s.VerticalInto(ViewOf(s.middle), s.slots, y, out, rowBytes);
        break;
    }
  }
}

template <int C>
bool BandResampler<C>::MakesParts() const {
  return state_->mode == State::Mode::kHorizontalFirst || state_->mode == State::Mode::kVerticalOnly;
}

template <int C>
void BandResampler<C>::RowPart(int y, int left, int right, uint8_t* row) const {
  const State& s = *state_;
  const std::ptrdiff_t offset = static_cast<std::ptrdiff_t>(left) * C;
  const int bytes = (right - left) * C;
  // The vertical pass makes every byte on its own, so a span of it has the bytes of the whole.
  if (s.mode == State::Mode::kHorizontalFirst) {
    const ConstRows middle = ViewOf(s.middle);
    s.VerticalInto({middle.data + offset, middle.stride}, s.slots, y, row + offset, bytes);
  } else if (s.mode == State::Mode::kVerticalOnly) {
    const ConstRows src = ViewOf(*s.src);
    s.VerticalInto({src.data + offset, src.stride}, s.inH, y, row + offset, bytes);
  } else {
    Rows(y, y + 1, row, 0);
  }
}

template <int C>
void BandResampler<C>::TrackClearBlocks() {
  state_->trackClear = true;
}

template <int C>
int BandResampler<C>::ClearBlocks() const {
  return state_->Blocks();
}

template <int C>
void BandResampler<C>::RowShown(int y, uint8_t* row, uint8_t* shown) const {
  const State& s = *state_;
  const int blocks = s.Blocks();
  if (!s.Tracks()) {
    Rows(y, y + 1, row, 0);
    ShownBlocks<C>(row, s.outW, shown);
    return;
  }
  // Each byte of the vertical pass sums the same byte of its input rows: where they are all zero,
  // so is the sum, and the block is left as it is.
  const TapTable& v = s.taps->v;
  const int first = v.first[static_cast<size_t>(y)];
  const int count = v.count[static_cast<size_t>(y)];
  std::fill(shown, shown + blocks, uint8_t{0});
  for (int k = 0; k < count; ++k) {
    const uint8_t* in =
        s.shownIn.data() + static_cast<size_t>((first + k) % s.ReadModulus()) * static_cast<size_t>(blocks);
    for (int b = 0; b < blocks; ++b)
      shown[b] |= in[b];
  }
  const ConstRows rows = s.mode == State::Mode::kHorizontalFirst ? ViewOf(s.middle) : ViewOf(*s.src);
  for (int b = 0; b < blocks;) {
    if (shown[b] == 0) {
      ++b;
      continue;
    }
    int e = b + 1;
    while (e < blocks && shown[e] != 0)
      ++e;
    const int left = b * kClearBlock;
    const std::ptrdiff_t offset = static_cast<std::ptrdiff_t>(left) * C;
    const int bytes = (std::min(s.outW, e * kClearBlock) - left) * C;
    s.VerticalInto({rows.data + offset, rows.stride}, s.ReadModulus(), y, row + offset, bytes);
    b = e;
  }
}

template void ResampleNearest<1>(const PixelPlane<1>&, PixelPlane<1>&, int);
template void ResampleNearest<3>(const PixelPlane<3>&, PixelPlane<3>&, int);
template bool ResampleLanczos3<1>(const PixelPlane<1>&, PixelPlane<1>&, int, PixelPlane<1>*, VectorPath);
template bool ResampleLanczos3<3>(const PixelPlane<3>&, PixelPlane<3>&, int, PixelPlane<3>*, VectorPath);

template class BandResampler<1>;
template class BandResampler<3>;
template void BandResampler<1>::ShareTapsWith(const BandResampler<3>&);

}  // namespace ornalume
