// SPDX-License-Identifier: MIT
// How long selecting a 24-megapixel JPEG takes in the main window, from the click to the framed
// preview: header read, reduced decode, frame composition, logo, fit, status texts. Runs offscreen.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/settings_store.h"
#include "bench_jpeg_baseline.h"
#include "compose/codec/image_writer.h"
#include "export/engine_preview.h"
#include "export/run_setup.h"
#include "library/frame_catalogue.h"
#include "platform/collation.h"
#include "platform/paths.h"
#include "ui/main_window.h"

namespace {

using namespace ornalume;

// A photo with some detail everywhere, so that the decoder has real work to do.
bool WritePhoto(const std::string& path, int width, int height, int seed) {
  RasterImage image;
  if (!image.Resize(width, height)) {
    return false;
  }
  for (int y = 0; y < height; ++y) {
    uint8_t* row = image.Row(y);
    for (int x = 0; x < width; ++x) {
      row[3 * x] = static_cast<uint8_t>((x * 7 + y * 3 + seed) & 0xff);
      row[3 * x + 1] = static_cast<uint8_t>(((x ^ y) + seed * 5) & 0xff);
      row[3 * x + 2] = static_cast<uint8_t>((y * 11 - x) & 0xff);
    }
  }
  JpegWriteParams params;
  params.quality = 90;
  return WriteJpeg(path, image, params).ok();
}

// The photos to select: every .jpg in $ORNALUME_BENCH_PHOTOS (the 24 MP set of make-photos.sh,
// say), else two drawn ones of 6000 x 4000 in dir.
std::vector<std::string> BenchPhotos(const QTemporaryDir& dir) {
  std::vector<std::string> photos;
  if (const char* folder = std::getenv("ORNALUME_BENCH_PHOTOS")) {
    for (const QString& name : QDir(folder).entryList({"*.jpg", "*.JPG"}, QDir::Files, QDir::Name))
      photos.push_back(QDir(folder).filePath(name).toStdString());
    return photos;
  }
  for (int seed : {1, 2}) {
    const std::string path = QDir(dir.path()).filePath(QString("%1.jpg").arg(seed)).toStdString();
    if (!WritePhoto(path, 6000, 4000, seed))
      return {};
    photos.push_back(path);
  }
  return photos;
}

void BM_SelectPhoto24MP(benchmark::State& state) {
  QTemporaryDir dir;
  const std::vector<std::string> photos = BenchPhotos(dir);
  if (photos.size() < 2) {
    state.SkipWithError("needs two photos or more");
    return;
  }
  // The sample library beside the binaries gives the frames and logos.
  const std::string exeFolder = ExecutableFolder();
  TZTRegistryControl store(QDir(dir.path()).filePath("Ornalume.reg").toStdString());
  RunLibrary library = RunLibrary::Load(exeFolder);
  auto preview = std::make_unique<EnginePreview>(library);
  TFrmOrnalume_Main window(store, library.Catalogue, std::move(preview), exeFolder, library.LogoNames());
  window.FillFrameTree();
  window.resize(1600, 1000);
  window.show();
  for (const std::string& photo : photos)
    window.AddPhotoRow(photo);
  const int count = static_cast<int>(photos.size());
  int row = 0;
  for (auto _ : state) {
    window.SelectRow(row);  // another file each time, so every selection decodes
    row = (row + 1) % count;
  }
  if (!window.PhotoLoaded()) {
    state.SkipWithError("the photo did not load");
  }
  state.counters["frames"] = static_cast<double>(library.Catalogue.Count());
}
BENCHMARK(BM_SelectPhoto24MP)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// The yardstick for the selection: djpeg -scale 1/8 of the same photos, in turn.
void BM_Djpeg8SamePhotos(benchmark::State& state) {
  QTemporaryDir dir;
  const std::vector<std::string> photos = BenchPhotos(dir);
  if (photos.empty()) {
    state.SkipWithError("no photos");
    return;
  }
  size_t next = 0;
  for (auto _ : state) {
    if (!bench::DecodeJpegFileScaled(photos[next], 8)) {
      state.SkipWithError("libjpeg failed");
      return;
    }
    next = (next + 1) % photos.size();
  }
}
BENCHMARK(BM_Djpeg8SamePhotos)->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
