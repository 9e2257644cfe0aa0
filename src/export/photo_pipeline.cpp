// SPDX-License-Identifier: MIT
#include "export/photo_pipeline.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include "compose/codec/byte_source.h"
#include "compose/codec/image_header.h"
#include "compose/codec/image_reader.h"
#include "compose/codec/image_writer.h"
#include "compose/codec/jpeg_block_encoder.h"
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
      keepWideGamut_(options.KeepWideGamut),
      composer_(work_, context_, library_),
      toEncoder_(std::make_unique<RowsToEncoder>(*this)),
      toAreas_(std::make_unique<AreasToEncoder>(*this)) {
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
  plan_ = CompositionPlan{};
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
  turn_ = CombineOrientation(orientation_, rotation);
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

// What an encoding sink's result becomes when its picture is given up: a failure already met
// stands; else why the picture itself could not be made whole, or that it is not kept.
CodecResult AbandonedResult(const CodecResult& result, const char* why) {
  if (!result.ok())
    return result;
  return why != nullptr ? CodecResult::Fail(CodecError::kTooLarge, why)
                        : CodecResult::Fail(CodecError::kWriteFailed, "the picture is not kept");
}

// How an encoding sink ends, whatever its encoder: coded by `code` where all went well and
// something reached the encoder, else the encoder is given up; a failure leaves no bytes.
template <typename Encoder, typename Code>
void EndEncoding(CodecResult& result, Encoder* encoder, bool fed, EncodedBytes& encoded, Code code) {
  if (result.ok() && !fed)
    result = CodecResult::Fail(CodecError::kWriteFailed, "no rows were encoded");
  if (result.ok())
    result = code();
  else if (encoder != nullptr)
    encoder->Abandon();
  if (!result.ok())
    encoded.clear();
}

// An encoding sink's picture given up: see AbandonedResult.
template <typename Encoder>
void GiveUpEncoding(CodecResult& result, std::unique_ptr<Encoder>& encoder, EncodedBytes& encoded,
                    const char* why) {
  if (encoder)
    encoder->Abandon();
  encoder.reset();
  result = AbandonedResult(result, why);
  encoded.clear();
}

// A sink that refuses a picture whose size is not the one the plan was made from the header.
class CheckedSink : public RowSink {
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
  PlacingSink(RasterImage& canvas, Rect place, RowHandover* handover, PlanExecutor& composer)
      : canvas_(canvas), place_(place), handover_(handover), composer_(composer) {}
  uint8_t* Row(int y) override {
    return canvas_.Row(place_.top + y) + 3 * static_cast<std::ptrdiff_t>(place_.left);
  }
  void RowsDone(int end) override {
    composer_.OverlayArrived(end);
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
  PlanExecutor& composer_;
};

// Decodes rows into a small ring and moves each finished row's pixels to where the camera
// orientation and the quarter turns send them in the photo's place on the canvas, so a turned
// photo is neither held at full size on its own nor turned as a whole afterwards. Rows are moved
// a block at a time: for a quarter turn the block's pixels of one column land side by side, a
// run long enough to fill the canvas's cache lines rather than write parts of each.
class TurningSink final : public CheckedSink {
 public:
  // handover, when given, is told how many rows lie turned in the place each time more do.
  TurningSink(RasterImage& canvas, Rect place, int turn, int width, int height, RowHandover* handover)
      : canvas_(canvas), place_(place), turn_(turn), width_(width), height_(height), handover_(handover) {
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
      if (handover_ != nullptr)
        handover_->Publish(moved_);
    }
  }

 private:
  static constexpr int kBlock = 32;
  static constexpr int kRing = 2 * kBlock;

  bool Expected(int width, int height) const override {
    const bool swapped = OrientationSwapsSides(turn_);
    return width == width_ && height == height_ && (swapped ? height : width) == place_.Width() &&
           (swapped ? width : height) == place_.Height();
  }

  void MoveRows(int top, int rows) {
    const uint8_t* source[kBlock];
    for (int i = 0; i < rows; ++i)
      source[i] = Row(top + i);
    PlaceRowsTurned(turn_, width_, height_, top, source, rows,
                    canvas_.Row(place_.top) + 3 * static_cast<std::ptrdiff_t>(place_.left), canvas_.Stride());
  }

  RasterImage& canvas_;
  Rect place_;
  int turn_;
  int width_;
  int height_;
  RowHandover* handover_;
  int moved_ = 0;
  std::vector<uint8_t> ring_;
};

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

}  // namespace

// Hands the composition's final rows to the run's encoder as they come. The encoder is made once
// the first rows are final: by then the source's header is read, and a JPEG takes its segments and
// density from there.
class PhotoPipeline::RowsToEncoder final : public CanvasRowSink {
 public:
  explicit RowsToEncoder(PhotoPipeline& owner) : owner_(owner) {}
  void Reset() {
    encoder_.reset();
    result_ = CodecResult::Ok();
    given_ = 0;
    releasedTo_ = 0;
  }
  const CodecResult& Result() const { return result_; }

  void Take(RasterImage& canvas, int end) override {
    if (!result_.ok() || end <= given_)
      return;
    try {
      if (!encoder_) {
        encoder_ = MakeRowEncoder(owner_.format_, owner_.encoding_, owner_.source_);
        result_ = encoder_ ? encoder_->Start(canvas.Width(), canvas.Height(), owner_.encoded_)
                           : CodecResult::Fail(CodecError::kWriteFailed, "no row encoder for the type");
      }
    } catch (const std::bad_alloc&) {
      result_ = CodecResult::Fail(CodecError::kWriteFailed, "out of memory");
    }
    // A few rows at a time, so that what is encoded goes back to the system while the rest of a
    // long run of rows is still being encoded.
    constexpr int kRowsAtATime = 64;
    while (result_.ok() && given_ < end) {
      given_ = std::min(end, given_ + kRowsAtATime);
      result_ = encoder_->Take(canvas, given_);
      if (result_.ok())
        ReleaseEncodedRows(canvas, encoder_->Taken(), releasedTo_);
    }
  }

  void Finish() override {
    EndEncoding(result_, encoder_.get(), encoder_ != nullptr, owner_.encoded_,
                [&] { return encoder_->Finish(); });
  }

  void Abandon(const char* why) override { GiveUpEncoding(result_, encoder_, owner_.encoded_, why); }

 private:
  PhotoPipeline& owner_;
  std::unique_ptr<RowEncoder> encoder_;
  CodecResult result_ = CodecResult::Ok();
  int given_ = 0;       // canvas rows handed to the encoder
  int releasedTo_ = 0;  // canvas rows given back to the system
};

// Hands the composition's final areas to a JPEG encoder that transforms its blocks as they
// become final, in any order, and codes them at the end: for a turned photo, whose canvas rows
// all become final only with its last row. The canvas is kept whole until then.
class PhotoPipeline::AreasToEncoder final : public CanvasRowSink {
 public:
  explicit AreasToEncoder(PhotoPipeline& owner) : owner_(owner) {}
  void Reset() {
    encoder_.reset();
    result_ = CodecResult::Ok();
    leftForLast_.clear();
    canvas_ = nullptr;
  }
  const CodecResult& Result() const { return result_; }

  bool TakesAreas() const override { return true; }
  void LeaveForLast(Rect area) override {
    leftForLast_.push_back(area);
    if (encoder_)
      encoder_->LeaveForLast(area);
  }
  void TakeArea(const RasterImage& canvas, Rect area) override {
    if (Started(canvas))
      result_ = encoder_->TakeArea(canvas, area);
  }
  void Take(RasterImage& canvas, int) override {
    if (Started(canvas))
      canvas_ = &canvas;
  }
  void Finish() override {
    EndEncoding(result_, encoder_.get(), canvas_ != nullptr, owner_.encoded_,
                [&] { return encoder_->Finish(*canvas_, owner_.context_.Resample.Threads); });
  }
  void Abandon(const char* why) override { GiveUpEncoding(result_, encoder_, owner_.encoded_, why); }

 private:
  // The encoder is made with the first final area: by then the source's header is read, and the
  // JPEG takes its segments and density from there.
  bool Started(const RasterImage& canvas) {
    if (!result_.ok())
      return false;
    if (encoder_)
      return true;
    try {
      encoder_ = std::make_unique<JpegBlockEncoder>();
      result_ = encoder_->Start(
          canvas.Width(), canvas.Height(),
          JpegParamsFromSource(owner_.source_, owner_.encoding_.quality, owner_.encoding_.metadata),
          owner_.encoded_);
    } catch (const std::bad_alloc&) {
      result_ = CodecResult::Fail(CodecError::kWriteFailed, "out of memory");
    }
    if (!result_.ok())
      return false;
    for (const Rect area : leftForLast_)
      encoder_->LeaveForLast(area);
    return true;
  }

  PhotoPipeline& owner_;
  std::unique_ptr<JpegBlockEncoder> encoder_;
  CodecResult result_ = CodecResult::Ok();
  std::vector<Rect> leftForLast_;
  const RasterImage* canvas_ = nullptr;
};

PhotoPipeline::~PhotoPipeline() = default;

PlanInput PhotoPipeline::InputFor(FrameRef frame, LogoRef logo, LogoPosition position, bool onPhoto) const {
  PlanInput input;
  input.frame = frame;
  input.upright = fullSize_;
  input.turn = turn_;
  input.rules = &rules_;
  input.logo = {logo, position, onPhoto, look_.LogoScale};
  input.text = look_.Text.Active();
  input.sink = EncodesAhead() ? PlanSink::kEncoderRows : PlanSink::kCanvas;
  input.encoderTakesAreas = format_ == OutputFormat::kJpeg;
  input.reFilter = context_.Resample.ReFilter;
  return input;
}

void PhotoPipeline::PlanComposition(FrameRef frame, LogoRef logo, LogoPosition position, bool onPhoto) {
  plan_ = MakeCompositionPlan(library_, InputFor(frame, logo, position, onPhoto));
}

bool PhotoPipeline::Shrink() {
  return ResampleWorkImage(work_.Bitmap_Image, plan_.photo.width, plan_.photo.height, context_.Resample,
                           &context_.Scratch);
}

bool PhotoPipeline::PlanStreamedLoad(const std::string& path, int rotation, FrameRef frame, LogoRef logo,
                                     LogoPosition position, bool onPhoto) {
  stream_.bytes.clear();
  // A photo that keeps its own colour space takes the usual road, since the frame drawn ahead of
  // its rows would have to know that space before the file tells it.
  const ImageFileType type = DecoderForName(path);
  if (keepWideGamut_ || (type != ImageFileType::Jpeg && type != ImageFileType::Png &&
                         type != ImageFileType::Tiff && type != ImageFileType::Webp))
    return false;
  const ImageHeader header = ReadImageHeader(path);
  if (header.type != type || !PixelCountAllowed(header.width, header.height))
    return false;
  // PNG and WebP are read from their bytes in memory, as the whole load reads them; what their
  // header allows is known from those bytes.
  std::vector<uint8_t> bytes;
  RowReading reading;
  if (type != ImageFileType::Jpeg) {
    if (RowReadingTakesBytes(type) && !ReadWholeFile(path, bytes).ok())
      return false;
    reading = CheckRowReading(type, bytes);
    if (!reading.readable)
      return false;
  }
  const int upright = UprightOrientation(path, look_.AutoOrient);
  // The TIFF reader does its part of the orientation itself, as in Load.
  turn_ = CombineOrientation(type == ImageFileType::Jpeg ? upright : OrientationAfterDecode(type, upright),
                             rotation);
  fullSize_ = OrientationSwapsSides(turn_) ? PhotoSize{header.height, header.width}
                                           : PhotoSize{header.width, header.height};
  PlanInput input = InputFor(frame, logo, position, onPhoto);
  input.rowSource = true;
  CompositionPlan plan = MakeCompositionPlan(library_, input);
  if (plan.feed.feed == PhotoFeed::kWholePicture)
    return false;
  // A canvas frame draws the photo through its opacity, which is read beside the whole picture.
  if (reading.transparent && plan.drawing == FrameDrawing::kCanvas)
    return false;
  plan_ = std::move(plan);
  stream_ = {path, type, rotation, header.width, header.height, std::move(bytes)};
  return true;
}

bool PhotoPipeline::EncodesAhead() const {
  return encodeAhead_ && maxBytes_ == 0 &&
         (format_ == OutputFormat::kJpeg || format_ == OutputFormat::kPng || format_ == OutputFormat::kTiff);
}

PhotoPipeline::StreamOutcome PhotoPipeline::StreamedLoad() {
  const CompositionPlan& plan = plan_;
  const bool shrink = plan.feed.feed == PhotoFeed::kStreamedShrink;
  encoded_.clear();
  work_.LibraryColour.reset();
  path_ = stream_.path;
  note_.clear();
  fullSize_ = plan.upright;
  context_.Origin = {stream_.path, stream_.rotation, fullSize_.width, fullSize_.height};
  const bool jpeg = stream_.type == ImageFileType::Jpeg;
  // The file's bytes are let go with this load, whichever way it ends.
  const std::vector<uint8_t> bytes = std::move(stream_.bytes);
  std::unique_ptr<std::FILE, FileCloser> file(jpeg ? std::fopen(stream_.path.c_str(), "rb") : nullptr);
  if (jpeg && !file)
    return StreamOutcome::kLoadFailed;
  RasterImage& canvas = context_.CompositionCanvas;
  // The photo's rows go straight into its place on the canvas when the plan has one there, else
  // into the work image (composed whole by Compose).
  if (plan.FeedsRowsIntoCanvas()) {
    FillText();
    toEncoder_->Reset();
    toAreas_->Reset();
    CanvasRowSink* encoder = nullptr;
    if (plan.sink == PlanSink::kEncoderRows)
      encoder = toEncoder_.get();
    else if (plan.sink == PlanSink::kEncoderAreas)
      encoder = toAreas_.get();
    if (!composer_.Begin(plan, encoder))
      return shrink ? StreamOutcome::kShrinkFailed : StreamOutcome::kLoadFailed;
  }
  const auto rowsMade = [this](int rows) { composer_.PhotoRowsArrived(rows); };
  const auto rowsPlaced = [this](int rows) { composer_.PhotoRowsPlaced(rows); };
  // The encoder reads canvas rows the decoder has finished while the decoder writes the next
  // ones; it writes none, so it gives no rows back.
  std::unique_ptr<RowHandover> relay;
  std::unique_ptr<CheckedSink> sink;
  if (!shrink) {
    if (plan.turn != kOrientationNormal) {
      // The encoder's thread transforms the blocks each strip of turned rows completes. (Moving
      // the rows into place there too would leave it the busier of the two.)
      if (composer_.FinishesAreasAhead())
        relay = std::make_unique<RowHandover>(rowsPlaced, 16);
      sink = std::make_unique<TurningSink>(canvas, plan.place, plan.turn, stream_.width, stream_.height,
                                           relay.get());
    } else {
      if (composer_.FinishesAhead()) {
        relay = std::make_unique<RowHandover>(rowsMade, 16);
        // The encoder's thread has the more to do: the decoder lays the overlay on.
        composer_.LayOverlayOnFeed();
      }
      sink = std::make_unique<PlacingSink>(canvas, plan.place, relay.get(), composer_);
    }
  } else {
    RowTarget target;
    if (plan.FeedsRowsIntoCanvas()) {
      target = RowTarget::Window(canvas, plan.place);
    } else {
      RasterImage& photo = work_.Bitmap_Image;
      if (!photo.Resize(plan.photo.width, plan.photo.height))
        return StreamOutcome::kShrinkFailed;
      target = RowTarget::Whole(photo);
    }
    if (!resampler_.Start(stream_.width, stream_.height, plan.feed.lanczos, target, VectorPath::kBest,
                          context_.Resample.Threads, plan.turn)) {
      (void)composer_.Finish(false);
      return StreamOutcome::kShrinkFailed;
    }
    if (composer_.FinishesAhead())
      resampler_.OnRowsMade(rowsMade);
    if (composer_.FinishesAreasAhead())
      resampler_.OnRowsPlaced(rowsPlaced);
    sink = std::make_unique<ResamplingSink>(resampler_, stream_.width, stream_.height);
  }
  const CodecResult decoded = jpeg ? DecodeJpegRows(file.get(), *sink, &source_)
                                   : DecodeImageRows(stream_.path, stream_.type, bytes, *sink, &source_);
  // The worker is done with the canvas or work image before anything else touches them.
  const bool resampled = shrink && resampler_.Finish();
  if (relay)
    relay->Close();
  const bool mismatch = sink->SizeMismatch(stream_.width, stream_.height);
  // A PNG, TIFF or WebP the row reader failed takes the usual road too: the photo then ends as a
  // load of the whole picture ends it, read or refused for the same reason.
  const bool refused = !jpeg && !decoded.ok();
  if (!decoded.ok() || (shrink && !resampled) || mismatch)
    (void)composer_.Finish(false);
  if (mismatch || refused) {
    // The decoder saw another size than the header reader, or read nothing: take the usual road.
    file.reset();
    const CompositionPlan settled = plan_;
    if (!Load(stream_.path).ok())
      return StreamOutcome::kLoadFailed;
    if (!Turn(stream_.rotation))
      return StreamOutcome::kShrinkFailed;
    PlanComposition(settled.frame, settled.logo.logo, settled.logo.position, settled.logo.onPhoto);
    return Shrink() ? StreamOutcome::kDone : StreamOutcome::kShrinkFailed;
  }
  if (!decoded.ok())
    return StreamOutcome::kLoadFailed;
  if (shrink && !resampled)
    return StreamOutcome::kLoadFailed;
  return StreamOutcome::kDone;
}

int PhotoPipeline::Compose() {
  int code = 0;
  if (plan_.FeedsRowsIntoCanvas()) {
    // The photo's rows were fed into the composition as they came: what is left of it.
    code = composer_.Finish();
  } else {
    FillText();
    code = composer_.Run(plan_, work_.Bitmap_Image);
  }
  // A canvas frame's caption reads the photo's data too: one that cannot be read is noted.
  if (note_.empty())
    note_ = context_.Caption.NoteFor(path_);
  return code;
}

CodecResult PhotoPipeline::Encode() {
  size_ = SizeOutcome{false, encoding_.quality, true};
  if (plan_.sink == PlanSink::kEncoderRows)
    return toEncoder_->Result();
  if (plan_.sink == PlanSink::kEncoderAreas)
    return toAreas_->Result();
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
  for (int given = 0; result.ok() && given < canvas.Height();) {
    given = std::min(canvas.Height(), given + kRowsAtATime);
    result = rows->Take(canvas, given);
    if (result.ok())
      ReleaseEncodedRows(canvas, rows->Taken(), releasedTo);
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
