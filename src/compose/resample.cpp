// SPDX-License-Identifier: MIT
#include "compose/resample.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <numbers>
#include <utility>
#include <vector>

#include "compose/row_runner.h"

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define ORNALUME_SSE2 1
#else
#define ORNALUME_SSE2 0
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
#if ORNALUME_SSE2
void VerticalRow(const uint8_t* const* rows, const int32_t* w, int count, uint8_t* out, int rowBytes) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i half = _mm_set1_epi32(kRoundHalf);
  int i = 0;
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
void VerticalRow(const uint8_t* const* rows, const int32_t* w, int count, uint8_t* out, int rowBytes) {
  constexpr int kChunk = 16;
  for (int i = 0; i < rowBytes; i += kChunk) {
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

// The longest tap run of a table: how many input rows one output row reads at most.
int MaxTaps(const TapTable& taps) {
  int most = 0;
  for (const int32_t c : taps.count)
    most = std::max(most, c);
  return most;
}

void VerticalPass(ConstRows src, Rows dst, int rowBytes, const TapTable& taps, int outRows, int threads) {
  const int most = MaxTaps(taps);
  RunRowRanges(outRows, threads, [&](RowRange range) {
    std::vector<const uint8_t*> rows(static_cast<size_t>(most));
    for (int y = range.begin; y < range.end; ++y) {
      const int32_t* w = taps.weights.data() + taps.offset[static_cast<size_t>(y)];
      const int first = taps.first[static_cast<size_t>(y)];
      const int count = taps.count[static_cast<size_t>(y)];
      for (int k = 0; k < count; ++k)
        rows[static_cast<size_t>(k)] = src.Row(first + k);
      VerticalRow(rows.data(), w, count, dst.Row(y), rowBytes);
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
inline void HorizontalPixel3(const uint8_t* p, const int32_t* w, int count, uint8_t* d) {
  const __m128i zero = _mm_setzero_si128();
  __m128i acc = zero;
  int k = 0;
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
#endif

// One row of the horizontal pass. mayReadPastEnd: the row is followed by at least one more
// byte of the same buffer, so the vector path may load its last pixel with a 4-byte load.
template <int C>
void HorizontalRow(const uint8_t* s, int inWidth, uint8_t* d, const TapTable& taps, int outWidth,
                   [[maybe_unused]] bool mayReadPastEnd) {
  for (int x = 0; x < outWidth; ++x, d += C) {
    const int32_t* w = taps.weights.data() + taps.offset[static_cast<size_t>(x)];
    const int first = taps.first[static_cast<size_t>(x)];
    const int count = taps.count[static_cast<size_t>(x)];
    const uint8_t* p = s + static_cast<std::ptrdiff_t>(first) * C;
#if ORNALUME_SSE2
    if constexpr (C == 3) {
      if (mayReadPastEnd || first + count < inWidth) {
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
                    int threads) {
  RunRowRanges(rows, threads, [&](RowRange range) {
    for (int y = range.begin; y < range.end; ++y)
      HorizontalRow<C>(src.Row(y), inWidth, dst.Row(y), taps, outWidth, y != rows - 1);
  });
}

// Both axes change: do first the pass that leaves less work for the second. The horizontal
// pass does not vectorise, so its taps count double.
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
bool ResampleLanczos3(const PixelPlane<C>& src, PixelPlane<C>& dst, int threads,
                      PixelPlane<C>* middleBuffer) {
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
      HorizontalPass<C>(ViewOf(src), inW, ViewOf(dst), hTaps, outW, outH, threads);
      return true;
    }
    if (!horizontal) {
      VerticalPass(ViewOf(src), ViewOf(dst), outW * C, vTaps, outH, threads);
      return true;
    }
    PixelPlane<C> ownMiddle;
    PixelPlane<C>& middle = middleBuffer != nullptr ? *middleBuffer : ownMiddle;
    if (VerticalFirst(hTaps, vTaps, inW, inH, outW, outH)) {
      if (!middle.Resize(inW, outH))
        return false;
      VerticalPass(ViewOf(src), ViewOf(middle), inW * C, vTaps, outH, threads);
      HorizontalPass<C>(ViewOf(std::as_const(middle)), inW, ViewOf(dst), hTaps, outW, outH, threads);
    } else {
      if (!middle.Resize(outW, inH))
        return false;
      HorizontalPass<C>(ViewOf(src), inW, ViewOf(middle), hTaps, outW, inH, threads);
      VerticalPass(ViewOf(std::as_const(middle)), ViewOf(dst), outW * C, vTaps, outH, threads);
    }
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

// The streaming resampler runs the very passes of the whole-picture resamplers, in the same
// order and with the same taps, on rows held in rings; integer sums do not depend on where their
// rows live, so the bytes are the same.
struct StreamingResampler::State {
  enum class Mode { kNearest, kHorizontalOnly, kVerticalOnly, kVerticalFirst, kHorizontalFirst };
  Mode mode = Mode::kNearest;
  int inW = 0, inH = 0, outW = 0, outH = 0;
  RasterImage* dst = nullptr;
  TapTable hTaps, vTaps;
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
  std::vector<int32_t> columns;  // plain stretch: byte offset of each output pixel's source
  int nextOut = 0;
  int passed = 0;  // horizontal-first: input rows already through the horizontal pass
  int previousSource = -1;

  uint8_t* InputSlot(int y) { return input.data() + static_cast<size_t>(y % inputRows) * inputStride; }
  uint8_t* MiddleSlot(int y) { return middle.data() + static_cast<size_t>(y % middleRows) * middleStride; }
  bool Ready(int y, int end) const {
    return vTaps.first[static_cast<size_t>(y)] + vTaps.count[static_cast<size_t>(y)] <= end;
  }
  // The vertical sum of output row y from rows held in a ring.
  template <class Slot>
  void Vertical(int y, Slot slot, uint8_t* out, int rowBytes) {
    const int first = vTaps.first[static_cast<size_t>(y)];
    const int count = vTaps.count[static_cast<size_t>(y)];
    for (int k = 0; k < count; ++k)
      rowPointers[static_cast<size_t>(k)] = slot(first + k);
    VerticalRow(rowPointers.data(), vTaps.weights.data() + vTaps.offset[static_cast<size_t>(y)], count, out,
                rowBytes);
  }
};

StreamingResampler::StreamingResampler() = default;
StreamingResampler::~StreamingResampler() = default;

bool StreamingResampler::Start(int inWidth, int inHeight, bool lanczos, RasterImage& dst) {
  try {
    state_ = std::make_unique<State>();
    State& s = *state_;
    s.inW = inWidth;
    s.inH = inHeight;
    s.outW = dst.Width();
    s.outH = dst.Height();
    s.dst = &dst;
    // Row buffers carry 4 spare bytes, so the vector path may load every pixel 4 bytes at a time.
    s.inputStride = static_cast<size_t>(inWidth) * 3 + 4;
    const int batchRows = 2 * kAhead;
    if (!lanczos) {
      s.mode = State::Mode::kNearest;
      s.columns.resize(static_cast<size_t>(s.outW));
      for (int x = 0; x < s.outW; ++x) {
        s.columns[static_cast<size_t>(x)] =
            static_cast<int32_t>((2 * int64_t{x} + 1) * inWidth / (2 * int64_t{s.outW}) * 3);
      }
      s.inputRows = batchRows;
      s.input.resize(s.inputStride * static_cast<size_t>(s.inputRows));
      return true;
    }
    const bool horizontal = inWidth != s.outW;
    const bool vertical = inHeight != s.outH;
    if (horizontal)
      s.hTaps = BuildTaps(inWidth, s.outW);
    if (vertical)
      s.vTaps = BuildTaps(inHeight, s.outH);
    if (!vertical) {
      s.mode = State::Mode::kHorizontalOnly;
    } else if (!horizontal) {
      s.mode = State::Mode::kVerticalOnly;
    } else {
      s.mode = VerticalFirst(s.hTaps, s.vTaps, inWidth, inHeight, s.outW, s.outH)
                   ? State::Mode::kVerticalFirst
                   : State::Mode::kHorizontalFirst;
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
        s.inputRows = batchRows;
        s.middleRows = window + batchRows;
        s.middleStride = static_cast<size_t>(s.outW) * 3 + 4;
        s.middle.resize(s.middleStride * static_cast<size_t>(s.middleRows));
        break;
      case State::Mode::kNearest:
        break;
    }
    s.input.resize(s.inputStride * static_cast<size_t>(s.inputRows));
    return true;
  } catch (const std::bad_alloc&) {
    state_.reset();
    return false;
  }
}

uint8_t* StreamingResampler::InputRow(int y) {
  return state_->InputSlot(y);
}

void StreamingResampler::RowsDone(int end) {
  State& s = *state_;
  RasterImage& dst = *s.dst;
  const int outBytes = s.outW * 3;
  switch (s.mode) {
    case State::Mode::kNearest:
      for (; s.nextOut < s.outH; ++s.nextOut) {
        const int sy = static_cast<int>((2 * int64_t{s.nextOut} + 1) * s.inH / (2 * int64_t{s.outH}));
        if (sy >= end)
          break;
        uint8_t* d = dst.Row(s.nextOut);
        if (sy == s.previousSource) {
          std::memcpy(d, dst.Row(s.nextOut - 1), static_cast<size_t>(outBytes));
          continue;
        }
        s.previousSource = sy;
        const uint8_t* src = s.InputSlot(sy);
        for (int x = 0; x < s.outW; ++x, d += 3) {
          const uint8_t* p = src + s.columns[static_cast<size_t>(x)];
          d[0] = p[0];
          d[1] = p[1];
          d[2] = p[2];
        }
      }
      break;
    case State::Mode::kHorizontalOnly:
      for (; s.nextOut < end; ++s.nextOut)
        HorizontalRow<3>(s.InputSlot(s.nextOut), s.inW, dst.Row(s.nextOut), s.hTaps, s.outW, true);
      break;
    case State::Mode::kVerticalOnly:
      for (; s.nextOut < s.outH && s.Ready(s.nextOut, end); ++s.nextOut)
        s.Vertical(
            s.nextOut, [&s](int y) { return s.InputSlot(y); }, dst.Row(s.nextOut), outBytes);
      break;
    case State::Mode::kVerticalFirst:
      for (; s.nextOut < s.outH && s.Ready(s.nextOut, end); ++s.nextOut) {
        s.Vertical(
            s.nextOut, [&s](int y) { return s.InputSlot(y); }, s.middleRow.data(), s.inW * 3);
        HorizontalRow<3>(s.middleRow.data(), s.inW, dst.Row(s.nextOut), s.hTaps, s.outW, true);
      }
      break;
    case State::Mode::kHorizontalFirst:
      for (; s.passed < end; ++s.passed)
        HorizontalRow<3>(s.InputSlot(s.passed), s.inW, s.MiddleSlot(s.passed), s.hTaps, s.outW, true);
      for (; s.nextOut < s.outH && s.Ready(s.nextOut, end); ++s.nextOut)
        s.Vertical(
            s.nextOut, [&s](int y) { return s.MiddleSlot(y); }, dst.Row(s.nextOut), outBytes);
      break;
  }
}

bool StreamingResampler::Complete() const {
  return state_ != nullptr && state_->nextOut == state_->outH;
}

template void ResampleNearest<1>(const PixelPlane<1>&, PixelPlane<1>&, int);
template void ResampleNearest<3>(const PixelPlane<3>&, PixelPlane<3>&, int);
template bool ResampleLanczos3<1>(const PixelPlane<1>&, PixelPlane<1>&, int, PixelPlane<1>*);
template bool ResampleLanczos3<3>(const PixelPlane<3>&, PixelPlane<3>&, int, PixelPlane<3>*);

}  // namespace ornalume
