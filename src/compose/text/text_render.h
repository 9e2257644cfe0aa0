// SPDX-License-Identifier: MIT
// Text as a picture with an opacity plane, ready to be blended onto a canvas like a logo:
// FreeType draws the glyphs anti-aliased, HarfBuzz shapes them, fontconfig finds a font for
// every character (Latin from a Latin font, Chinese from a CJK one, in one line).
//
// This header is a stable entry point for everything that draws text on a photo; it uses no Qt.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "compose/raster.h"

namespace ornalume {

enum class TextAlign { kLeft, kCentre, kRight };

struct TextStyle {
  // A fontconfig family or pattern ("sans-serif", "DejaVu Serif", "Noto Sans CJK SC:light");
  // characters it lacks come from the fonts fontconfig ranks next.
  std::string family = "sans-serif";
  double pixelSize = 32;  // the em size in pixels
  bool bold = false;      // a bold face where the family has one, emboldened outlines otherwise
  Bgr colour{255, 255, 255};
  int opacity = 255;                   // 0..255
  bool shadow = false;                 // a soft dark shadow below and to the right
  TextAlign align = TextAlign::kLeft;  // of the lines of a text with line breaks
};

// Em size in pixels for a size given in percent of the photo's short side; at least 1.
double TextPixelSize(double percentOfShortSide, int photoWidth, int photoHeight);

// A text drawn: colours and opacity of the same size, and where the text stands in them.
// To set the text with its pen starting at (x, y) on the baseline, put the picture's top-left
// corner at (x - originX, y - baseline).
struct TextPicture {
  RasterImage colour;
  AlphaMask alpha;
  int originX = 0;     // the first line's pen start, in the picture
  int baseline = 0;    // the first line's baseline, in the picture
  int advance = 0;     // the widest line's advance in pixels
  int ascent = 0;      // above the baseline (pixels, the font's, not the ink's)
  int descent = 0;     // below the baseline (pixels, positive)
  int lineHeight = 0;  // from one baseline to the next
  int lines = 0;       // 0 when nothing is drawn (an empty text, or white space only)
  bool Empty() const { return lines == 0; }
};

// Lays out and draws text. Each owner (a preview, each pipeline of a run) keeps its own: it holds
// a FreeType library and the fonts it opened, and is used from one thread at a time.
class TextRenderer {
 public:
  TextRenderer();
  ~TextRenderer();
  TextRenderer(const TextRenderer&) = delete;
  TextRenderer& operator=(const TextRenderer&) = delete;

  // The text (UTF-8, "\n" breaks lines) in the style. An empty text, one without any font to
  // draw it or one whose picture would exceed kMaxPixels gives an empty picture. At most
  // kLongestText bytes are laid out.
  TextPicture Render(std::string_view text, const TextStyle& style);
  static constexpr size_t kLongestText = 4096;

  // The font files the text would use, in order of first use (for tests and diagnostics).
  std::vector<std::string> FontFilesFor(std::string_view text, const TextStyle& style);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Blends the picture onto the canvas with its top-left corner at (x, y), clipped on every side.
// Only rows [rowBegin, rowEnd) of the canvas are touched, so a caller may place the text in
// stripes as the rows beneath it become final.
void DrawTextPicture(RasterImage& canvas, const TextPicture& picture, int x, int y, int rowBegin = 0,
                     int rowEnd = INT32_MAX);
// The same, touching nothing outside clip.
void DrawTextPicture(RasterImage& canvas, const TextPicture& picture, int x, int y, Rect clip);

}  // namespace ornalume
