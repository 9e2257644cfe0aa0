// SPDX-License-Identifier: MIT
// Composition speed on a 24-MP photo. The Lanczos reduction is compared with libjpeg-turbo's
// full-size decode of the same photo in the same run: read the ratio of the two, not their
// absolute times, since the machines are shared.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "bench_jpeg_baseline.h"
#include "compose/blend.h"
#include "compose/compose_bordered.h"
#include "compose/compose_overlay.h"
#include "compose/orientation.h"
#include "compose/resample.h"
#include "library/frame_skin.h"

namespace ornalume::bench {
namespace {

constexpr int kPhotoWidth = 6000;
constexpr int kPhotoHeight = 4000;

// Smooth gradients, soft waves, edges and a little grain, so that the JPEG codes like a photo
// rather than like a flat test card.
RasterImage MakePhotoLike(int width, int height) {
  RasterImage image;
  if (!image.Resize(width, height))
    std::abort();
  uint32_t grain = 12345;
  for (int y = 0; y < height; ++y) {
    uint8_t* p = image.Row(y);
    const double wy = std::cos(y / 53.0);
    for (int x = 0; x < width; ++x, p += 3) {
      grain = grain * 1664525u + 1013904223u;
      const int noise = static_cast<int>(grain >> 28) - 8;
      const double wave = 60.0 * std::sin(x / 37.0) * wy;
      const int edge = ((x / 400 + y / 300) % 2) * 40;
      p[0] = static_cast<uint8_t>(std::clamp(x * 200 / width + noise + edge, 0, 255));
      p[1] = static_cast<uint8_t>(std::clamp(y * 200 / height + noise, 0, 255));
      p[2] = static_cast<uint8_t>(std::clamp(static_cast<int>(128 + wave) + noise, 0, 255));
    }
  }
  return image;
}

// A frame picture with a 60-pixel opaque border, a soft 20-pixel fade and a clear middle.
void MakeFramePicture(int width, int height, RasterImage& picture, AlphaMask& mask) {
  if (!picture.Resize(width, height) || !mask.Resize(width, height))
    std::abort();
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      picture.SetPixel(x, y, Bgr{uint8_t(x * 7), uint8_t(y * 3), uint8_t(90)});
      const int inset = std::min({x, y, width - 1 - x, height - 1 - y});
      mask.Row(y)[x] = static_cast<uint8_t>(inset < 60 ? 255 : inset < 80 ? 255 - (inset - 60) * 12 : 0);
    }
  }
}

FrameSkin BorderSkin() {
  FrameSkin skin;
  skin.UpLeft = skin.UpRight = skin.BtLeft = skin.BtRight = {80, 80};
  skin.UpMid = skin.BtMid = {140, 80};
  skin.CtLeft = skin.CtRight = {80, 140};
  skin.PicDrawPt = {40, 40};
  skin.ExtraSpace = {80, 80};
  return skin;
}

struct Fixture {
  RasterImage photo;
  RasterImage portrait;  // the photo turned upright as a phone portrait would be
  std::vector<uint8_t> jpeg;
  RasterImage framePicture;
  AlphaMask frameMask;
};

void SetCanvasBytes(benchmark::State& state, const RasterImage& canvas) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(canvas.ByteSize()));
}

RasterImage FramedCanvas() {
  RasterImage canvas;
  if (!canvas.Resize(kPhotoWidth + 80, kPhotoHeight + 80))
    std::abort();
  return canvas;
}

void JpegDecodeFull(benchmark::State& state, const Fixture& f) {
  RasterImage decoded;
  for (auto _ : state) {
    if (!DecodeJpegFull(f.jpeg, decoded))
      state.SkipWithError("decode failed");
    benchmark::DoNotOptimize(decoded.Data());
  }
}

void Lanczos3Reduce(benchmark::State& state, const Fixture& f) {
  RasterImage out;
  PixelPlane<3> middle;
  if (!out.Resize(1600, 1067))
    std::abort();
  for (auto _ : state) {
    if (!ResampleLanczos3(f.photo, out, static_cast<int>(state.range(0)), &middle)) {
      state.SkipWithError("resample failed");
    }
    benchmark::DoNotOptimize(out.Data());
  }
}

// The streamed reduction to 1600 wide as a batch run makes it, rows fed one at a time on one
// thread: the photo stored upright (turn 1) and stored turned (camera orientation 6, 8 or 3),
// against the same upright picture stored upright (range 0: the portrait photo, turn 1). A quarter
// turn makes a 1600 x 2400 result, so compare it with the portrait, not with turn 1.
void StreamedLanczos3(benchmark::State& state, const Fixture& f) {
  const int turn = static_cast<int>(state.range(0));
  const RasterImage& stored = turn == 0 ? f.portrait : f.photo;
  const bool swapped = OrientationSwapsSides(turn);
  const int uprightW = swapped ? stored.Height() : stored.Width();
  const int uprightH = swapped ? stored.Width() : stored.Height();
  RasterImage out;
  if (!out.Resize(1600, static_cast<int>(std::lround(1600.0 * uprightH / uprightW))))
    std::abort();
  for (auto _ : state) {
    StreamingResampler resampler;
    if (!resampler.Start(stored.Width(), stored.Height(), true, RowTarget::Whole(out), VectorPath::kBest, 1,
                         turn == 0 ? kOrientationNormal : turn)) {
      state.SkipWithError("resample failed");
      break;
    }
    for (int y = 0; y < stored.Height(); ++y) {
      std::copy(stored.Row(y), stored.Row(y) + 3 * static_cast<std::ptrdiff_t>(stored.Width()),
                resampler.InputRow(y));
      resampler.RowsDone(y + 1);
    }
    if (!resampler.Finish())
      state.SkipWithError("resample failed");
    benchmark::DoNotOptimize(out.Data());
  }
}

// Blending on one core: the worst case has a partial opacity at every pixel, the frame case is a
// border of opaque, faded and clear pixels as overlay frames are.
void Blend(benchmark::State& state, const Fixture& f) {
  RasterImage canvas = f.photo;
  const RasterImage& source = f.photo;
  AlphaMask mask;
  if (state.range(0) == 0) {
    if (!mask.Resize(kPhotoWidth, kPhotoHeight))
      std::abort();
    for (int y = 0; y < kPhotoHeight; ++y) {
      for (int x = 0; x < kPhotoWidth; ++x)
        mask.Row(y)[x] = static_cast<uint8_t>(1 + (x * 13 + y * 7) % 254);
    }
  } else {
    RasterImage unused;
    MakeFramePicture(kPhotoWidth, kPhotoHeight, unused, mask);
  }
  const Rect all{0, 0, kPhotoWidth, kPhotoHeight};
  for (auto _ : state) {
    BlendWithMask(canvas, all, source, all, mask);
    benchmark::DoNotOptimize(canvas.Data());
  }
  SetCanvasBytes(state, canvas);
}

void Bordered(benchmark::State& state, const Fixture& f) {
  const FrameSkin skin = BorderSkin();
  RasterImage canvas = FramedCanvas();
  for (auto _ : state) {
    canvas.FillAll(kWhite);
    ComposeBordered(canvas, f.framePicture, f.photo, skin);
    benchmark::DoNotOptimize(canvas.Data());
  }
  SetCanvasBytes(state, canvas);
}

void Transparent(benchmark::State& state, const Fixture& f) {
  const FrameSkin skin = BorderSkin();
  RasterImage canvas = FramedCanvas();
  for (auto _ : state) {
    canvas.FillAll(kWhite);
    ComposeTransparent(canvas, f.framePicture, f.frameMask, f.photo, skin);
    benchmark::DoNotOptimize(canvas.Data());
  }
  SetCanvasBytes(state, canvas);
}

// The stretched overlay stretches its picture a band at a time as it blends (with both cores
// when it is given the whole canvas at once).
void TransparentFit(benchmark::State& state, const Fixture& f) {
  const FrameSkin skin = BorderSkin();
  RasterImage canvas = FramedCanvas();
  const ResampleSettings settings{static_cast<ResizeFilter>(state.range(0)), 2};
  for (auto _ : state) {
    canvas.FillAll(kWhite);
    if (!ComposeTransparentFit(canvas, f.framePicture, f.frameMask, f.photo, skin, settings)) {
      state.SkipWithError("resample failed");
    }
    benchmark::DoNotOptimize(canvas.Data());
  }
  SetCanvasBytes(state, canvas);
}

void RegisterAll(const Fixture& f) {
  using benchmark::RegisterBenchmark;
  const auto bind = [&f](void (*run)(benchmark::State&, const Fixture&)) {
    return [&f, run](benchmark::State& state) { run(state, f); };
  };
  RegisterBenchmark("JpegDecodeFull/6000x4000", bind(JpegDecodeFull))
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime();
  RegisterBenchmark("Lanczos3/6000x4000_to_1600x1067", bind(Lanczos3Reduce))
      ->Arg(1)
      ->Arg(2)
      ->ArgName("threads")
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime();
  RegisterBenchmark("StreamedLanczos3/6000x4000_to_1600_wide", bind(StreamedLanczos3))
      ->Arg(0)
      ->Arg(1)
      ->Arg(6)
      ->Arg(8)
      ->Arg(3)
      ->ArgName("turn")
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime();
  RegisterBenchmark("BlendWithMask/24MP", bind(Blend))
      ->Arg(0)
      ->Arg(1)
      ->ArgName("frame_mask")
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime();
  RegisterBenchmark("ComposeBordered/24MP", bind(Bordered))->Unit(benchmark::kMillisecond)->UseRealTime();
  RegisterBenchmark("ComposeTransparent/24MP", bind(Transparent))
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime();
  RegisterBenchmark("ComposeTransparentFit/24MP", bind(TransparentFit))
      ->Arg(0)
      ->Arg(1)
      ->ArgName("refilter")
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime();
}

}  // namespace
}  // namespace ornalume::bench

int main(int argc, char** argv) {
  using namespace ornalume;
  using namespace ornalume::bench;
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv))
    return 1;
  Fixture fixture;
  const RasterImage original = MakePhotoLike(kPhotoWidth, kPhotoHeight);
  if (!EncodeJpeg(original, 90, fixture.jpeg) || !DecodeJpegFull(fixture.jpeg, fixture.photo)) {
    std::fprintf(stderr, "could not make the test photo\n");
    return 1;
  }
  fixture.portrait = fixture.photo;
  if (!ApplyOrientation(fixture.portrait, 6)) {
    std::fprintf(stderr, "could not make the portrait photo\n");
    return 1;
  }
  MakeFramePicture(1200, 900, fixture.framePicture, fixture.frameMask);
  RegisterAll(fixture);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
