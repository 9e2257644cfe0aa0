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
#include "compose/photo_look.h"
#include "compose/render_pipeline.h"
#include "compose/resample.h"
#include "export/export_options.h"
#include "export/target_size.h"

namespace ornalume {

// What a row says of the pictures a photo file held besides the one decorated; empty for none.
std::string LeftOutNote(const std::vector<ExtraPicture>& leftOut);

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
  // Whether a streamed load may also compose and encode the photo as its rows arrive (see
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
  // Resamples the photo to the run's target size for the frame. False when it failed.
  [[nodiscard]] bool Shrink(FrameRef frame);
  // Frame and logo onto the canvas; a render code.
  int Compose(FrameRef frame, LogoRef logo, LogoPosition position, bool onPhoto);
  // Load (and Turn and Shrink) as one pass for a JPEG photo: decoded rows flow through the
  // resampler when the photo is resized, or straight into the photo's place on the canvas when it
  // is not, turned on the way as the photo needs, so the full-size photo is
  // never held on its own. The plan is made before the
  // run touches the photo's settings; nullopt when the photo cannot take this road (then Load,
  // Turn and Shrink run as usual). The bytes are those of the usual road.
  struct StreamPlan {
    enum class Road { kShrink, kIntoCanvas };
    Road road = Road::kShrink;
    std::string path;
    int rotation = 0;  // the photo's own quarter turns
    int width = 0;     // as the file's header gives it (as stored, before any turn)
    int height = 0;
    int turn = 1;  // the camera orientation and quarter turns in one code
    Size target;
    bool lanczos = false;
  };
  std::optional<StreamPlan> PlanStreamedLoad(const std::string& path, int rotation, FrameRef frame) const;
  enum class StreamOutcome { kDone, kLoadFailed, kShrinkFailed };
  // With SetEncodeAhead, an output encoded ahead (see there) and a photo shrunk or decoded into its
  // place on a canvas whose frame does not depend on it (none, bordered, a canvas on a colour) or
  // goes over it (an overlay), the frame is drawn first (an overlay's picture made ready) and each
  // canvas row goes to the encoder as soon as it is final, an overlay laid over it just before (the
  // logo's rows once the photo is complete and the logo is on): Compose and Encode then only give
  // the results.
  [[nodiscard]] StreamOutcome StreamedLoad(const StreamPlan& plan, FrameRef frame, LogoRef logo,
                                           LogoPosition position, bool onPhoto);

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
  // Whether the last photo was composed and encoded during its load (see StreamedLoad).
  bool EncodedDuringLoad() const { return ahead_.on; }
  // What the last load learnt of the photo besides its pixels (its pictures left out, for one).
  const SourceInfo& Source() const { return source_; }

 private:
  LibraryView library_;
  PhotoLook look_;
  int orientation_ = 1;  // what is still to be done after the decoder's own part
  ResizeRules rules_;
  OutputFormat format_;
  EncodeSettings encoding_;
  size_t maxBytes_ = 0;
  SizeOutcome size_;
  bool keepWideGamut_ = false;
  WorkImages work_;
  RenderContext context_;
  RasterImage turnScratch_;
  StreamingResampler resampler_;
  // Composition and encode during the load (see StreamedLoad). Between StartAhead and
  // FinishAhead the resampler's worker owns encoder_, ahead_.result and the canvas rows.
  struct Ahead {
    bool on = false;                               // this photo is composed and encoded during its load
    int code = 0;                                  // the composition's render code
    std::optional<Rect> logo;                      // where the logo goes once the rows under it are final
    std::function<PreparedTextMark()> textLayout;  // lays the text out; run once, before the first row
    PreparedTextMark text;                         // drawn over the rows as they become final, after the logo
    int textTo = 0;                                // canvas rows the text is drawn on
    int holeTop = 0;                               // the canvas row of the photo's first row
    int releasedTo = 0;                            // canvas rows given back to the system
    int finishedTo = 0;                            // canvas rows made final (FinishPlacedRows)
    CodecResult result;                            // the encode's, once it failed or finished
  };
  bool EncodesAhead() const;
  bool StartAhead(FrameRef frame, LogoRef logo, LogoPosition position, bool onPhoto, Rect hole);
  void EncodeReadyRows(int end);
  void FinishAhead(bool photoComplete);
  bool encodeAhead_ = false;
  std::unique_ptr<RowEncoder> encoder_;  // made when the first rows are ready
  Ahead ahead_;
  // The text watermark's template filled for the photo in hand: its metadata is read only when
  // there is a text, once per photo; {Width} and {Height} are its size as loaded and turned.
  void FillText();
  std::string path_;
  PhotoSize fullSize_;
  std::string note_;
  bool placed_ = false;  // the photo was decoded into the canvas, not into Bitmap_Image
  PhotoSize placedSize_;
  SourceInfo source_;
  EncodedBytes encoded_;
};

}  // namespace ornalume
