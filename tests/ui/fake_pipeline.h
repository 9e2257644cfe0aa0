// SPDX-License-Identifier: MIT
#pragma once

#include <map>
#include <string>
#include <vector>

#include "export/preview_pipeline.h"

namespace ornalume::test {

// A preview engine over pretend photos: a path is readable when it was given a size, and a
// render makes a canvas of the photo's size plus the frame's extra space, filled with a colour
// that tells frame and logo apart. It records what the window asked of it.
class FakePipeline : public PreviewPipeline {
 public:
  struct Render {
    FrameRef frame;
    int32_t logo;
    int32_t pos;
    bool onPhoto;
  };

  std::map<std::string, std::pair<int, int>> photos;  // readable paths and their sizes
  int loads = 0;                                      // reads that were not cache hits
  std::vector<Render> renders;
  std::string loaded_path;
  int loaded_rotation = 0;
  int extra = 40;  // extra space of every frame > 0

  int LoadPreviewPhoto(const std::string& path, int32_t rotation, bool photoLoaded) override {
    if (photoLoaded && path == loaded_path) {
      return kPreviewAlreadyLoaded;
    }
    loaded_path = path;
    const auto it = photos.find(path);
    if (it == photos.end()) {
      return kPreviewUnknownFormat;
    }
    ++loads;
    loaded_rotation = rotation;
    auto [w, h] = it->second;
    if (rotation == 1 || rotation == 3) {
      std::swap(w, h);
    }
    width_ = w;
    height_ = h;
    return kPreviewLoaded;
  }
  std::string ResolutionText() const override {
    return std::to_string(width_) + "x" + std::to_string(height_) + "x16M";
  }
  int RenderPhoto(FrameRef frame, int32_t logo, int32_t pos, bool onPhoto) override {
    renders.push_back({frame, logo, pos, onPhoto});
    const int grow = frame > 0 ? extra : 0;
    if (!canvas_.Resize(width_ + grow, height_ + grow)) {
      return 1;
    }
    canvas_.FillAll(Bgr{static_cast<uint8_t>(frame > 0 ? 200 : 20), 100, static_cast<uint8_t>(logo * 40)});
    return 0;
  }
  const RasterImage& Canvas() const override { return canvas_; }
  void BlankCanvas() override { (void)canvas_.Resize(1, 1); }

  std::vector<PhotoLook> looks;  // every look the window handed over
  std::vector<TruePreviewAsk> asks;
  int cancels = 0;
  std::function<void(TruePreviewResult)> receiver;
  void SetLook(const PhotoLook& look) override { looks.push_back(look); }
  void SetTruePreviewReceiver(std::function<void(TruePreviewResult)> r) override { receiver = std::move(r); }
  void RequestTruePreview(TruePreviewAsk ask) override { asks.push_back(std::move(ask)); }
  void CancelTruePreview() override { ++cancels; }

 protected:
  RasterImage& canvas() { return canvas_; }

 private:
  int width_ = 0;
  int height_ = 0;
  RasterImage canvas_;
};

}  // namespace ornalume::test
