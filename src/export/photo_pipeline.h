// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "compose/codec/image_types.h"
#include "compose/photo_look.h"
#include "compose/render_pipeline.h"
#include "export/export_options.h"

namespace ornalume {

// The road of one photo through a batch run, as named stages run in this order:
//   Load (decode at full resolution) -> Turn -> Shrink -> Compose -> Encode -> Write.
// The run decides the photo's settings, output name and overwrite answer; the pipeline only
// makes the pixels and the file. It owns its work images, canvas, resample scratch and encoded
// bytes and keeps their memory from one photo to the next.
class PhotoPipeline {
 public:
  PhotoPipeline(const LibraryView& library, const ExportOptions& options, int threads);

  // Camera orientation and logo size for the photos to come (the plain behaviour until set).
  void SetLook(const PhotoLook& look);

  // Decodes the photo into the work image and keeps what its output carries over from it
  // (JPEG segments, density, progressive flag), and, with AutoOrient, the camera orientation it
  // records. Nothing of an earlier photo survives a load.
  [[nodiscard]] CodecResult Load(const std::string& path);
  // Upright by the recorded camera orientation (with AutoOrient), then the photo's quarter turns
  // (rotation code 0..3). False when the turn could not be made.
  [[nodiscard]] bool Turn(int rotation);
  // The camera orientation the photo records, as far as AutoOrient heeds it (1: none); a photo
  // with another one counts as turned.
  int Orientation() const { return recorded_; }
  // Resamples the photo to the run's target size for the frame. False when it failed.
  [[nodiscard]] bool Shrink(FrameRef frame);
  // Frame and logo onto the canvas; a render code.
  int Compose(FrameRef frame, LogoRef logo, LogoPosition position, bool onPhoto);
  // The canvas as the run's output type, into memory.
  [[nodiscard]] CodecResult Encode();
  // The encoded bytes at path.
  [[nodiscard]] CodecResult Write(const std::string& path) const;

  const RasterImage& Photo() const { return work_.Bitmap_Image; }
  const RasterImage& Canvas() const { return context_.CompositionCanvas; }
  const std::vector<uint8_t>& Encoded() const { return encoded_; }

 private:
  LibraryView library_;
  PhotoLook look_;
  int recorded_ = 1;
  int orientation_ = 1;  // what is still to be done after the decoder's own part
  ResizeRules rules_;
  std::string outputExt_;
  int quality_ = 95;
  WorkImages work_;
  RenderContext context_;
  RasterImage turnScratch_;
  SourceInfo source_;
  std::vector<uint8_t> encoded_;
};

}  // namespace ornalume
