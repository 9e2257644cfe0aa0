// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "compose/codec/image_types.h"
#include "compose/codec/image_writer.h"
#include "compose/codec/jpeg_codec.h"
#include "compose/codec/output_format.h"
#include "compose/codec/row_encoder.h"
#include "compose/composition_plan.h"
#include "compose/photo_look.h"
#include "compose/plan_executor.h"
#include "compose/render_pipeline.h"
#include "compose/resample.h"
#include "compose/target_size.h"
#include "export/export_options.h"

namespace ornalume {

// What a row says of the pictures a photo file held besides the one decorated; empty for none.
std::string LeftOutNote(const std::vector<ExtraPicture>& leftOut);

// The road of one photo through a batch run, as named stages run in this order:
//   Load (decode at full resolution) -> Turn -> PlanComposition -> Shrink -> Compose -> Encode -> Write,
// or, for a photo whose rows can be fed straight into its composition,
//   PlanStreamedLoad -> StreamedLoad -> Compose -> Encode -> Write.
// Either way the photo's composition is settled once as a CompositionPlan and run by one
// executor. The run decides the photo's settings, output name and overwrite answer; the pipeline
// only makes the pixels and the file. It owns its work images, canvas, resample scratch and
// encoded bytes and keeps their memory from one photo to the next.
class PhotoPipeline {
 public:
  PhotoPipeline(const LibraryView& library, const ExportOptions& options, int threads);
  ~PhotoPipeline();
  // The executor and the encoder's sink hold on to this pipeline's pictures.
  PhotoPipeline(const PhotoPipeline&) = delete;
  PhotoPipeline& operator=(const PhotoPipeline&) = delete;

  // Camera orientation and logo size for the photos to come (the plain behaviour until set).
  void SetLook(const PhotoLook& look);
  // Whether a streamed load may also encode the photo as its rows become final (see
  // StreamedLoad). Only for a run that encodes every composed photo: the encode uses the canvas up.
  // Only an output type whose encoder takes rows (JPEG, PNG, TIFF) and that is not fitted under a
  // size limit is encoded ahead: the limit's search encodes the finished canvas several times.
  void SetEncodeAhead(bool on) { encodeAhead_ = on; }

  // Decodes the photo into the work image and keeps what its output carries over from it
  // (JPEG segments, density, progressive flag), and, with AutoOrient, the camera orientation it
  // records. Nothing of an earlier photo survives a load.
  [[nodiscard]] CodecResult Load(const std::string& path);
  // Upright by the recorded camera orientation (with AutoOrient), then the photo's quarter turns
  // (rotation code 0..3). False when the turn could not be made.
  [[nodiscard]] bool Turn(int rotation);
  // Whether Turn has anything to do for this rotation code (the camera orientation aside).
  static bool TurnNeeded(int rotation) { return rotation != 0; }
  // Settles the loaded and turned photo's composition: frame, the run's target size, logo, text.
  void PlanComposition(FrameRef frame, LogoRef logo, LogoPosition position, bool onPhoto);
  // Resamples the photo to the plan's size. False when it failed.
  [[nodiscard]] bool Shrink();
  // Runs the plan: frame, logo and text onto the canvas (for a streamed load, what is left of it);
  // a render code.
  int Compose();

  // Settles the composition of a photo not loaded yet from its file's header, before the run
  // touches the photo's settings, and tells whether its rows can be fed straight into it: a JPEG,
  // PNG, TIFF or WebP (see CheckRowReading) whose decoded rows flow through the streaming resampler when it
  // is resized, or straight into the photo's place on the canvas when it is not, turned on the way as the
  // photo needs, so the full-size photo is never held on its own. A photo that may carry opacity takes the
  // usual stages under a canvas frame, which draws it through that opacity. False: the usual stages.
  [[nodiscard]] bool PlanStreamedLoad(const std::string& path, int rotation, FrameRef frame, LogoRef logo,
                                      LogoPosition position, bool onPhoto);
  enum class StreamOutcome { kDone, kLoadFailed, kShrinkFailed };
  // Load, Turn and Shrink as one pass by the plan PlanStreamedLoad settled, with the bytes of the
  // usual stages. Whatever of the frame does not wait for the photo is drawn first; with
  // SetEncodeAhead and a plan that finishes rows in order, each canvas row goes to the encoder as
  // soon as it is final (the logo's rows once the photo is complete and the logo is on), and
  // Compose and Encode then only give the results.
  [[nodiscard]] StreamOutcome StreamedLoad();

  // The canvas as the run's output type, into memory. With a size limit that applies to the type,
  // the highest quality up to the chosen one whose file fits (see EncodeWithinSize), each try from
  // the same canvas. A JPEG, PNG or TIFF encode without a limit uses the canvas up: its pixels are
  // undefined afterwards.
  [[nodiscard]] CodecResult Encode();
  // What the last Encode did about the size limit.
  struct SizeOutcome {
    bool limited = false;  // a limit applied to the photo
    int quality = 0;       // the quality the file was written at
    bool fits = true;      // false: even the lowest quality is over the limit, and was written
  };
  const SizeOutcome& LastSize() const { return size_; }
  // The encoded bytes at path, placed by the placement's rules (see compose/codec/image_writer.h).
  [[nodiscard]] CodecResult Write(const std::string& path, const OutputPlacement& placement = {}) const;

  // What the run notes on the photo's row though it was saved: that its metadata could not be
  // read for the text watermark, that the file held pictures besides the one decorated. Empty
  // otherwise.
  std::string Note() const;

  const RasterImage& Photo() const { return work_.Bitmap_Image; }
  const RasterImage& Canvas() const { return context_.CompositionCanvas; }
  const EncodedBytes& Encoded() const { return encoded_; }
  // The last photo's plan.
  const CompositionPlan& Plan() const { return plan_; }
  // Whether the last photo was encoded during its load (see StreamedLoad).
  bool EncodedDuringLoad() const { return plan_.sink != PlanSink::kCanvas; }
  // What the last load learnt of the photo besides its pixels (its pictures left out, for one).
  const SourceInfo& Source() const { return source_; }

 private:
  class RowsToEncoder;
  class AreasToEncoder;
  PlanInput InputFor(FrameRef frame, LogoRef logo, LogoPosition position, bool onPhoto) const;
  bool EncodesAhead() const;
  // The text watermark's template filled for the photo in hand: its metadata is read only when
  // there is a text, once per photo; {Width} and {Height} are its size as loaded and turned.
  void FillText();

  LibraryView library_;
  PhotoLook look_;
  int orientation_ = 1;  // what is still to be done after the decoder's own part
  int turn_ = 1;         // the photo's whole turn, camera orientation then quarter turns
  ResizeRules rules_;
  OutputFormat format_;
  EncodeSettings encoding_;
  size_t maxBytes_ = 0;
  SizeOutcome size_;
  bool keepWideGamut_ = false;
  bool encodeAhead_ = false;
  WorkImages work_;
  RenderContext context_;
  RasterImage turnScratch_;
  StreamingResampler resampler_;
  CompositionPlan plan_;
  PlanExecutor composer_;
  std::unique_ptr<RowsToEncoder> toEncoder_;
  std::unique_ptr<AreasToEncoder> toAreas_;
  // The file a streamed load reads: its path and type, quarter turns and stored size from its
  // header.
  struct StreamSource {
    std::string path;
    ImageFileType type = ImageFileType::Unknown;
    int rotation = 0;
    int width = 0;
    int height = 0;
    std::vector<uint8_t> bytes;  // the file of a PNG or WebP, read while planning
  };
  StreamSource stream_;
  std::string path_;
  PhotoSize fullSize_;
  std::string note_;
  SourceInfo source_;
  EncodedBytes encoded_;
};

}  // namespace ornalume
