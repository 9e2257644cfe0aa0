// SPDX-License-Identifier: MIT
#include "export/photo_pipeline.h"

#include "compose/codec/bmp_codec.h"
#include "compose/codec/image_reader.h"
#include "compose/codec/image_writer.h"
#include "compose/codec/jpeg_codec.h"
#include "compose/orientation.h"
#include "compose/photo_loader.h"
#include "compose/rotate.h"
#include "export/target_size.h"

namespace ornalume {

PhotoPipeline::PhotoPipeline(const LibraryView& library, const ExportOptions& options, int threads)
    : library_(library),
      rules_(options.Rules()),
      outputExt_(options.OutputExt),
      quality_(options.JPEGQuality) {
  context_.Resample = {options.ReFilter, threads};
}

void PhotoPipeline::SetLook(const PhotoLook& look) {
  look_ = look;
  context_.LogoScale = look.LogoScale;
}

CodecResult PhotoPipeline::Load(const std::string& path) {
  encoded_.clear();
  recorded_ = UprightOrientation(path, look_.AutoOrient);
  // The TIFF reader does its part of the orientation itself; Turn does the rest.
  orientation_ = OrientationAfterDecode(DecoderForName(path), recorded_);
  return LoadPhotoFull(path, work_.Bitmap_Image, &source_);
}

bool PhotoPipeline::Turn(int rotation) {
  return ApplyOrientation(work_.Bitmap_Image, orientation_, &turnScratch_) &&
         RotateQuarterTurns(work_.Bitmap_Image, rotation, turnScratch_);
}

bool PhotoPipeline::Shrink(FrameRef frame) {
  std::optional<IntPair> extra;
  if (const FrameSkin* skin = library_.catalogue ? library_.catalogue->Find(frame) : nullptr)
    extra = skin->ExtraSpace;
  RasterImage& photo = work_.Bitmap_Image;
  const Size target = ComputeTargetSize({photo.Width(), photo.Height()}, rules_, extra);
  return !ResampleWorkImage(photo, target.width, target.height, context_.Resample, &context_.Scratch);
}

int PhotoPipeline::Compose(FrameRef frame, LogoRef logo, LogoPosition position, bool onPhoto) {
  return RenderPhoto(work_, context_, library_, frame, logo, position, onPhoto);
}

CodecResult PhotoPipeline::Encode() {
  const RasterImage& canvas = context_.CompositionCanvas;
  if (IsJpegOutput(outputExt_))
    return EncodeJpegMemory(canvas, JpegParamsFromSource(source_, quality_), encoded_);
  return EncodeBmpMemory(canvas, source_.density.value_or(kDefaultDensity), encoded_);
}

CodecResult PhotoPipeline::Write(const std::string& path) const {
  return WriteEncodedFile(path, encoded_);
}

}  // namespace ornalume
