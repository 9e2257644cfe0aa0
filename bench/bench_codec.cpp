// SPDX-License-Identifier: MIT
// JPEG decode (full and 1/8) and encode of a 24-megapixel picture through our codec layer,
// against the same work done with plain libjpeg calls. Our layer should cost nothing extra:
// it decodes straight into the picture's BGR rows and encodes straight from them.
// clang-format off
#include <csetjmp>
#include <cstdio>
#include <jpeglib.h>
// clang-format on

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

#include "compose/codec/jpeg_block_encoder.h"
#include "compose/codec/jpeg_codec.h"
#include "compose/rotate.h"

namespace {

using ornalume::RasterImage;

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;

const RasterImage& Photo() {
  static const RasterImage photo = [] {
    RasterImage p;
    if (!p.Resize(kWidth, kHeight))
      std::abort();
    for (int y = 0; y < kHeight; ++y) {
      uint8_t* row = p.Row(y);
      for (int x = 0; x < kWidth; ++x) {
        // Smooth gradients with some texture, roughly as hard to code as a photo.
        row[3 * x] = static_cast<uint8_t>(x / 24 + ((x * y) >> 9 & 15));
        row[3 * x + 1] = static_cast<uint8_t>(y / 16 + (x & 7));
        row[3 * x + 2] = static_cast<uint8_t>((x + y) / 40);
      }
    }
    return p;
  }();
  return photo;
}

const std::vector<uint8_t>& PhotoJpeg() {
  static const std::vector<uint8_t> jpeg = [] {
    std::FILE* f = std::tmpfile();
    ornalume::JpegWriteParams params;
    params.quality = 90;
    if (f == nullptr || !ornalume::EncodeJpegFile(f, Photo(), params).ok())
      std::abort();
    std::vector<uint8_t> bytes(static_cast<size_t>(std::ftell(f)));
    std::rewind(f);
    if (std::fread(bytes.data(), 1, bytes.size(), f) != bytes.size())
      std::abort();
    std::fclose(f);
    return bytes;
  }();
  return jpeg;
}

struct PlainError {
  jpeg_error_mgr pub;
  std::jmp_buf jump;
};
[[noreturn]] void PlainExit(j_common_ptr c) {
  std::longjmp(reinterpret_cast<PlainError*>(c->err)->jump, 1);
}

// What a program with no layer of its own would write: decode into one BGR buffer.
void PlainDecode(const std::vector<uint8_t>& jpeg, int scale, std::vector<uint8_t>& out) {
  jpeg_decompress_struct cinfo{};
  PlainError err{};
  cinfo.err = jpeg_std_error(&err.pub);
  err.pub.error_exit = PlainExit;
  if (setjmp(err.jump))
    std::abort();
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, jpeg.data(), jpeg.size());
  jpeg_read_header(&cinfo, TRUE);
  cinfo.out_color_space = JCS_EXT_BGR;
  cinfo.scale_num = 1;
  cinfo.scale_denom = static_cast<unsigned>(scale);
  cinfo.dct_method = JDCT_ISLOW;
  jpeg_start_decompress(&cinfo);
  const size_t stride = size_t{cinfo.output_width} * 3;
  out.resize(stride * cinfo.output_height);
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW row = out.data() + stride * cinfo.output_scanline;
    jpeg_read_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
}

void PlainEncode(const RasterImage& image, std::FILE* f) {
  jpeg_compress_struct cinfo{};
  PlainError err{};
  cinfo.err = jpeg_std_error(&err.pub);
  err.pub.error_exit = PlainExit;
  if (setjmp(err.jump))
    std::abort();
  jpeg_create_compress(&cinfo);
  jpeg_stdio_dest(&cinfo, f);
  cinfo.image_width = static_cast<JDIMENSION>(image.Width());
  cinfo.image_height = static_cast<JDIMENSION>(image.Height());
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_EXT_BGR;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, 95, TRUE);
  cinfo.optimize_coding = TRUE;
  cinfo.dct_method = JDCT_ISLOW;
  jpeg_start_compress(&cinfo, TRUE);
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(image.Row(static_cast<int>(cinfo.next_scanline)));
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
}

void BM_DecodeOurs(benchmark::State& state) {
  const auto& jpeg = PhotoJpeg();
  RasterImage out;
  ornalume::SourceInfo info;
  for (auto _ : state) {
    if (!ornalume::DecodeJpegMemory(jpeg, static_cast<int>(state.range(0)), out, &info).ok())
      std::abort();
    benchmark::DoNotOptimize(out.Data());
  }
}

void BM_DecodePlain(benchmark::State& state) {
  const auto& jpeg = PhotoJpeg();
  std::vector<uint8_t> out;
  for (auto _ : state) {
    PlainDecode(jpeg, static_cast<int>(state.range(0)), out);
    benchmark::DoNotOptimize(out.data());
  }
}

void BM_EncodeOurs(benchmark::State& state) {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::tmpfile(), &std::fclose);
  ornalume::JpegWriteParams params;
  params.quality = 95;
  for (auto _ : state) {
    std::rewind(f.get());
    if (!ornalume::EncodeJpegFile(f.get(), Photo(), params).ok())
      std::abort();
  }
}

void BM_EncodePlain(benchmark::State& state) {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::tmpfile(), &std::fclose);
  for (auto _ : state) {
    std::rewind(f.get());
    PlainEncode(Photo(), f.get());
  }
}

// A real photo for the encoders, decoded once: $ORNALUME_BENCH_PHOTO (a 24 MP JPEG, as
// make-photos.sh makes them), or the drawn picture above when that is not set.
const RasterImage& EncodePhoto() {
  static const RasterImage photo = [] {
    const char* path = std::getenv("ORNALUME_BENCH_PHOTO");
    if (path == nullptr)
      return Photo();
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(path, "rb"), &std::fclose);
    RasterImage p;
    if (!f || !ornalume::DecodeJpegFile(f.get(), 1, p, nullptr).ok())
      std::abort();
    return p;
  }();
  return photo;
}

ornalume::JpegWriteParams EncodeParams() {
  ornalume::JpegWriteParams params;
  params.quality = 95;
  return params;
}

// The encode fed rows from the top, as an upright photo's output is made.
void BM_EncodeRows(benchmark::State& state) {
  const RasterImage& photo = EncodePhoto();
  ornalume::EncodedBytes out;
  for (auto _ : state) {
    if (!ornalume::EncodeJpegMemory(photo, EncodeParams(), out).ok())
      std::abort();
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["bytes"] = static_cast<double>(out.size());
}

// Starts the block encoder and hands it the photo in 16-row strips, as the rows of an upright
// photo become final.
void TakeStrips(ornalume::JpegBlockEncoder& encoder, const RasterImage& photo, ornalume::VectorPath path,
                ornalume::EncodedBytes& out) {
  if (!encoder.Start(photo.Width(), photo.Height(), EncodeParams(), out, path).ok())
    std::abort();
  for (int y = 16; y < photo.Height() + 16; y += 16)
    if (!encoder.TakeArea(photo, {0, 0, photo.Width(), std::min(y, photo.Height())}).ok())
      std::abort();
}

// The block encode fed 16-row strips (the blocks are transformed as each strip completes
// them), then finished: the whole encode.
void BM_EncodeBlocks(benchmark::State& state) {
  const RasterImage& photo = EncodePhoto();
  ornalume::EncodedBytes out;
  ornalume::JpegBlockEncoder encoder;
  const auto path = state.range(0) != 0 ? ornalume::VectorPath::kBest : ornalume::VectorPath::kPortable;
  for (auto _ : state) {
    TakeStrips(encoder, photo, path, out);
    if (!encoder.Finish(photo).ok())
      std::abort();
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["bytes"] = static_cast<double>(out.size());
}

// Only the transforms of the same strips, with the coefficient arrays' allocation.
void BM_EncodeBlocksTransform(benchmark::State& state) {
  const RasterImage& photo = EncodePhoto();
  ornalume::EncodedBytes out;
  ornalume::JpegBlockEncoder encoder;
  const auto path = state.range(0) != 0 ? ornalume::VectorPath::kBest : ornalume::VectorPath::kPortable;
  for (auto _ : state) {
    TakeStrips(encoder, photo, path, out);
    encoder.Abandon();
  }
}

// Only what is left for the end once every block is transformed: the entropy coding (for a
// progressive file with libjpeg's own gathering of the statistics, argument 1).
void BM_EncodeBlocksFinish(benchmark::State& state) {
  const RasterImage& photo = EncodePhoto();
  ornalume::EncodedBytes out;
  ornalume::JpegBlockEncoder encoder;
  ornalume::JpegWriteParams params = EncodeParams();
  params.progressive = state.range(0) != 0;
  for (auto _ : state) {
    state.PauseTiming();
    if (!encoder.Start(photo.Width(), photo.Height(), params, out).ok() ||
        !encoder.TakeArea(photo, {0, 0, photo.Width(), photo.Height()}).ok())
      std::abort();
    state.ResumeTiming();
    if (!encoder.Finish(photo).ok())
      std::abort();
    benchmark::DoNotOptimize(out.data());
  }
}

// Quarter turns of the whole photo, as the batch run does before composing.
void BM_RotateQuarterTurn(benchmark::State& state) {
  RasterImage image = Photo();
  RasterImage scratch;
  // The first turn pays for touching the scratch buffer's fresh pages; the batch run keeps
  // its scratch from photo to photo, so that cost is left out.
  if (!ornalume::RotateQuarterTurns(image, 1, scratch))
    std::abort();
  for (auto _ : state) {
    if (!ornalume::RotateQuarterTurns(image, static_cast<int>(state.range(0)), scratch))
      std::abort();
    benchmark::DoNotOptimize(image.Data());
  }
}

BENCHMARK(BM_DecodeOurs)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodePlain)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncodeOurs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncodePlain)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncodeRows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncodeBlocks)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncodeBlocksTransform)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncodeBlocksFinish)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RotateQuarterTurn)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
