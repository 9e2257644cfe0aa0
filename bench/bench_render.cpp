// SPDX-License-Identifier: MIT
// End-to-end render of a 24-megapixel JPEG photo: decode, then the render pipeline with the
// sample library's gold bordered frame and badge logo, as a batch run does per photo (without
// the resize and the save). The decode alone is measured beside it so the render's own share
// can be read as a ratio on a shared, noisy machine.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>

#include "compose/codec/image_reader.h"
#include "compose/codec/image_writer.h"
#include "compose/render_pipeline.h"
#include "library/frame_catalogue.h"
#include "library/logo_library.h"
#include "platform/collation.h"
#include "platform/paths.h"

namespace {

using namespace ornalume;

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;

// The photo is written once per process into the temporary folder.
const std::string& PhotoPath() {
  static const std::string path = [] {
    RasterImage photo;
    if (!photo.Resize(kWidth, kHeight))
      std::abort();
    for (int y = 0; y < kHeight; ++y) {
      uint8_t* row = photo.Row(y);
      for (int x = 0; x < kWidth; ++x) {
        row[3 * x] = static_cast<uint8_t>(x / 24 + ((x * y) >> 9 & 15));
        row[3 * x + 1] = static_cast<uint8_t>(y / 16 + (x & 7));
        row[3 * x + 2] = static_cast<uint8_t>((x + y) / 40);
      }
    }
    const std::string file = TempFolder() + "ornalume-bench-24mp.jpg";
    JpegWriteParams params;
    params.quality = 90;
    if (!WriteJpeg(file, photo, params).ok())
      std::abort();
    return file;
  }();
  return path;
}

void BM_DecodeOnly(benchmark::State& state) {
  RasterImage image;
  if (!DecodeImage(PhotoPath(), image).ok())
    state.SkipWithError("decode failed");
  for (auto _ : state) {
    if (!DecodeImage(PhotoPath(), image).ok())
      state.SkipWithError("decode failed");
    benchmark::DoNotOptimize(image.Data());
  }
}
BENCHMARK(BM_DecodeOnly)->Unit(benchmark::kMillisecond)->UseRealTime();

// The sample library beside the benchmark, with its gold frame and first logo.
struct SampleLibrary {
  SampleLibrary() {
    const std::string folder = ExecutableFolder();
    LoadFrameCatalogue(catalogue, SkinFolderOf(folder), collation);
    logos = ListLogos(LogoFolderOf(folder), collation);
    for (size_t i = 0; i < catalogue.Count(); ++i) {
      if (catalogue.At(i).DefFile == "Gold.INI")
        gold = static_cast<FrameRef>(i + 1);
    }
    view = {&catalogue, SkinFolderOf(folder), LogoFolderOf(folder), &logos};
  }
  bool Usable() const { return gold != kFrameUnassigned && logos.size() >= 2; }
  Collation collation;
  FrameCatalogue catalogue;
  std::vector<LogoEntry> logos;
  FrameRef gold = kFrameUnassigned;
  LibraryView view;
};

void RenderLoop(benchmark::State& state, bool decodeEachTime) {
  SampleLibrary library;
  if (!library.Usable()) {
    state.SkipWithError("the sample library is not beside the benchmark");
    return;
  }
  WorkImages work;
  RenderContext context;
  context.Resample = {ResizeFilter::kLanczos3, 2};
  if (!DecodeImage(PhotoPath(), work.Bitmap_Image).ok())
    state.SkipWithError("decode failed");
  for (auto _ : state) {
    if (decodeEachTime && !DecodeImage(PhotoPath(), work.Bitmap_Image).ok())
      state.SkipWithError("decode failed");
    const int code = RenderPhoto(work, context, library.view, library.gold, 1, kLogoBottomRight, true);
    if (code != kRenderComposed)
      state.SkipWithError("render failed");
    benchmark::DoNotOptimize(context.CompositionCanvas.Data());
  }
}

void BM_RenderWithFrameAndLogo(benchmark::State& state) {
  RenderLoop(state, false);
}
BENCHMARK(BM_RenderWithFrameAndLogo)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DecodeAndRenderWithFrameAndLogo(benchmark::State& state) {
  RenderLoop(state, true);
}
BENCHMARK(BM_DecodeAndRenderWithFrameAndLogo)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
