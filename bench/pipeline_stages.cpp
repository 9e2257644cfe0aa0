// SPDX-License-Identifier: MIT
// Where the time of one photo goes: runs the batch pipeline's stages once each on one photo, in
// a fresh process as a one-photo batch does, and prints the wall time of each stage. The usual
// road (load, turn, shrink, compose) and the streamed road (decode into the resampler or into
// the canvas) can be compared on the same photo.
//
// usage: pipeline_stages PHOTO.jpg LIBRARY_DIR FRAME_REF [--width W] [--classic] [--rotation R]
//                        [--auto-orient]
//   --width W       resize to W wide with Lanczos-3 (W1); without it the photo keeps its size (W4)
//   --classic       take the usual road even where the streamed one applies
//   --rotation R    give the photo R quarter turns (0..3)
//   --auto-orient   turn the photo upright by its recorded camera orientation
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "export/photo_pipeline.h"
#include "library/frame_catalogue.h"
#include "library/logo_library.h"
#include "platform/collation.h"
#include "platform/paths.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point from) {
  return std::chrono::duration<double, std::milli>(Clock::now() - from).count();
}

}  // namespace

int main(int argc, char** argv) {
  using namespace ornalume;
  if (argc < 4) {
    std::fprintf(stderr,
                 "usage: %s PHOTO.jpg LIBRARY_DIR FRAME_REF [--width W] [--classic] [--rotation R] "
                 "[--auto-orient]\n",
                 argv[0]);
    return 2;
  }
  const std::string photo = argv[1];
  const std::string libraryDir = NormalizeFolderPath(argv[2]);
  const FrameRef frame = std::atoi(argv[3]);
  int width = 0;
  bool classic = false;
  int rotation = 0;
  bool autoOrient = false;
  for (int i = 4; i < argc; ++i) {
    if (std::strcmp(argv[i], "--width") == 0 && i + 1 < argc) {
      width = std::atoi(argv[++i]);
    } else if (std::strcmp(argv[i], "--classic") == 0) {
      classic = true;
    } else if (std::strcmp(argv[i], "--rotation") == 0 && i + 1 < argc) {
      rotation = std::atoi(argv[++i]) & 3;
    } else if (std::strcmp(argv[i], "--auto-orient") == 0) {
      autoOrient = true;
    }
  }
  Collation collation;
  FrameCatalogue catalogue;
  (void)LoadFrameCatalogue(catalogue, libraryDir + "Skin/", collation);
  const std::vector<LogoEntry> logos = ListLogos(libraryDir + "Logo/", collation);
  const LibraryView library{&catalogue, libraryDir + "Skin/", libraryDir + "Logo/", &logos};
  ExportOptions options;
  options.OutputExt = ".JPG";
  options.KeepSize = false;
  options.ReSize = width > 0;
  options.NWidth = width;
  options.AspectType = AspectType::KeepByWidth;
  options.ReFilter = ResizeFilter::kLanczos3;
  PhotoPipeline pipeline(library, options, 2);
  pipeline.SetEncodeAhead(!classic);  // as a batch run does
  pipeline.SetLook(PhotoLook(autoOrient, 0));
  const LogoRef logo = logos.size() > 1 ? 1 : 0;

  const auto total = Clock::now();
  auto at = Clock::now();
  if (!classic && pipeline.PlanStreamedLoad(photo, rotation, frame, logo, 7, false)) {
    if (pipeline.StreamedLoad() != PhotoPipeline::StreamOutcome::kDone)
      return 1;
    std::printf("%-8s %8.1f ms  (%s, turn %d)\n", "load", Ms(at),
                pipeline.Plan().feed.feed == PhotoFeed::kStreamedShrink ? "decoded into the resampler"
                                                                        : "decoded into the canvas",
                pipeline.Plan().turn);
  } else {
    if (!pipeline.Load(photo).ok())
      return 1;
    std::printf("%-8s %8.1f ms\n", "load", Ms(at));
    at = Clock::now();
    if (!pipeline.Turn(rotation))
      return 1;
    std::printf("%-8s %8.1f ms\n", "turn", Ms(at));
    at = Clock::now();
    pipeline.PlanComposition(frame, logo, 7, false);
    if (!pipeline.Shrink())
      return 1;
    std::printf("%-8s %8.1f ms\n", "shrink", Ms(at));
  }
  at = Clock::now();
  const int code = pipeline.Compose();
  std::printf("%-8s %8.1f ms  (code %d)\n", "compose", Ms(at), code);
  at = Clock::now();
  if (!pipeline.Encode().ok())
    return 1;
  std::printf("%-8s %8.1f ms  (%zu bytes, %d x %d)\n", "encode", Ms(at), pipeline.Encoded().size(),
              pipeline.Canvas().Width(), pipeline.Canvas().Height());
  const std::string out = (std::filesystem::temp_directory_path() / "pipeline_stages.jpg").string();
  at = Clock::now();
  if (!pipeline.Write(out).ok())
    return 1;
  std::printf("%-8s %8.1f ms\n", "write", Ms(at));
  std::printf("%-8s %8.1f ms\n", "total", Ms(total));
  std::filesystem::remove(out);
  return 0;
}
