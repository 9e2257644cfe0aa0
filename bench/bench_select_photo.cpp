// SPDX-License-Identifier: MIT
// How long selecting a 24-megapixel JPEG takes in the main window, from the click to the framed
// preview: header read, reduced decode, frame composition, logo, fit, status texts. Runs offscreen.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <cstdlib>
#include <memory>

#include "app/settings_store.h"
#include "app/ui/engine_preview.h"
#include "app/ui/main_window.h"
#include "compose/codec/image_writer.h"
#include "library/frame_catalogue.h"
#include "platform/collation.h"
#include "platform/paths.h"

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

void BM_SelectPhoto24MP(benchmark::State& state) {
  QTemporaryDir dir;
  const std::string a = QDir(dir.path()).filePath("a.jpg").toStdString();
  const std::string b = QDir(dir.path()).filePath("b.jpg").toStdString();
  if (!WritePhoto(a, 6000, 4000, 1) || !WritePhoto(b, 6000, 4000, 2)) {
    state.SkipWithError("could not write the test photos");
    return;
  }
  // The sample library beside the binaries gives the frames and logos.
  const std::string exeFolder = ExecutableFolder();
  const Collation collation;
  TZTRegistryControl store(QDir(dir.path()).filePath("Ornalume.reg").toStdString());
  FrameCatalogue catalogue;
  auto preview =
      std::make_unique<EnginePreview>(exeFolder, ListLogos(LogoFolderOf(exeFolder), collation), catalogue);
  EnginePreview& engine = *preview;
  LoadFrameCatalogue(catalogue, SkinFolderOf(exeFolder), collation);
  std::vector<std::string> names;
  for (const LogoEntry& logo : engine.Logos()) {
    if (!logo.file.empty()) {
      names.push_back(logo.name);
    }
  }
  TFrmOrnalume_Main window(store, catalogue, std::move(preview), exeFolder, names);
  window.FillFrameTree();
  window.resize(1600, 1000);
  window.show();
  window.AddPhotoRow(a);
  window.AddPhotoRow(b);
  int row = 0;
  for (auto _ : state) {
    window.SelectRow(row);  // the other file each time, so every selection decodes
    row = 1 - row;
  }
  if (!window.PhotoLoaded()) {
    state.SkipWithError("the photo did not load");
  }
  state.counters["frames"] = static_cast<double>(engine.Catalogue().Count());
}
BENCHMARK(BM_SelectPhoto24MP)->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
