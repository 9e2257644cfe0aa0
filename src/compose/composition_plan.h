// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "compose/canvas_layout.h"
#include "compose/raster.h"
#include "compose/resample_work_image.h"
#include "compose/target_size.h"
#include "library/frame_catalogue.h"
#include "library/logo_library.h"

namespace ornalume {

// What a render reads from the frame and logo library. The caller owns all of it.
struct LibraryView {
  const FrameCatalogue* catalogue = nullptr;
  std::string skinFolder;  // ends in the separator
  std::string logoFolder;  // ends in the separator
  const std::vector<LogoEntry>* logos = nullptr;
};

struct PhotoSize {
  int width = 0;
  int height = 0;
  friend bool operator==(const PhotoSize&, const PhotoSize&) = default;
};

// What the frame draws around (or over) the photo.
enum class FrameDrawing {
  kBarePhoto,         // frame -1: the photo itself, without logo or text
  kPhotoOnly,         // frame 0: the photo with its logo and text
  kBordered,          // pieces of the frame picture around the photo
  kTiledOverlay,      // the pieces blended over the photo through the picture's alpha
  kStretchedOverlay,  // the whole picture stretched to the canvas and blended over it
  kCanvas,            // drawn from the definition: background, shadow, corners, caption band
  kNothing,           // a kind or direction that composes nothing: white, the photo's place too
  kUnusable,          // a reference past the catalogue, or a canvas too large to hold
};

// The layers of a composition in the order they are drawn; a layer drawn over the photo is laid
// over each of the photo's rows once it is there.
enum class PlanLayer {
  kWhiteGround,     // white wherever nothing else is drawn
  kFramePieces,     // a bordered frame's pieces around the photo
  kBackdrop,        // a canvas frame's background and shadow around the photo
  kPhoto,           // the photo at its place
  kOverlay,         // an overlay frame blended over the canvas
  kRoundedCorners,  // the photo's corners rounded over a canvas frame's background
  kCaptionBand,     // a canvas frame's caption band
  kLogo,
  kText,  // the text watermark
};

// Where the finished rows go: kept on the canvas (the preview, a run that encodes later), handed
// to the encoder as each becomes final, or handed as areas in any order to an encoder that takes
// them so (a JPEG's blocks), for a turned photo whose rows complete the canvas a column at a time
// or from the bottom.
enum class PlanSink { kCanvas, kEncoderRows, kEncoderAreas };

struct PlanLogo {
  LogoRef logo = kLogoNone;
  LogoPosition position = kLogoBottomRight;
  bool onPhoto = true;
  int scale = 0;  // percent of the photo's width; 0: the logo's own size
};

// How the photo reaches its place: the whole decoded (and turned, and shrunk) picture copied in,
// decoded rows written straight into the place (turned there as they come), or decoded rows run
// through the streaming resampler into the place (or into the work image when the plan has no
// place for them on the canvas).
enum class PhotoFeed { kWholePicture, kPlacedRows, kStreamedShrink };

struct FeedChoice {
  PhotoFeed feed = PhotoFeed::kWholePicture;
  bool lanczos = false;  // the streamed shrink's filter
};

// What the plan is made from.
struct PlanInput {
  FrameRef frame = kFrameUnassigned;
  PhotoSize upright;  // the photo as its decode and turn give it, before any resizing
  int turn = 1;       // camera orientation then quarter turns, as one orientation code
  // The run's resize rules; nullptr: the photo keeps its size (the preview, a photo already shrunk).
  const ResizeRules* rules = nullptr;
  PlanLogo logo;
  bool text = false;  // a text watermark is wanted
  // kEncoderRows: the output is encoded as its rows become final, where the feed allows it.
  PlanSink sink = PlanSink::kCanvas;
  // The output's encoder also takes final areas in any order (see kEncoderAreas).
  bool encoderTakesAreas = false;
  // The photo's file is one a row decoder (JPEG, PNG, TIFF, WebP) reads in the colours the
  // composition is drawn in.
  bool rowSource = false;
  ResizeFilter reFilter = ResizeFilter::kPlainStretch;  // the run's filter choice, for the streamed shrink
};

// Everything decided about one photo's composition before a pixel is drawn. Made once per photo
// by MakeCompositionPlan; the executor only reads it.
struct CompositionPlan {
  FrameRef frame = kFrameUnassigned;
  const FrameSkin* skin = nullptr;  // the definition, looked up once; nullptr for -1 and 0
  FrameDrawing drawing = FrameDrawing::kUnusable;
  PhotoSize upright;
  int turn = 1;
  PhotoSize photo;   // the size the photo is resampled to before the frame is added
  PhotoSize canvas;  // the finished picture's
  // Where the photo lies on the canvas at the size it is drawn there (a pixel shape may hold it
  // smaller than `photo`); for the logo's and text's reference area too.
  Rect place;
  // The place lies wholly on the canvas at the photo's own size: rows may be decoded into it.
  bool placeOnCanvas = false;
  std::optional<CanvasLayout> layout;  // a canvas frame's
  // A canvas frame's background is made from the photo's pixels, so it waits for the whole photo.
  bool backdropFromPhoto = false;
  std::vector<PlanLayer> layers;
  PlanLogo logo;
  bool text = false;
  FeedChoice feed;
  // kEncoderRows only where rows are fed and finished in order, kEncoderAreas where they are fed
  // turned: a canvas made whole first is encoded later, beside the next photo's decode.
  PlanSink sink = PlanSink::kCanvas;

  bool Has(PlanLayer layer) const;
  // The frame draws from a frame picture, loaded from the skin folder.
  bool NeedsFramePicture() const;
  // Each canvas row is final once the photo's rows in it are there, in order: a photo decoded
  // upright whose frame does not wait for the whole photo.
  bool FinishesRowsInOrder() const;
  // Each canvas area is final once the photo's rows in it are there, whatever their order: a
  // turned photo under a frame that lays nothing over it but the logo and text (which wait for
  // the whole photo).
  bool FinishesAreasAhead() const;
  // The feed writes the photo's rows into its place on the canvas (else the photo comes whole).
  bool FeedsRowsIntoCanvas() const { return feed.feed != PhotoFeed::kWholePicture && placeOnCanvas; }
};

// The frame-kind decisions live here and nowhere else; the feed is chosen here too, from the
// plan and from what the source can do.
CompositionPlan MakeCompositionPlan(const LibraryView& library, const PlanInput& input);

}  // namespace ornalume
