// SPDX-License-Identifier: MIT
// The text watermark: a caption template drawn on every photo beside the logo, at one of the
// logo's eight places (by the logo's own placement rule) or tiled diagonally across the photo.
#pragma once

#include <string>
#include <vector>

#include "compose/metadata/photo_metadata.h"
#include "compose/placement.h"
#include "compose/raster.h"
#include "compose/text/caption_template.h"
#include "compose/text/text_render.h"

namespace ornalume {

// The position code beyond the logo's eight (0 top left … 7 bottom right): tiled diagonally.
inline constexpr int kTextTiled = 8;

inline constexpr double kMinTextSize = 0.5;  // percent of the photo's short side
inline constexpr double kMaxTextSize = 50;

struct TextMark {
  std::string Template;  // a caption template (see caption_template.h); empty: no text
  int Position = kBottomRight;
  double SizePercent = 3;  // em size in percent of the photo's short side
  Bgr Colour = kWhite;
  int Opacity = 80;  // percent
  bool Bold = false;
  bool Shadow = true;
  std::string Font = "sans-serif";  // a fontconfig family or pattern
  bool Active() const { return !Template.empty(); }
  friend bool operator==(const TextMark&, const TextMark&) = default;
};

// The style a mark draws its text in on a photo of the given size.
TextStyle TextMarkStyle(const TextMark& mark, int photoWidth, int photoHeight);

// The mark's template filled for one photo: the photo's metadata, the overrides, and the photo's
// pixel size as loaded and turned (before any resizing) for {Width} and {Height}.
std::string TextMarkContent(const TextMark& mark, PhotoMetadata metadata, const FieldOverrides& overrides,
                            int photoWidth, int photoHeight);

// A photo's text mark laid out for its canvas, once per photo: the picture and each place it
// is drawn at, never beyond clip.
struct PreparedTextMark {
  TextPicture picture;
  std::vector<Point> places;  // top-left corners on the canvas
  Rect clip;
  bool Empty() const { return places.empty(); }
  // The first canvas row it touches (the canvas height when none).
  int Top(int canvasHeight) const;
  // What it draws over on the canvas, at most (empty when it draws nothing).
  Rect Bounds() const;
};

// Lays out `text` for a photo of `photo` size whose reference area on the canvas is `area` (as the
// logo's, see LogoReferenceArea). A placed mark follows the logo's rule: 10 pixels in from the
// area's edges, and only when the photo leaves it that margin. A tiled mark covers the area with
// copies turned 30 degrees, rising to the right.
PreparedTextMark PrepareTextMark(TextRenderer& renderer, const TextMark& mark, const std::string& text,
                                 int photoWidth, int photoHeight, const PlacementArea& area);

// Draws the mark's rows [rowBegin, rowEnd) of the canvas; every row is to be drawn once, in
// any number of calls, for the result of one call over all rows.
void PlaceTextMark(RasterImage& canvas, const PreparedTextMark& prepared, int rowBegin, int rowEnd);

}  // namespace ornalume
