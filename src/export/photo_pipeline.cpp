// SPDX-License-Identifier: MIT
#include "export/photo_pipeline.h"

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

#include "compose/codec/bmp_codec.h"
#include "compose/codec/image_header.h"
#include "compose/codec/image_reader.h"
#include "compose/codec/image_writer.h"
#include "compose/codec/jpeg_codec.h"
#include "compose/orientation.h"
#include "compose/photo_loader.h"
#include "compose/rotate.h"

namespace ornalume {

std::string LeftOutNote(const std::vector<ExtraPicture>& leftOut) {
  std::string note;
  for (const ExtraPicture extra : leftOut) {
    const char* what = extra == ExtraPicture::kGainMap    ? "HDR 增益图"
                       : extra == ExtraPicture::kDepthMap ? "景深图"
                                                          : "附加图片";
    note += note.empty() ? "只输出了主图, 未输出文件中的" : "、";
    note += what;
  }
  return note;
}

PhotoPipeline::PhotoPipeline(const LibraryView& library, const ExportOptions& options, int threads)
    : library_(library),
      rules_(options.Rules()),
      outputExt_(options.OutputExt),
      quality_(options.JPEGQuality),
      keepWideGamut_(options.KeepWideGamut),
      metadata_(options.Metadata) {
  context_.Resample = {options.ReFilter, threads};
}

void PhotoPipeline::SetLook(const PhotoLook& look) {
  look_ = look;
  context_.LogoScale = look.LogoScale;
}

CodecResult PhotoPipeline::Load(const std::string& path) {
  encoded_.clear();
  placed_ = false;
  ahead_ = Ahead{};
  // The TIFF reader does its part of the orientation itself; Turn does the rest.
  orientation_ = OrientationAfterDecode(DecoderForName(path), UprightOrientation(path, look_.AutoOrient));
  work_.LibraryColour.reset();
  CodecResult loaded = LoadPhotoFull(path, work_.Bitmap_Image, &source_, false, nullptr,
                                     keepWideGamut_ ? ColourIntent::kAsStored : ColourIntent::kToSrgb);
  // A photo kept in its own colour space takes the frame and the logo into that space.
  if (loaded.ok() && keepWideGamut_ && !source_.icc_profile.empty())
    work_.LibraryColour = ColourTransform::FromSrgb(source_.icc_profile);
  return loaded;
}

bool PhotoPipeline::Turn(int rotation) {
  return ApplyOrientation(work_.Bitmap_Image, orientation_, &turnScratch_) &&
         RotateQuarterTurns(work_.Bitmap_Image, rotation, turnScratch_);
}

namespace {

// The canvas rows an encoder has taken in go back to the system as it goes, so a photo is not
// held twice over at full size (pixels and the encoder's coefficients). Memory goes back in
// whole huge pages, so the system is asked again only once another one's worth is encoded.
void ReleaseEncodedRows(RasterImage& canvas, int end, int& releasedTo) {
  constexpr int64_t kHugePage = int64_t{2} << 20;
  const int64_t step = std::max<int64_t>(1, kHugePage / std::max<std::ptrdiff_t>(canvas.Stride(), 1));
  if (end - releasedTo < step && end < canvas.Height())
    return;
  canvas.DiscardRows(0, end);
  releasedTo = end;
}

// Runs a hook on a worker thread with the number of rows the decoding thread has finished, so
// that the rows are used (encoded) while the next ones decode. Without a thread to be had the
// hook runs on the decoding thread.
class RowRelay {
 public:
  explicit RowRelay(std::function<void(int)> hook) : hook_(std::move(hook)) {
    try {
      worker_ = std::thread([this] { Work(); });
    } catch (const std::system_error&) {
    }
  }
  ~RowRelay() { Finish(); }
  RowRelay(const RowRelay&) = delete;
  RowRelay& operator=(const RowRelay&) = delete;

  void Done(int rows) {
    if (!worker_.joinable()) {
      hook_(rows);
      return;
    }
    bool wake = false;
    {
      std::lock_guard<std::mutex> hold(lock_);
      done_ = rows;
      // Waking the worker for every row or two would cost more than the rows' work.
      wake = rows - taken_ >= 16;
    }
    if (wake)
      arrived_.notify_one();
  }
  // No more rows: waits until the hook has seen every row done.
  void Finish() {
    if (!worker_.joinable())
      return;
    {
      std::lock_guard<std::mutex> hold(lock_);
      closed_ = true;
    }
    arrived_.notify_one();
    worker_.join();
  }

 private:
  void Work() {
    for (;;) {
      int rows = 0;
      {
        std::unique_lock<std::mutex> hold(lock_);
        arrived_.wait(hold, [this] { return done_ - taken_ >= 16 || closed_; });
        if (done_ == taken_)
          return;  // closed, and every row done was handed on
        rows = taken_ = done_;
      }
      hook_(rows);
    }
  }

  std::function<void(int)> hook_;
  std::thread worker_;
  std::mutex lock_;
  std::condition_variable arrived_;
  int done_ = 0;
  int taken_ = 0;
  bool closed_ = false;
};

std::optional<IntPair> ExtraSpaceOf(const LibraryView& library, FrameRef frame) {
  if (const FrameSkin* skin = library.catalogue ? library.catalogue->Find(frame) : nullptr)
    return skin->ExtraSpace;
  return std::nullopt;
}

// A sink that refuses a picture whose size is not the one the plan was made from the header.
class CheckedSink : public JpegRowSink {
 public:
  bool Begin(int width, int height) override {
    width_ = width;
    height_ = height;
    return Expected(width, height);
  }
  bool SizeMismatch(int width, int height) const {
    return width_ != 0 && (width_ != width || height_ != height);
  }

 protected:
  virtual bool Expected(int width, int height) const = 0;

 private:
  int width_ = 0;
  int height_ = 0;
};

// Hands the decoder's rows to the resampler.
class ResamplingSink final : public CheckedSink {
 public:
  ResamplingSink(StreamingResampler& resampler, int width, int height)
      : resampler_(resampler), width_(width), height_(height) {}
  uint8_t* Row(int y) override { return resampler_.InputRow(y); }
  void RowsDone(int end) override { resampler_.RowsDone(end); }

 private:
  bool Expected(int width, int height) const override { return width == width_ && height == height_; }
  StreamingResampler& resampler_;
  int width_;
  int height_;
};

// Decodes rows straight into the photo's place on the canvas.
class PlacingSink final : public CheckedSink {
 public:
  PlacingSink(RasterImage& canvas, Rect place, RowRelay* relay)
      : canvas_(canvas), place_(place), relay_(relay) {}
  uint8_t* Row(int y) override {
    return canvas_.Row(place_.top + y) + 3 * static_cast<std::ptrdiff_t>(place_.left);
  }
  void RowsDone(int end) override {
    if (relay_ != nullptr)
      relay_->Done(end);
  }

 private:
  bool Expected(int width, int height) const override {
    return width == place_.Width() && height == place_.Height();
  }
  RasterImage& canvas_;
  Rect place_;
  RowRelay* relay_;  // told of finished rows when the photo is encoded during its load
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

std::optional<PhotoPipeline::StreamPlan> PhotoPipeline::PlanStreamedLoad(const std::string& path,
                                                                         int rotation, FrameRef frame) const {
  // A photo recording a camera orientation is turned before it is shrunk: it takes the usual road.
  // So does every photo that keeps its own colour space, since the frame drawn ahead of its rows
  // would have to know that space before the file tells it.
  if (keepWideGamut_ || TurnNeeded(rotation) || DecoderForName(path) != ImageFileType::Jpeg ||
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
  if (method == ResampleMethod::kNone) {
    if (!PlacedPhotoRect(library_, frame, {plan.width, plan.height}))
      return std::nullopt;
    plan.road = StreamPlan::Road::kIntoCanvas;
    return plan;
  }
  if (!PixelCountAllowed(plan.target.width, plan.target.height))
    return std::nullopt;
  plan.lanczos = method == ResampleMethod::kLanczos3;
  return plan;
}

bool PhotoPipeline::StartAhead(FrameRef frame, LogoRef logo, LogoPosition position, bool onPhoto, Rect hole) {
  ahead_ = Ahead{};
  const PhotoSize photo{hole.Width(), hole.Height()};
  RasterImage& canvas = context_.CompositionCanvas;
  if (!ComposeAroundPlacedPhoto(work_, context_, library_, frame, photo))
    return false;
  const PreparedLogo prepared =
      PrepareLogo(work_, library_, frame, logo, position, onPhoto, photo, {canvas.Width(), canvas.Height()},
                  context_.LogoScale, context_.Resample.Threads);
  // A logo that fails fails the photo: nothing of it will be saved, so nothing is encoded.
  if (prepared.code != kRenderComposed)
    return false;
  ahead_.on = true;
  ahead_.code = prepared.code;
  ahead_.logo = prepared.place;
  ahead_.holeTop = hole.top;
  ahead_.result = CodecResult::Ok();
  return true;
}

// Canvas rows [0, end) are final: into the encoder, then back to the system.
void PhotoPipeline::EncodeReadyRows(int end) {
  RasterImage& canvas = context_.CompositionCanvas;
  if (ahead_.logo)
    end = std::min(end, ahead_.logo->top);
  if (!ahead_.result.ok() || end <= encoder_.Taken())
    return;
  try {
    if (!encoder_.Running())
      ahead_.result = encoder_.Start(canvas.Width(), canvas.Height(),
                                     JpegParamsFromSource(source_, quality_, metadata_), encoded_);
  } catch (const std::bad_alloc&) {
    ahead_.result = CodecResult::Fail(CodecError::kWriteFailed, "JPEG: out of memory");
  }
  // A few rows at a time, so that what is encoded goes back to the system while the rest of a
  // long run of rows is still being encoded.
  constexpr int kRowsAtATime = 64;
  while (ahead_.result.ok() && encoder_.Taken() < end) {
    const int next = std::min(end, encoder_.Taken() + kRowsAtATime);
    ahead_.result = encoder_.Take(canvas, next);
    if (ahead_.result.ok())
      ReleaseEncodedRows(canvas, next, ahead_.releasedTo);
  }
}

void PhotoPipeline::FinishAhead(bool photoComplete) {
  if (!ahead_.on)
    return;
  if (!photoComplete) {
    encoder_.Abandon();
    ahead_ = Ahead{};
    return;
  }
  if (ahead_.logo) {
    PlaceLogo(work_, context_.CompositionCanvas, *ahead_.logo);
    ahead_.logo.reset();
  }
  EncodeReadyRows(context_.CompositionCanvas.Height());
  if (ahead_.result.ok())
    ahead_.result = encoder_.Finish();
  else
    encoder_.Abandon();
  if (!ahead_.result.ok())
    encoded_.clear();
}

PhotoPipeline::StreamOutcome PhotoPipeline::StreamedLoad(const StreamPlan& plan, FrameRef frame, LogoRef logo,
                                                         LogoPosition position, bool onPhoto) {
  encoded_.clear();
  placed_ = false;
  ahead_ = Ahead{};
  work_.LibraryColour.reset();
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(plan.path.c_str(), "rb"));
  if (!file)
    return StreamOutcome::kLoadFailed;
  std::unique_ptr<CheckedSink> sink;
  const PhotoSize size{plan.width, plan.height};
  // Where the photo ends up: straight on the canvas when the frame has a place for it there,
  // else in the work image.
  const PhotoSize placed =
      plan.road == StreamPlan::Road::kIntoCanvas ? size : PhotoSize{plan.target.width, plan.target.height};
  const std::optional<Rect> place = PlacedPhotoRect(library_, frame, placed);
  if (place && !SizeCanvasForPlacedPhoto(context_, library_, frame, placed))
    return plan.road == StreamPlan::Road::kIntoCanvas ? StreamOutcome::kLoadFailed
                                                      : StreamOutcome::kShrinkFailed;
  const bool ahead =
      place && encodeAhead_ && IsJpegOutput(outputExt_) && StartAhead(frame, logo, position, onPhoto, *place);
  const auto encodeMadeRows = [this](int rows) { EncodeReadyRows(ahead_.holeTop + rows); };
  std::unique_ptr<RowRelay> relay;
  if (plan.road == StreamPlan::Road::kIntoCanvas) {
    if (!place)
      return StreamOutcome::kLoadFailed;
    if (ahead)
      relay = std::make_unique<RowRelay>(encodeMadeRows);
    sink = std::make_unique<PlacingSink>(context_.CompositionCanvas, *place, relay.get());
  } else {
    RowTarget target;
    if (place) {
      target = RowTarget::Window(context_.CompositionCanvas, *place);
    } else {
      RasterImage& photo = work_.Bitmap_Image;
      if (!photo.Resize(plan.target.width, plan.target.height))
        return StreamOutcome::kShrinkFailed;
      target = RowTarget::Whole(photo);
    }
    if (!resampler_.Start(plan.width, plan.height, plan.lanczos, target, VectorPath::kBest,
                          context_.Resample.Threads)) {
      return StreamOutcome::kShrinkFailed;
    }
    if (ahead)
      resampler_.OnRowsMade(encodeMadeRows);
    sink = std::make_unique<ResamplingSink>(resampler_, plan.width, plan.height);
  }
  const CodecResult decoded = DecodeJpegRows(file.get(), *sink, &source_);
  // The worker is done with the canvas or work image before anything else touches them.
  const bool resampled = plan.road == StreamPlan::Road::kShrink && resampler_.Finish();
  if (relay)
    relay->Finish();
  FinishAhead(decoded.ok() && (resampled || plan.road == StreamPlan::Road::kIntoCanvas) &&
              !sink->SizeMismatch(plan.width, plan.height));
  if (sink->SizeMismatch(plan.width, plan.height)) {
    // The decoder saw another size than the header reader: take the usual road.
    file.reset();
    if (!Load(plan.path).ok())
      return StreamOutcome::kLoadFailed;
    return Shrink(frame) ? StreamOutcome::kDone : StreamOutcome::kShrinkFailed;
  }
  if (!decoded.ok())
    return StreamOutcome::kLoadFailed;
  if (plan.road == StreamPlan::Road::kShrink && !resampled)
    return StreamOutcome::kLoadFailed;
  if (place) {
    placed_ = true;
    placedSize_ = placed;
  }
  return StreamOutcome::kDone;
}

int PhotoPipeline::Compose(FrameRef frame, LogoRef logo, LogoPosition position, bool onPhoto) {
  if (ahead_.on)
    return ahead_.code;
  if (placed_)
    return RenderPlacedPhoto(work_, context_, library_, frame, placedSize_, logo, position, onPhoto);
  return RenderPhoto(work_, context_, library_, frame, logo, position, onPhoto);
}

CodecResult PhotoPipeline::Encode() {
  if (ahead_.on)
    return ahead_.result;
  const RasterImage& canvas = context_.CompositionCanvas;
  if (IsJpegOutput(outputExt_)) {
    // The encoder holds the picture again as coefficients; the canvas rows it has taken in go
    // back to the system as it goes, so a photo is not held twice over at full size.
    RasterImage& rows = context_.CompositionCanvas;
    int releasedTo = 0;
    return EncodeJpegMemory(canvas, JpegParamsFromSource(source_, quality_, metadata_), encoded_,
                            [&rows, &releasedTo](int end) { ReleaseEncodedRows(rows, end, releasedTo); });
  }
  return EncodeBmpMemory(canvas, source_.density.value_or(kDefaultDensity), encoded_);
}

CodecResult PhotoPipeline::Write(const std::string& path, const OutputPlacement& placement) const {
  return WriteEncodedFile(path, encoded_, placement);
}

}  // namespace ornalume
