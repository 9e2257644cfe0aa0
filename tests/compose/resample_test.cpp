// SPDX-License-Identifier: MIT
#include "compose/resample.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>
#include <vector>

#include "compose/orientation.h"
#include "compose/resample_work_image.h"
#include "compose/rotate.h"
#include "image_compare.h"

namespace ornalume {
namespace {

using testing_support::FuzzyImageEqual;
using testing_support::MakeImage;
using testing_support::MakeMask;

uint8_t Noise(int x, int y, int salt) {
  uint32_t v = static_cast<uint32_t>(x) * 73856093u ^ static_cast<uint32_t>(y) * 19349663u ^
               static_cast<uint32_t>(salt) * 83492791u;
  v ^= v >> 13;
  v *= 0x5bd1e995u;
  v ^= v >> 15;
  return static_cast<uint8_t>(v);
}

// The filter written out from its definition, independent of the code under test: output i is
// centred at (i + 0.5) * in / out in input pixels (whose centres sit at j + 0.5), the windowed
// sinc is stretched by the reduction factor, taps beyond the ends reuse the edge samples, and the
// weights are normalised to sum to one.
double Sinc(double x) {
  return x == 0.0 ? 1.0 : std::sin(std::numbers::pi * x) / (std::numbers::pi * x);
}

std::vector<double> ReferenceLanczos(const std::vector<double>& in, int outSize) {
  const int n = static_cast<int>(in.size());
  const double scale = static_cast<double>(n) / outSize;
  const double stretch = std::max(1.0, scale);
  std::vector<double> out(static_cast<size_t>(outSize));
  for (int i = 0; i < outSize; ++i) {
    const double centre = (i + 0.5) * scale;
    double sum = 0.0;
    double weights = 0.0;
    for (int j = static_cast<int>(std::floor(centre - 3 * stretch)) - 1; j <= centre + 3 * stretch + 1; ++j) {
      const double t = (j + 0.5 - centre) / stretch;
      if (std::abs(t) >= 3.0)
        continue;
      const double w = Sinc(t) * Sinc(t / 3.0);
      sum += w * in[static_cast<size_t>(std::clamp(j, 0, n - 1))];
      weights += w;
    }
    out[static_cast<size_t>(i)] = sum / weights;
  }
  return out;
}

uint8_t ToByte(double v) {
  return static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L));
}

// A mask of `rows` identical rows resampled across, compared with the reference row.
AlphaMask ExpectRowMatchesReference(const std::vector<double>& row, int outWidth, int threads) {
  const int width = static_cast<int>(row.size());
  const AlphaMask src = MakeMask(width, 3, [&](int x, int) { return ToByte(row[static_cast<size_t>(x)]); });
  AlphaMask dst;
  EXPECT_TRUE(dst.Resize(outWidth, 3));
  EXPECT_TRUE(ResampleLanczos3(src, dst, threads));
  const std::vector<double> expected = ReferenceLanczos(row, outWidth);
  const AlphaMask want =
      MakeMask(outWidth, 3, [&](int x, int) { return ToByte(expected[static_cast<size_t>(x)]); });
  EXPECT_TRUE(FuzzyImageEqual(dst, want, 1)) << width << " -> " << outWidth;
  return dst;
}

TEST(Lanczos3, KernelHasItsAnalyticShape) {
  EXPECT_DOUBLE_EQ(Lanczos3Kernel(0.0), 1.0);
  for (const double x : {1.0, 2.0, 3.0, 3.5, -7.0})
    EXPECT_NEAR(Lanczos3Kernel(x), 0.0, 1e-12) << x;
  for (const double x : {0.3, 1.5, -2.2})
    EXPECT_NEAR(Lanczos3Kernel(x), Sinc(x) * Sinc(x / 3), 1e-12) << x;
  EXPECT_LT(Lanczos3Kernel(1.5), 0.0);  // the first negative lobe
}

TEST(Lanczos3, ConstantPicturesStayExactlyConstant) {
  struct Size {
    int inW, inH, outW, outH;
  };
  const Size sizes[] = {{7, 5, 23, 11}, {100, 80, 13, 9}, {1, 1, 5, 4},   {50, 50, 50, 17},
                        {64, 3, 20, 3}, {3, 64, 3, 200},  {300, 2, 1, 1}, {5000, 2, 3, 1}};
  for (const Size& s : sizes) {
    for (const Bgr colour : {Bgr{37, 180, 255}, Bgr{0, 0, 0}, Bgr{255, 255, 255}}) {
      const RasterImage src = MakeImage(s.inW, s.inH, [&](int, int) { return colour; });
      RasterImage dst;
      ASSERT_TRUE(dst.Resize(s.outW, s.outH));
      ASSERT_TRUE(ResampleLanczos3(src, dst, 2));
      const RasterImage want = MakeImage(s.outW, s.outH, [&](int, int) { return colour; });
      EXPECT_TRUE(FuzzyImageEqual(dst, want)) << s.inW << "x" << s.inH << " -> " << s.outW << "x" << s.outH;
    }
  }
}

TEST(Lanczos3, FollowsTheAnalyticFilterOnNoise) {
  std::vector<double> row(40);
  for (int x = 0; x < 40; ++x)
    row[static_cast<size_t>(x)] = Noise(x, 0, 1);
  for (const int out : {17, 20, 39, 120, 7})
    ExpectRowMatchesReference(row, out, 1);
}

TEST(Lanczos3, ReproducesAStepWithItsRinging) {
  std::vector<double> step(16);
  for (int x = 0; x < 16; ++x)
    step[static_cast<size_t>(x)] = x < 8 ? 50 : 200;
  const AlphaMask out = ExpectRowMatchesReference(step, 64, 2);
  // The ringing itself: an overshoot above the bright side and an undershoot below the dark one.
  const uint8_t* row = out.Row(1);
  EXPECT_GT(*std::max_element(row, row + 64), 205);
  EXPECT_LT(*std::min_element(row, row + 64), 45);
}

// Each pass rounds to bytes, so the two-pass result may differ from the exact 2-D filter by the
// rounding of the intermediate row, amplified at most by the kernel's negative lobes.
TEST(Lanczos3, BothAxesFollowTheSeparableFilter) {
  constexpr int kW = 23, kH = 19, kOutW = 9, kOutH = 47;
  const RasterImage src = MakeImage(kW, kH, [](int x, int y) {
    return Bgr{Noise(x, y, 2), Noise(x, y, 3), 128};
  });
  RasterImage dst;
  ASSERT_TRUE(dst.Resize(kOutW, kOutH));
  ASSERT_TRUE(ResampleLanczos3(src, dst, 2));
  // Separable reference: rows first across, then each column down, all in floating point.
  std::vector<std::vector<double>> across(kH);
  for (int y = 0; y < kH; ++y) {
    std::vector<double> r(kW);
    for (int x = 0; x < kW; ++x)
      r[static_cast<size_t>(x)] = src.Pixel(x, y).b;
    across[static_cast<size_t>(y)] = ReferenceLanczos(r, kOutW);
  }
  RasterImage want;
  ASSERT_TRUE(want.Resize(kOutW, kOutH));
  for (int x = 0; x < kOutW; ++x) {
    std::vector<double> column(kH);
    for (int y = 0; y < kH; ++y)
      column[static_cast<size_t>(y)] = across[static_cast<size_t>(y)][static_cast<size_t>(x)];
    const std::vector<double> down = ReferenceLanczos(column, kOutH);
    for (int y = 0; y < kOutH; ++y)
      want.SetPixel(x, y, {ToByte(down[static_cast<size_t>(y)]), dst.Pixel(x, y).g, 128});
  }
  EXPECT_TRUE(FuzzyImageEqual(dst, want, 2));
}

TEST(Lanczos3, HalvingACheckerboardAveragesItOut) {
  const RasterImage board = MakeImage(32, 32, [](int x, int y) { return (x + y) % 2 ? kWhite : Bgr{}; });
  RasterImage half;
  ASSERT_TRUE(half.Resize(16, 16));
  ASSERT_TRUE(ResampleLanczos3(board, half, 1));
  // Away from the edges, where clamping repeats one colour, every pixel is mid grey.
  for (int y = 3; y < 13; ++y) {
    for (int x = 3; x < 13; ++x) {
      const Bgr p = half.Pixel(x, y);
      EXPECT_TRUE(p.b >= 127 && p.b <= 128 && p.g == p.b && p.r == p.b) << x << "," << y << " = " << int{p.b};
    }
  }
}

TEST(Resamplers, GiveTheSameBytesWhateverTheThreadCount) {
  const RasterImage src = MakeImage(97, 61, [](int x, int y) {
    return Bgr{Noise(x, y, 4), Noise(x, y, 5), Noise(x, y, 6)};
  });
  for (const auto& [w, h] : {std::pair{40, 150}, std::pair{200, 30}, std::pair{97, 20}}) {
    RasterImage one, many, nearOne, nearMany;
    ASSERT_TRUE(one.Resize(w, h) && many.Resize(w, h) && nearOne.Resize(w, h) && nearMany.Resize(w, h));
    ASSERT_TRUE(ResampleLanczos3(src, one, 1));
    ASSERT_TRUE(ResampleLanczos3(src, many, 3));
    ResampleNearest(src, nearOne, 1);
    ResampleNearest(src, nearMany, 2);
    EXPECT_TRUE(FuzzyImageEqual(many, one));
    EXPECT_TRUE(FuzzyImageEqual(nearMany, nearOne));
  }
}

TEST(PlainStretch, PicksThePixelUnderEachOutputCentre) {
  const RasterImage src = MakeImage(6, 4, [](int x, int y) { return Bgr{uint8_t(x), uint8_t(y), 9}; });
  RasterImage big;
  ASSERT_TRUE(big.Resize(12, 12));
  ResampleNearest(src, big, 2);
  EXPECT_TRUE(FuzzyImageEqual(big, MakeImage(12, 12, [](int x, int y) {
                                return Bgr{uint8_t(x / 2), uint8_t(y / 3), 9};
                              })));

  // Five to two: the centres 1.25 and 3.75 fall in pixels 1 and 3.
  const AlphaMask row = MakeMask(5, 5, [](int x, int y) { return uint8_t(10 * y + x); });
  AlphaMask small;
  ASSERT_TRUE(small.Resize(2, 2));
  ResampleNearest(row, small, 1);
  EXPECT_TRUE(FuzzyImageEqual(
      small, MakeMask(2, 2, [](int x, int y) { return uint8_t(10 * (1 + 2 * y) + 1 + 2 * x); })));
}

TEST(StreamingResampler, GivesTheWholePictureResamplersBytesRowBatchByRowBatch) {
  struct Case {
    int inW, inH, outW, outH;
    bool lanczos;
  };
  // Shrinks both ways (either pass first), one axis only, enlargements, odd sizes, one row.
  const Case cases[] = {
      {301, 203, 80, 54, true}, {300, 40, 50, 37, true}, {40, 300, 37, 50, true},  {97, 61, 97, 20, true},
      {97, 61, 31, 61, true},   {23, 17, 61, 45, true},  {64, 1, 20, 1, true},     {301, 203, 80, 54, false},
      {23, 17, 61, 45, false},  {50, 50, 48, 49, false}, {120, 90, 119, 30, true},
  };
  for (const Case& c : cases) {
    const RasterImage src = MakeImage(c.inW, c.inH, [](int x, int y) {
      return Bgr{Noise(x, y, 1), Noise(x, y, 2), static_cast<uint8_t>(x * 16 + y * 4)};
    });
    RasterImage whole;
    ASSERT_TRUE(whole.Resize(c.outW, c.outH));
    if (c.lanczos) {
      ASSERT_TRUE(ResampleLanczos3(src, whole, 2));
    } else {
      ResampleNearest(src, whole, 2);
    }
    // With a worker thread the output goes into a window of a larger picture, as onto a canvas:
    // the margin around the window must stay as it was.
    for (const int threads : {1, 2}) {
      for (const int batch : {1, 7, StreamingResampler::kAhead}) {
        const Rect window{3, 2, 3 + c.outW, 2 + c.outH};
        RasterImage canvas;
        ASSERT_TRUE(canvas.Resize(c.outW + 5, c.outH + 3));
        canvas.FillAll({1, 2, 3});
        StreamingResampler resampler;
        ASSERT_TRUE(resampler.Start(c.inW, c.inH, c.lanczos, RowTarget::Window(canvas, window),
                                    VectorPath::kBest, threads));
        for (int y = 0; y < c.inH; y += batch) {
          const int end = std::min(c.inH, y + batch);
          for (int r = y; r < end; ++r)
            std::copy(src.Row(r), src.Row(r) + 3 * c.inW, resampler.InputRow(r));
          resampler.RowsDone(end);
        }
        EXPECT_TRUE(resampler.Finish());
        RasterImage expectedCanvas;
        ASSERT_TRUE(expectedCanvas.Resize(canvas.Width(), canvas.Height()));
        expectedCanvas.FillAll({1, 2, 3});
        expectedCanvas.Draw(whole, window.left, window.top);
        EXPECT_TRUE(std::equal(canvas.Data(), canvas.Data() + canvas.ByteSize(), expectedCanvas.Data()))
            << c.inW << "x" << c.inH << " -> " << c.outW << "x" << c.outH << " lanczos " << c.lanczos
            << " batch " << batch << " threads " << threads;
      }
    }
  }
}

// Bands of any height, asked for in order, give the whole-picture resamplers' bytes: a small
// picture stretched both ways (either pass first), along one axis, shrunk, kept, and the plain
// stretch, colour and mask alike, both vector paths.
TEST(BandResampler, GivesTheWholePictureResamplersBytesBandByBand) {
  struct Case {
    int inW, inH, outW, outH;
    ResampleMethod method;
  };
  const Case cases[] = {
      {60, 40, 331, 217, ResampleMethod::kLanczos3},     {40, 60, 97, 300, ResampleMethod::kLanczos3},
      {9, 300, 200, 310, ResampleMethod::kLanczos3},     {61, 45, 200, 45, ResampleMethod::kLanczos3},
      {61, 45, 61, 130, ResampleMethod::kLanczos3},      {301, 203, 80, 54, ResampleMethod::kLanczos3},
      {60, 40, 331, 217, ResampleMethod::kPlainStretch}, {61, 45, 61, 45, ResampleMethod::kNone},
      {1, 1, 17, 5, ResampleMethod::kLanczos3},          {30, 400, 90, 1500, ResampleMethod::kLanczos3},
  };
  const auto check = []<int kChannels>(const PixelPlane<kChannels>& src, const PixelPlane<kChannels>& whole,
                                       const Case& c, VectorPath path) {
    for (const int band : {1, 7, 64}) {
      // Keeping every first-pass row, and only those about a band reads, their memory reused.
      for (const bool ring : {false, true}) {
        BandResampler<kChannels> bands;
        ASSERT_TRUE(bands.Start(src, c.outW, c.outH, c.method, path));
        if (ring)
          bands.KeepRowsFor(band);
        PixelPlane<kChannels> out;
        ASSERT_TRUE(out.Resize(c.outW, c.outH));
        for (int y = 0; y < c.outH; y += band) {
          const int end = std::min(c.outH, y + band);
          bands.Release(y);
          ASSERT_TRUE(bands.HasRoomFor(y, end));
          bands.PrepareRows(y, end, band == 64 ? 2 : 1);  // one thread turns rows on their side
          bands.Rows(y, end, out.Row(y), out.Stride());
        }
        for (int y = 0; y < c.outH; ++y) {
          ASSERT_TRUE(std::equal(out.Row(y), out.Row(y) + kChannels * c.outW, whole.Row(y)))
              << c.inW << "x" << c.inH << " -> " << c.outW << "x" << c.outH << " band " << band
              << " channels " << kChannels << " ring " << ring << " row " << y;
        }
      }
    }
  };
  for (const Case& c : cases) {
    const RasterImage picture = MakeImage(c.inW, c.inH, [](int x, int y) {
      return Bgr{Noise(x, y, 1), Noise(x, y, 2), static_cast<uint8_t>(x * 16 + y * 4)};
    });
    const AlphaMask mask = MakeMask(c.inW, c.inH, [](int x, int y) { return Noise(x, y, 3); });
    RasterImage wholePicture = picture;
    AlphaMask wholeMask = mask;
    if (c.method != ResampleMethod::kNone) {
      const ResizeFilter filter =
          c.method == ResampleMethod::kLanczos3 ? ResizeFilter::kLanczos3 : ResizeFilter::kPlainStretch;
      ASSERT_EQ(ChooseResampleMethod(c.inW, c.inH, c.outW, c.outH, filter), c.method);
      ASSERT_TRUE(ResampleWorkImage(wholePicture, c.outW, c.outH, {filter, 2}));
      ASSERT_TRUE(ResampleWorkImage(wholeMask, c.outW, c.outH, {filter, 2}));
    }
    for (const VectorPath path : {VectorPath::kBest, VectorPath::kPortable}) {
      check(picture, wholePicture, c, path);
      check(mask, wholeMask, c, path);
    }
    // A mask taking the taps its picture worked out gives its own bytes.
    BandResampler<3> pictureBands;
    BandResampler<1> maskBands;
    ASSERT_TRUE(pictureBands.Start(picture, c.outW, c.outH, c.method));
    ASSERT_TRUE(maskBands.Start(mask, c.outW, c.outH, c.method));
    maskBands.ShareTapsWith(pictureBands);
    AlphaMask shared;
    ASSERT_TRUE(shared.Resize(c.outW, c.outH));
    pictureBands.PrepareRows(0, c.outH);
    maskBands.PrepareRows(0, c.outH);
    maskBands.Rows(0, c.outH, shared.Data(), shared.Stride());
    EXPECT_TRUE(std::equal(shared.Data(), shared.Data() + shared.ByteSize(), wholeMask.Data()));
  }
}

// Rows that arrive as stored and are turned on the way give the bytes of turning the whole photo
// first (camera orientation, then the quarter turns) and resampling it after, for every turn:
// shrinks that take either pass first in the upright picture, one axis only, enlargements, slight
// reductions, odd and tiny sizes, Lanczos-3 and the plain stretch, both vector paths.
TEST(StreamingResampler, TurnedRowsGiveTheBytesOfTurningFirst) {
  struct Case {
    int inW, inH;    // as stored
    int outW, outH;  // the upright picture's target
  };
  const Case cases[] = {
      {301, 203, 80, 54}, {203, 301, 80, 54}, {300, 40, 50, 37}, {40, 300, 37, 50},
      {97, 61, 97, 20},   {97, 61, 31, 61},   {23, 17, 45, 61},  {3, 2, 1, 1},
      {5, 1, 1, 2},       {1, 7, 3, 1},       {50, 50, 48, 49},  {120, 90, 30, 119},
  };
  struct Run {
    int threads, batch;
    VectorPath path;
  };
  const Run runs[] = {{1, 1, VectorPath::kPortable}, {2, 7, VectorPath::kBest}};
  for (const Case& c : cases) {
    const RasterImage src = MakeImage(c.inW, c.inH, [](int x, int y) {
      return Bgr{Noise(x, y, 3), static_cast<uint8_t>((x / 2 + y) % 3 != 0 ? 255 : 0), Noise(x, y, 4)};
    });
    for (int orientation = 1; orientation <= 8; ++orientation) {
      for (int rotation = 0; rotation <= 3; ++rotation) {
        for (const ResizeFilter filter : {ResizeFilter::kPlainStretch, ResizeFilter::kLanczos3}) {
          RasterImage expected = src;
          ASSERT_TRUE(ApplyOrientation(expected, orientation));
          ASSERT_TRUE(RotateQuarterTurns(expected, rotation));
          const ResampleMethod method =
              ChooseResampleMethod(expected.Width(), expected.Height(), c.outW, c.outH, filter);
          ASSERT_TRUE(ResampleWorkImage(expected, c.outW, c.outH, {filter, 1}));
          for (const Run& run : runs) {
            const Rect window{2, 3, 2 + c.outW, 3 + c.outH};
            RasterImage canvas;
            ASSERT_TRUE(canvas.Resize(c.outW + 4, c.outH + 5));
            canvas.FillAll({7, 8, 9});
            StreamingResampler resampler;
            ASSERT_TRUE(resampler.Start(c.inW, c.inH, method == ResampleMethod::kLanczos3,
                                        RowTarget::Window(canvas, window), run.path, run.threads,
                                        CombineOrientation(orientation, rotation)));
            int finalRows = 0;
            resampler.OnRowsMade([&finalRows](int rows) { finalRows = rows; });
            for (int y = 0; y < c.inH; y += run.batch) {
              const int end = std::min(c.inH, y + run.batch);
              for (int r = y; r < end; ++r)
                std::copy(src.Row(r), src.Row(r) + 3 * c.inW, resampler.InputRow(r));
              resampler.RowsDone(end);
            }
            EXPECT_TRUE(resampler.Finish());
            RasterImage expectedCanvas;
            ASSERT_TRUE(expectedCanvas.Resize(canvas.Width(), canvas.Height()));
            expectedCanvas.FillAll({7, 8, 9});
            expectedCanvas.Draw(expected, window.left, window.top);
            const std::string what = std::to_string(c.inW) + "x" + std::to_string(c.inH) + " -> " +
                                     std::to_string(c.outW) + "x" + std::to_string(c.outH) + " orientation " +
                                     std::to_string(orientation) + " rotation " + std::to_string(rotation) +
                                     " filter " + std::to_string(static_cast<int>(filter)) + " threads " +
                                     std::to_string(run.threads);
            EXPECT_TRUE(std::equal(canvas.Data(), canvas.Data() + canvas.ByteSize(), expectedCanvas.Data()))
                << what;
            EXPECT_EQ(finalRows, c.outH) << what;
          }
        }
      }
    }
  }
}

// The AVX2 passes against the baseline ones, byte for byte: widths around the 32-byte and 16-byte
// steps and their tails, strong reductions whose long tap runs take the four-tap steps up to the
// row's end, enlargements, one axis only, both pass orders, masks and the streaming resampler.
TEST(VectorPaths, GiveTheSameBytes) {
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
  if (!__builtin_cpu_supports("avx2"))
    GTEST_SKIP() << "no AVX2 on this processor";
#else
  GTEST_SKIP() << "one vector path only";
#endif
  struct Case {
    int inW, inH, outW, outH;
  };
  const Case cases[] = {
      {301, 203, 80, 54}, {640, 40, 7, 37},  {40, 300, 37, 11}, {97, 61, 97, 20}, {97, 61, 31, 61},
      {23, 17, 61, 45},   {64, 1, 20, 1},    {11, 33, 32, 33},  {33, 9, 11, 3},   {1, 1, 5, 4},
      {120, 90, 119, 30}, {1000, 5, 3, 200}, {5, 64, 96, 63},   {17, 17, 16, 16},
  };
  for (const Case& c : cases) {
    const std::string what = std::to_string(c.inW) + "x" + std::to_string(c.inH) + " -> " +
                             std::to_string(c.outW) + "x" + std::to_string(c.outH);
    // Noise over the whole range with hard edges, so sums ring past both ends and get clamped.
    const RasterImage src = MakeImage(c.inW, c.inH, [](int x, int y) {
      return Bgr{Noise(x, y, 7), static_cast<uint8_t>((x / 3 + y) % 2 != 0 ? 255 : 0), Noise(x, y, 8)};
    });
    RasterImage best, portable, middle;
    ASSERT_TRUE(best.Resize(c.outW, c.outH) && portable.Resize(c.outW, c.outH));
    ASSERT_TRUE(ResampleLanczos3(src, best, 2, &middle, VectorPath::kBest));
    ASSERT_TRUE(ResampleLanczos3(src, portable, 2, &middle, VectorPath::kPortable));
    EXPECT_TRUE(std::equal(best.Data(), best.Data() + best.ByteSize(), portable.Data())) << what;

    const AlphaMask mask = MakeMask(c.inW, c.inH, [](int x, int y) { return Noise(x, y, 9); });
    AlphaMask maskBest, maskPortable, maskMiddle;
    ASSERT_TRUE(maskBest.Resize(c.outW, c.outH) && maskPortable.Resize(c.outW, c.outH));
    ASSERT_TRUE(ResampleLanczos3(mask, maskBest, 1, &maskMiddle, VectorPath::kBest));
    ASSERT_TRUE(ResampleLanczos3(mask, maskPortable, 1, &maskMiddle, VectorPath::kPortable));
    EXPECT_TRUE(std::equal(maskBest.Data(), maskBest.Data() + maskBest.ByteSize(), maskPortable.Data()))
        << "mask " << what;

    for (const VectorPath path : {VectorPath::kBest, VectorPath::kPortable}) {
      RasterImage streamed;
      ASSERT_TRUE(streamed.Resize(c.outW, c.outH));
      StreamingResampler resampler;
      ASSERT_TRUE(resampler.Start(c.inW, c.inH, true, streamed, path));
      for (int r = 0; r < c.inH; ++r) {
        std::copy(src.Row(r), src.Row(r) + 3 * c.inW, resampler.InputRow(r));
        resampler.RowsDone(r + 1);
      }
      EXPECT_TRUE(resampler.Finish());
      EXPECT_TRUE(std::equal(streamed.Data(), streamed.Data() + streamed.ByteSize(), portable.Data()))
          << "streamed " << what << " portable " << (path == VectorPath::kPortable);
    }
  }
}

}  // namespace
}  // namespace ornalume
