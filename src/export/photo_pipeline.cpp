// SPDX-License-Identifier: MIT
#include "export/photo_pipeline.h"

#include <cstdio>
#include <memory>

#include "compose/codec/bmp_codec.h"
#include "compose/codec/image_header.h"
#include "compose/codec/image_reader.h"
#include "compose/codec/image_writer.h"
#include "compose/codec/jpeg_codec.h"
#include "compose/orientation.h"
#include "compose/photo_loader.h"
#include "compose/rotate.h"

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
  // The TIFF reader does its part of the orientation itself; Turn does the rest.
  orientation_ = OrientationAfterDecode(DecoderForName(path), UprightOrientation(path, look_.AutoOrient));
  return LoadPhotoFull(path, work_.Bitmap_Image, &source_);
}

bool PhotoPipeline::Turn(int rotation) {
  return ApplyOrientation(work_.Bitmap_Image, orientation_, &turnScratch_) &&
         RotateQuarterTurns(work_.Bitmap_Image, rotation, turnScratch_);
}

namespace {

std::optional<IntPair> ExtraSpaceOf(const LibraryView& library, FrameRef frame) {
  if (const FrameSkin* skin = library.catalogue ? library.catalogue->Find(frame) : nullptr)
    return skin->ExtraSpace;
  return std::nullopt;
}

// Hands the decoder's rows to the resampler; refuses a picture whose size is not the one the
// plan was made for.
class ResamplingSink final : public JpegRowSink {
 public:
  ResamplingSink(StreamingResampler& resampler, int width, int height)
      : resampler_(resampler), width_(width), height_(height) {}
  bool Begin(int width, int height) override {
    sizeMismatch_ = width != width_ || height != height_;
    return !sizeMismatch_;
  }
  uint8_t* Row(int y) override { return resampler_.InputRow(y); }
  void RowsDone(int end) override { resampler_.RowsDone(end); }
  bool SizeMismatch() const { return sizeMismatch_; }

 private:
  StreamingResampler& resampler_;
  int width_;
  int height_;
  bool sizeMismatch_ = false;
};

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

}  // namespace

bool PhotoPipeline::Shrink(FrameRef frame) {
  RasterImage& photo = work_.Bitmap_Image;
  const Size target =
      ComputeTargetSize({photo.Width(), photo.Height()}, rules_, ExtraSpaceOf(library_, frame));
  return !ResampleWorkImage(photo, target.width, target.height, context_.Resample, &context_.Scratch);
}

std::optional<PhotoPipeline::StreamPlan> PhotoPipeline::PlanLoadShrunk(const std::string& path, int rotation,
                                                                       FrameRef frame) const {
  // A photo recording a camera orientation is turned before it is shrunk: it takes the usual road.
  if (TurnNeeded(rotation) || DecoderForName(path) != ImageFileType::Jpeg ||
      UprightOrientation(path, look_.AutoOrient) != kOrientationNormal) {
    return std::nullopt;
  }
  const ImageHeader header = ReadImageHeader(path);
  if (header.type != ImageFileType::Jpeg || !PixelCountAllowed(header.width, header.height))
    return std::nullopt;
  StreamPlan plan;
  plan.path = path;
  plan.width = header.width;
  plan.height = header.height;
  plan.target = ComputeTargetSize({header.width, header.height}, rules_, ExtraSpaceOf(library_, frame));
  const ResampleMethod method = ChooseResampleMethod(header.width, header.height, plan.target.width,
                                                     plan.target.height, context_.Resample.ReFilter);
  if (method == ResampleMethod::kNone || !PixelCountAllowed(plan.target.width, plan.target.height))
    return std::nullopt;
  plan.lanczos = method == ResampleMethod::kLanczos3;
  return plan;
}

PhotoPipeline::StreamOutcome PhotoPipeline::LoadShrunk(const StreamPlan& plan, FrameRef frame) {
  encoded_.clear();
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(plan.path.c_str(), "rb"));
  if (!file)
    return StreamOutcome::kLoadFailed;
  RasterImage& photo = work_.Bitmap_Image;
  if (!photo.Resize(plan.target.width, plan.target.height) ||
      !resampler_.Start(plan.width, plan.height, plan.lanczos, photo)) {
    return StreamOutcome::kShrinkFailed;
  }
  ResamplingSink sink(resampler_, plan.width, plan.height);
  const CodecResult decoded = DecodeJpegRows(file.get(), sink, &source_);
  if (sink.SizeMismatch()) {
    // The decoder saw another size than the header reader: take the usual road.
    file.reset();
    if (!Load(plan.path).ok())
      return StreamOutcome::kLoadFailed;
    return Shrink(frame) ? StreamOutcome::kDone : StreamOutcome::kShrinkFailed;
  }
  if (!decoded.ok() || !resampler_.Complete())
    return StreamOutcome::kLoadFailed;
  return StreamOutcome::kDone;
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
