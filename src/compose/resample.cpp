// SPDX-License-Identifier: MIT
#include "compose/resample.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>
#include <numbers>
#include <utility>
#include <vector>

#include "compose/row_runner.h"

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

// Vertical pass: every output row is a weighted sum of whole input rows, so the inner loop runs
// over contiguous bytes and vectorises; one accumulator row per worker.
void VerticalPass(ConstRows src, Rows dst, int rowBytes, const TapTable& taps, int outRows, int threads,
                  std::vector<std::vector<int32_t>>& scratch) {
  RunRowRanges(outRows, threads, [&](RowRange range) {
    int32_t* acc = scratch[static_cast<size_t>(range.worker)].data();
    for (int y = range.begin; y < range.end; ++y) {
      const int32_t* w = taps.weights.data() + taps.offset[static_cast<size_t>(y)];
      const int first = taps.first[static_cast<size_t>(y)];
      const int count = taps.count[static_cast<size_t>(y)];
      const uint8_t* s0 = src.Row(first);
      const int32_t w0 = w[0];
      for (int i = 0; i < rowBytes; ++i)
        acc[i] = w0 * s0[i];
      for (int k = 1; k < count; ++k) {
        const uint8_t* s = src.Row(first + k);
        const int32_t wk = w[k];
        for (int i = 0; i < rowBytes; ++i)
          acc[i] += wk * s[i];
      }
      uint8_t* d = dst.Row(y);
      for (int i = 0; i < rowBytes; ++i)
        d[i] = ToByte(acc[i]);
    }
  });
}

template <int C>
void HorizontalPass(ConstRows src, Rows dst, const TapTable& taps, int outWidth, int rows, int threads) {
  RunRowRanges(rows, threads, [&](RowRange range) {
    for (int y = range.begin; y < range.end; ++y) {
      const uint8_t* s = src.Row(y);
      uint8_t* d = dst.Row(y);
      for (int x = 0; x < outWidth; ++x) {
        const int32_t* w = taps.weights.data() + taps.offset[static_cast<size_t>(x)];
        const uint8_t* p = s + static_cast<std::ptrdiff_t>(taps.first[static_cast<size_t>(x)]) * C;
        const int count = taps.count[static_cast<size_t>(x)];
        int32_t acc[C] = {};
        for (int k = 0; k < count; ++k, p += C) {
          for (int c = 0; c < C; ++c)
            acc[c] += w[k] * p[c];
        }
        for (int c = 0; c < C; ++c)
          d[C * x + c] = ToByte(acc[c]);
      }
    }
  });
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
  RunRowRanges(outH, threads, [&](RowRange range) {
    for (int y = range.begin; y < range.end; ++y) {
      const int sy = static_cast<int>((2 * int64_t{y} + 1) * inH / (2 * int64_t{outH}));
      const uint8_t* s = src.Row(sy);
      uint8_t* d = dst.Row(y);
      for (int x = 0; x < outW; ++x, d += C) {
        const uint8_t* p = s + columns[static_cast<size_t>(x)];
        for (int c = 0; c < C; ++c)
          d[c] = p[c];
      }
    }
  });
}

template <int C>
bool ResampleLanczos3(const PixelPlane<C>& src, PixelPlane<C>& dst, int threads) {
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
    std::vector<std::vector<int32_t>> scratch;
    auto prepareScratch = [&](int rowBytes) {
      scratch.assign(static_cast<size_t>(threads), std::vector<int32_t>(static_cast<size_t>(rowBytes)));
    };
    if (!vertical) {
      HorizontalPass<C>(ViewOf(src), ViewOf(dst), hTaps, outW, outH, threads);
      return true;
    }
    if (!horizontal) {
      prepareScratch(outW * C);
      VerticalPass(ViewOf(src), ViewOf(dst), outW * C, vTaps, outH, threads, scratch);
      return true;
    }
    // Both axes change: do first the pass that leaves less work for the second. The horizontal
    // pass does not vectorise, so its taps count double.
    const double verticalFirst =
        static_cast<double>(vTaps.total) * inW + 2.0 * static_cast<double>(hTaps.total) * outH;
    const double horizontalFirst =
        2.0 * static_cast<double>(hTaps.total) * inH + static_cast<double>(vTaps.total) * outW;
    PixelPlane<C> middle;
    if (verticalFirst <= horizontalFirst) {
      if (!middle.Resize(inW, outH))
        return false;
      prepareScratch(inW * C);
      VerticalPass(ViewOf(src), ViewOf(middle), inW * C, vTaps, outH, threads, scratch);
      HorizontalPass<C>(ViewOf(std::as_const(middle)), ViewOf(dst), hTaps, outW, outH, threads);
    } else {
      if (!middle.Resize(outW, inH))
        return false;
      HorizontalPass<C>(ViewOf(src), ViewOf(middle), hTaps, outW, inH, threads);
      prepareScratch(outW * C);
      VerticalPass(ViewOf(std::as_const(middle)), ViewOf(dst), outW * C, vTaps, outH, threads, scratch);
    }
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

template void ResampleNearest<1>(const PixelPlane<1>&, PixelPlane<1>&, int);
template void ResampleNearest<3>(const PixelPlane<3>&, PixelPlane<3>&, int);
template bool ResampleLanczos3<1>(const PixelPlane<1>&, PixelPlane<1>&, int);
template bool ResampleLanczos3<3>(const PixelPlane<3>&, PixelPlane<3>&, int);

}  // namespace ornalume
