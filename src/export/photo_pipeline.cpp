// SPDX-License-Identifier: MIT
#include "export/photo_pipeline.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include "compose/codec/image_header.h"
#include "compose/codec/image_reader.h"
#include "compose/codec/image_writer.h"
#include "compose/codec/jpeg_codec.h"
#include "compose/codec/output_encoder.h"
#include "compose/metadata/photo_metadata.h"
#include "compose/orientation.h"
#include "compose/photo_loader.h"
#include "compose/rotate.h"
#include "compose/row_handover.h"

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

std::string PhotoPipeline::Note() const {
  const std::string leftOut = LeftOutNote(source_.left_out);
  if (note_.empty() || leftOut.empty())
    return note_ + leftOut;
  return note_ + "; " + leftOut;
}

PhotoPipeline::PhotoPipeline(const LibraryView& library, const ExportOptions& options, int threads)
    : library_(library),
      rules_(options.Rules()),
      format_(options.Format()),
      encoding_(options.Encoding(threads)),
      maxBytes_(options.MaxBytes()),
      keepWideGamut_(options.KeepWideGamut) {
  context_.Resample = {options.ReFilter, threads};
}

void PhotoPipeline::SetLook(const PhotoLook& look) {
  look_ = look;
  context_.LogoScale = look.LogoScale;
  context_.Fields = look.Fields;
}

void PhotoPipeline::FillText() {
  context_.Text = look_.Text;
  context_.TextContent.clear();
  if (!look_.Text.Active())
    return;
  const PhotoMetadata metadata = ReadPhotoMetadata(path_);
  note_ = metadata.note;
  context_.TextContent =
      TextMarkContent(look_.Text, metadata, look_.Fields, fullSize_.width, fullSize_.height);
}

CodecResult PhotoPipeline::Load(const std::string& path) {
  encoded_.clear();
  placed_ = false;
  ahead_ = Ahead{};
  path_ = path;
  note_.clear();
  fullSize_ = {};
  context_.Origin = {path, 0};
  // The TIFF reader does its part of the orientation itself; Turn does the rest.
  orientation_ = OrientationAfterDecode(DecoderForName(path), UprightOrientation(path, look_.AutoOrient));
  work_.LibraryColour.reset();
  const CodecResult loaded = LoadPhotoFull(path, work_.Bitmap_Image, &source_, false, nullptr,
                                           keepWideGamut_ ? ColourIntent::kAsStored : ColourIntent::kToSrgb);
  fullSize_ = {work_.Bitmap_Image.Width(), work_.Bitmap_Image.Height()};
  context_.Origin.width = fullSize_.width;
  context_.Origin.height = fullSize_.height;
  // A photo kept in its own colour space takes the frame and the logo into that space.
  if (loaded.ok() && keepWideGamut_ && !source_.icc_profile.empty())
    work_.LibraryColour = ColourTransform::FromSrgb(source_.icc_profile);
  return loaded;
}

bool PhotoPipeline::Turn(int rotation) {
  context_.Origin.rotation = rotation;
  const bool turned = ApplyOrientation(work_.Bitmap_Image, orientation_, &turnScratch_) &&
                      RotateQuarterTurns(work_.Bitmap_Image, rotation, turnScratch_);
  fullSize_ = {work_.Bitmap_Image.Width(), work_.Bitmap_Image.Height()};
  context_.Origin.width = fullSize_.width;
  context_.Origin.height = fullSize_.height;
  return turned;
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

// The size the photo takes before the frame is added.
Size TargetSizeFor(const LibraryView& library, FrameRef frame, Size photo, const ResizeRules& rules) {
  const FrameSkin* skin = library.catalogue ? library.catalogue->Find(frame) : nullptr;
  if (skin == nullptr)
    return ComputeTargetSize(photo, rules, std::nullopt);
  if (skin->SkinType == kSkinCanvas)
    return ComputeCanvasTargetSize(photo, rules, skin->Canvas);
  return ComputeTargetSize(photo, rules, skin->ExtraSpace);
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
  PlacingSink(RasterImage& canvas, Rect place, RowHandover* handover)
      : canvas_(canvas), place_(place), handover_(handover) {}
  uint8_t* Row(int y) override {
    return canvas_.Row(place_.top + y) + 3 * static_cast<std::ptrdiff_t>(place_.left);
  }
  void RowsDone(int end) override {
    if (handover_ != nullptr)
      handover_->Publish(end);
  }

 private:
  bool Expected(int width, int height) const override {
    return width == place_.Width() && height == place_.Height();
  }
  RasterImage& canvas_;
  Rect place_;
  RowHandover* handover_;  // given the finished rows when the photo is encoded during its load
};

// Decodes rows into a small ring and moves each finished row's pixels to where the camera
// orientation and the quarter turns send them in the photo's place on the canvas, so a turned
// photo is neither held at full size on its own nor turned as a whole afterwards. Rows are moved
// a block at a time: for a quarter turn the block's pixels of one column land side by side.
class TurningSink final : public CheckedSink {
 public:
  TurningSink(RasterImage& canvas, Rect place, int turn, int width, int height)
      : canvas_(canvas), place_(place), turn_(turn), width_(width), height_(height) {
    ring_.resize(static_cast<size_t>(kRing) * static_cast<size_t>(width) * 3);
  }
  uint8_t* Row(int y) override { return ring_.data() + static_cast<size_t>(y % kRing) * width_ * 3; }
  void RowsDone(int end) override {
    // The decoder asks for up to 8 rows past the last RowsDone; with at most kBlock - 1 rows
    // waiting here, the ring never hands out a row that is still to be moved.
    while (end - moved_ >= kBlock || (end == height_ && moved_ < end)) {
      const int rows = std::min(kBlock, end - moved_);
      MoveRows(moved_, rows);
      moved_ += rows;
    }
  }

 private:
  static constexpr int kBlock = 8;
  static constexpr int kRing = 2 * kBlock;

  bool Expected(int width, int height) const override {
    const bool swapped = OrientationSwapsSides(turn_);
    return width == width_ && height == height_ && (swapped ? height : width) == place_.Width() &&
           (swapped ? width : height) == place_.Height();
  }

  uint8_t* At(PixelPlace at) {
    return canvas_.Row(place_.top + at.y) + 3 * static_cast<std::ptrdiff_t>(place_.left + at.x);
  }

  void MoveRows(int top, int rows) {
    // Where a stored pixel lands moves by a fixed step along a stored row and down a column.
    const PixelPlace origin = PlaceAfterOrientation(turn_, width_, height_, 0, top);
    const PixelPlace right = PlaceAfterOrientation(turn_, width_, height_, width_ > 1 ? 1 : 0, top);
    const PixelPlace below = PlaceAfterOrientation(turn_, width_, height_, 0, rows > 1 ? top + 1 : top);
    const std::ptrdiff_t stride = canvas_.Stride();
    const std::ptrdiff_t alongRow = (right.y - origin.y) * stride + 3 * (right.x - origin.x);
    const std::ptrdiff_t downColumn = (below.y - origin.y) * stride + 3 * (below.x - origin.x);
    uint8_t* first = At(origin);
    const uint8_t* source[kBlock];
    for (int i = 0; i < rows; ++i)
      source[i] = Row(top + i);
    for (int x = 0; x < width_; ++x) {
      uint8_t* target = first + x * alongRow;
      for (int i = 0; i < rows; ++i) {
        const uint8_t* pixel = source[i] + 3 * x;
        target[0] = pixel[0];
        target[1] = pixel[1];
        target[2] = pixel[2];
        target += downColumn;
      }
    }
  }

  RasterImage& canvas_;
  Rect place_;
  int turn_;
  int width_;
  int height_;
  int moved_ = 0;
  std::vector<uint8_t> ring_;
};

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

}  // namespace

bool PhotoPipeline::Shrink(FrameRef frame) {
  RasterImage& photo = work_.Bitmap_Image;
  const Size target = TargetSizeFor(library_, frame, {photo.Width(), photo.Height()}, rules_);
  return ResampleWorkImage(photo, target.width, target.height, context_.Resample, &context_.Scratch);
}

std::optional<PhotoPipeline::StreamPlan> PhotoPipeline::PlanStreamedLoad(const std::string& path,
                                                                         int rotation, FrameRef frame) const {
  // A photo that keeps its own colour space takes the usual road, since the frame drawn ahead of
  // its rows would have to know that space before the file tells it.
  if (keepWideGamut_ || DecoderForName(path) != ImageFileType::Jpeg)
    return std::nullopt;
  const int turn = CombineOrientation(UprightOrientation(path, look_.AutoOrient), rotation);
  const ImageHeader header = ReadImageHeader(path);
  if (header.type != ImageFileType::Jpeg || !PixelCountAllowed(header.width, header.height))
    return std::nullopt;
  StreamPlan plan;
  plan.path = path;
  plan.rotation = rotation;
  plan.width = header.width;
  plan.height = header.height;
  const bool swapped = OrientationSwapsSides(turn);
  const PhotoSize upright{swapped ? header.height : header.width, swapped ? header.width : header.height};
  plan.target = TargetSizeFor(library_, frame, {upright.width, upright.height}, rules_);
  const ResampleMethod method = ChooseResampleMethod(upright.width, upright.height, plan.target.width,
                                                     plan.target.height, context_.Resample.ReFilter);
  plan.turn = turn;
  if (method == ResampleMethod::kNone) {
    if (!PlacedPhotoRect(library_, frame, upright))
      return std::nullopt;
    plan.road = StreamPlan::Road::kIntoCanvas;
    return plan;
  }
  if (!PixelCountAllowed(plan.target.width, plan.target.height))
    return std::nullopt;
  plan.lanczos = method == ResampleMethod::kLanczos3;
  return plan;
}

bool PhotoPipeline::EncodesAhead() const {
  return encodeAhead_ && maxBytes_ == 0 &&
         (format_ == OutputFormat::kJpeg || format_ == OutputFormat::kPng || format_ == OutputFormat::kTiff);
}

bool PhotoPipeline::StartAhead(FrameRef frame, LogoRef logo, LogoPosition position, bool onPhoto, Rect hole) {
  ahead_ = Ahead{};
  encoder_.reset();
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
  // The text is laid out by the thread that encodes, before its first row, while this one decodes:
  // the first text of a program also waits for fontconfig to read its configuration.
  FillText();
  ahead_.textLayout = [this, frame, onPhoto, photo] {
    const RasterImage& canvas = context_.CompositionCanvas;
    return PrepareTextMarkFor(work_, context_, library_, frame, onPhoto, photo,
                              {canvas.Width(), canvas.Height()});
  };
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
  if (end > ahead_.finishedTo) {
    FinishPlacedRows(work_, context_, ahead_.finishedTo, end);
    ahead_.finishedTo = end;
  }
  if (ahead_.logo)
    end = std::min(end, ahead_.logo->top);
  if (!ahead_.result.ok() || end <= (encoder_ ? encoder_->Taken() : 0))
    return;
  if (ahead_.textLayout) {
    ahead_.text = ahead_.textLayout();
    ahead_.textLayout = nullptr;
  }
  if (end > ahead_.textTo) {
    PlaceTextMark(canvas, ahead_.text, ahead_.textTo, end);
    ahead_.textTo = end;
  }
  // The encoder is made once the first rows are final: by then the source's header is read, and
  // a JPEG takes its segments and density from there.
  try {
    if (!encoder_) {
      encoder_ = MakeRowEncoder(format_, encoding_, source_);
      ahead_.result = encoder_->Start(canvas.Width(), canvas.Height(), encoded_);
    }
  } catch (const std::bad_alloc&) {
    ahead_.result = CodecResult::Fail(CodecError::kWriteFailed, "out of memory");
  }
  // A few rows at a time, so that what is encoded goes back to the system while the rest of a
  // long run of rows is still being encoded.
  constexpr int kRowsAtATime = 64;
  while (ahead_.result.ok() && encoder_->Taken() < end) {
    const int next = std::min(end, encoder_->Taken() + kRowsAtATime);
    ahead_.result = encoder_->Take(canvas, next);
    if (ahead_.result.ok())
      ReleaseEncodedRows(canvas, next, ahead_.releasedTo);
  }
}

void PhotoPipeline::FinishAhead(bool photoComplete) {
  if (!ahead_.on)
    return;
  if (!photoComplete) {
    if (encoder_)
      encoder_->Abandon();
    ahead_ = Ahead{};
    return;
  }
  // Every row is finished before the logo goes on, as a composition made in one piece would be.
  FinishPlacedRows(work_, context_, ahead_.finishedTo, context_.CompositionCanvas.Height());
  ahead_.finishedTo = context_.CompositionCanvas.Height();
  // A caption band that could not be drawn leaves a picture that must not be saved as done.
  if (context_.Band.Failed())
    ahead_.result = CodecResult::Fail(CodecError::kTooLarge, "caption band: out of memory");
  if (ahead_.logo) {
    PlaceLogo(work_, context_.CompositionCanvas, *ahead_.logo);
    ahead_.logo.reset();
  }
  if (ahead_.textLayout) {
    ahead_.text = ahead_.textLayout();
    ahead_.textLayout = nullptr;
  }
  PlaceTextMark(context_.CompositionCanvas, ahead_.text, ahead_.textTo, context_.CompositionCanvas.Height());
  ahead_.textTo = context_.CompositionCanvas.Height();
  EncodeReadyRows(context_.CompositionCanvas.Height());
  if (ahead_.result.ok() && !encoder_)
    ahead_.result = CodecResult::Fail(CodecError::kWriteFailed, "no rows were encoded");
  if (ahead_.result.ok())
    ahead_.result = encoder_->Finish();
  else if (encoder_)
    encoder_->Abandon();
  if (!ahead_.result.ok())
    encoded_.clear();
}

PhotoPipeline::StreamOutcome PhotoPipeline::StreamedLoad(const StreamPlan& plan, FrameRef frame, LogoRef logo,
                                                         LogoPosition position, bool onPhoto) {
  encoded_.clear();
  placed_ = false;
  ahead_ = Ahead{};
  work_.LibraryColour.reset();
  path_ = plan.path;
  note_.clear();
  fullSize_ = OrientationSwapsSides(plan.turn) ? PhotoSize{plan.height, plan.width}
                                               : PhotoSize{plan.width, plan.height};
  context_.Origin = {plan.path, plan.rotation, fullSize_.width, fullSize_.height};
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(plan.path.c_str(), "rb"));
  if (!file)
    return StreamOutcome::kLoadFailed;
  std::unique_ptr<CheckedSink> sink;
  const bool turned = plan.turn != kOrientationNormal;
  const PhotoSize size = OrientationSwapsSides(plan.turn) ? PhotoSize{plan.height, plan.width}
                                                          : PhotoSize{plan.width, plan.height};
  // Where the photo ends up: straight on the canvas when the frame has a place for it there,
  // else in the work image.
  const PhotoSize placed =
      plan.road == StreamPlan::Road::kIntoCanvas ? size : PhotoSize{plan.target.width, plan.target.height};
  const std::optional<Rect> place = PlacedPhotoRect(library_, frame, placed);
  if (place && !SizeCanvasForPlacedPhoto(context_, library_, frame, placed))
    return plan.road == StreamPlan::Road::kIntoCanvas ? StreamOutcome::kLoadFailed
                                                      : StreamOutcome::kShrinkFailed;
  // A turned photo's canvas rows are final only once its last row is decoded: nothing to encode
  // ahead of that.
  const bool ahead = place && !turned && EncodesAhead() && StartAhead(frame, logo, position, onPhoto, *place);
  const auto encodeMadeRows = [this](int rows) { EncodeReadyRows(ahead_.holeTop + rows); };
  // The encoder reads canvas rows the decoder has finished while the decoder writes the next
  // ones; it writes none, so it gives no rows back.
  std::unique_ptr<RowHandover> relay;
  if (plan.road == StreamPlan::Road::kIntoCanvas) {
    if (!place)
      return StreamOutcome::kLoadFailed;
    if (turned) {
      sink = std::make_unique<TurningSink>(context_.CompositionCanvas, *place, plan.turn, plan.width,
                                           plan.height);
    } else {
      if (ahead)
        relay = std::make_unique<RowHandover>(encodeMadeRows, 16);
      sink = std::make_unique<PlacingSink>(context_.CompositionCanvas, *place, relay.get());
    }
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
                          context_.Resample.Threads, plan.turn)) {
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
    relay->Close();
  FinishAhead(decoded.ok() && (resampled || plan.road == StreamPlan::Road::kIntoCanvas) &&
              !sink->SizeMismatch(plan.width, plan.height));
  if (sink->SizeMismatch(plan.width, plan.height)) {
    // The decoder saw another size than the header reader: take the usual road.
    file.reset();
    if (!Load(plan.path).ok())
      return StreamOutcome::kLoadFailed;
    if (!Turn(plan.rotation))
      return StreamOutcome::kShrinkFailed;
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
  int code = ahead_.code;
  if (!ahead_.on) {
    FillText();
    code = placed_ ? RenderPlacedPhoto(work_, context_, library_, frame, placedSize_, logo, position, onPhoto)
                   : RenderPhoto(work_, context_, library_, frame, logo, position, onPhoto);
  }
  // A canvas frame's caption reads the photo's data too: one that cannot be read is noted.
  if (note_.empty())
    note_ = context_.Caption.NoteFor(path_);
  return code;
}

CodecResult PhotoPipeline::Encode() {
  size_ = SizeOutcome{false, encoding_.quality, true};
  if (ahead_.on)
    return ahead_.result;
  RasterImage& canvas = context_.CompositionCanvas;
  if (maxBytes_ > 0) {
    // Every try reads the whole canvas, so none of it goes back to the system meanwhile.
    const SizeFit fit = EncodeWithinSize(
        encoding_.quality, maxBytes_,
        [this, &canvas](int quality, EncodedBytes& out) {
          EncodeSettings settings = encoding_;
          settings.quality = quality;
          return EncodeOutput(canvas, format_, settings, source_, out);
        },
        encoded_);
    size_ = SizeOutcome{true, fit.quality, fit.fits};
    if (!fit.result.ok())
      encoded_.clear();
    return fit.result;
  }
  // The encoder holds the picture again (as coefficients, or deflated); the canvas rows it has
  // taken in go back to the system as it goes, so a photo is not held twice over at full size.
  int releasedTo = 0;
  if (format_ == OutputFormat::kJpeg) {
    return EncodeOutput(canvas, format_, encoding_, source_, encoded_,
                        [&canvas, &releasedTo](int end) { ReleaseEncodedRows(canvas, end, releasedTo); });
  }
  std::unique_ptr<RowEncoder> rows = MakeRowEncoder(format_, encoding_, source_);
  if (!rows)
    return EncodeOutput(canvas, format_, encoding_, source_, encoded_);
  CodecResult result = rows->Start(canvas.Width(), canvas.Height(), encoded_);
  constexpr int kRowsAtATime = 64;
  for (int taken = 0; result.ok() && taken < canvas.Height();) {
    taken = std::min(canvas.Height(), taken + kRowsAtATime);
    result = rows->Take(canvas, taken);
    if (result.ok())
      ReleaseEncodedRows(canvas, taken, releasedTo);
  }
  if (result.ok())
    return rows->Finish();
  rows->Abandon();
  return result;
}

CodecResult PhotoPipeline::Write(const std::string& path, const OutputPlacement& placement) const {
  return WriteEncodedFile(path, encoded_, placement);
}

}  // namespace ornalume
