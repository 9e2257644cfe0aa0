// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "compose/canvas_layout.h"
#include "compose/colour_profile.h"
#include "compose/metadata/photo_metadata.h"
#include "compose/raster.h"
#include "compose/text/caption_template.h"
#include "compose/text/text_render.h"
#include "library/canvas_frame.h"

namespace ornalume {

// What a canvas frame's caption band needs from outside its definition: the photo's own data,
// read once per photo, and a text renderer that lives as long as its owner (a preview, a
// pipeline). Used from one thread at a time.
class CaptionSource {
 public:
  CaptionSource();
  ~CaptionSource();
  CaptionSource(CaptionSource&&) noexcept;
  CaptionSource& operator=(CaptionSource&&) noexcept;

  // The metadata of the photo file at path, read on the first ask for this file as it is now;
  // an empty path gives empty metadata.
  const PhotoMetadata& MetadataOf(const std::string& path);
  // The note of the metadata read last (that it could not be read), when it was read for path.
  std::string NoteFor(const std::string& path) const;
  TextRenderer& Text();

 private:
  std::string key_;
  std::string path_;
  PhotoMetadata metadata_;
  std::unique_ptr<TextRenderer> text_;  // made on the first caption
};

// A caption band drawn on a thread of its own while the photo decodes into its place (the band
// never overlaps the photo, and fonts and the photo's data take a while to find the first time).
// Rows of the band are not final until WaitFor has seen them; nothing else may touch the canvas
// before Settle. Settles when destroyed.
class BandTask {
 public:
  BandTask() = default;
  ~BandTask() { Settle(); }
  BandTask(BandTask&&) noexcept = default;
  BandTask& operator=(BandTask&&) noexcept;
  BandTask(const BandTask&) = delete;
  BandTask& operator=(const BandTask&) = delete;

  // Runs draw, which writes canvas rows [rowsBegin, rowsEnd) only; where no thread can be had,
  // right here.
  void Start(std::function<void()> draw, int rowsBegin, int rowsEnd);
  // Waits for the band when rows [begin, end) meet it.
  void WaitFor(int begin, int end);
  // Waits for the band, if one is being drawn.
  void Settle();
  // Whether the last band failed (ran out of memory) and the picture lacks it; cleared by Start.
  bool Failed() const { return failed_; }

 private:
  std::future<void> done_;
  int begin_ = 0;
  int end_ = 0;
  bool failed_ = false;
};

// The maker's badge for a camera make: "<make>.png" in the makers folder, letter case ignored,
// else "<first word of the make>.png" ("NIKON CORPORATION" finds nikon.png). The make comes from
// the photo, so a make that could name anything but a plain file in that folder (a separator, a
// leading dot, a control character) finds nothing.
std::optional<std::string> FindMakerBadge(const std::string& makersFolder, std::string_view make);

// Draws the band's text groups and badge into the band of the layout: the left group's lines
// start at the band's left edge (after a badge placed left), the right group's lines end at its
// right edge, each group centred on the band's middle line, a line whose template comes out empty
// left out. Every size is a percentage of the photo's short side. The band lies beside the photo,
// never on it, so it may be drawn before the photo is there. The design's colours are drawn as they
// are; a badge is taken through badgeColour (when given) as it loads, like a logo.
void DrawCaptionBand(RasterImage& canvas, const CanvasDesign& design, const CanvasLayout& layout,
                     const PhotoMetadata& metadata, const FieldOverrides& overrides, TextRenderer& text,
                     const std::string& makersFolder, const ColourTransform* badgeColour, int threads);

}  // namespace ornalume
