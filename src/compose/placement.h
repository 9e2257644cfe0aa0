// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "library/frame_skin.h"

namespace ornalume {

// The eight position codes of the logo drop-downs.
enum LogoPositionCode : int32_t {
  kTopLeft = 0,
  kTopCenter = 1,
  kTopRight = 2,
  kMiddleLeft = 3,
  kMiddleRight = 4,
  kBottomLeft = 5,
  kBottomCenter = 6,
  kBottomRight = 7,
};

inline constexpr int kLogoMargin = 10;

struct Point {
  int x = 0;
  int y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

// The area a logo is placed in: origin and size on the canvas.
struct PlacementArea {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  friend bool operator==(const PlacementArea&, const PlacementArea&) = default;
};

// The photo's place on the canvas when the logo goes on the photo and a frame is applied
// (frame > 0); the whole canvas otherwise.
PlacementArea LogoReferenceArea(FrameRef frame, bool onPhoto, IntPair picDrawPt, int photoWidth,
                                int photoHeight, int canvasWidth, int canvasHeight);

// The logo's top-left corner for position codes 0..7, 10 pixels in from the area's edges and
// centred with halves truncated toward zero; no value for any other code.
std::optional<Point> LogoTopLeft(int position, const PlacementArea& area, int logoWidth, int logoHeight);

// A logo is drawn only when the photo leaves it a 10-pixel margin: photo width >= w + 10 and
// height >= h + 10, also when it is placed on the larger canvas.
bool LogoFitsPhoto(int photoWidth, int photoHeight, int logoWidth, int logoHeight);

// The preview zoom in percent that shows the whole canvas inside the view's client area with a
// 20-pixel margin, never above 100. Not rounded.
double FitPreviewZoom(int canvasWidth, int canvasHeight, int clientWidth, int clientHeight);

// The status bar's colour depth text: "" for 0 bits, 2^bits up to 256, else 2^bits in units of
// 2^20 rounded half to even with "M" ("16M" for 24 bits); "" for depths beyond 2048 bits.
std::string ColourDepthText(int bits);

// Denominator (1, 2, 4 or 8) of the reduced JPEG decode for the preview; width and height are
// the photo's as shown, i.e. already swapped for a quarter turn.
int PreviewDecodeScale(int64_t width, int64_t height);

}  // namespace ornalume
