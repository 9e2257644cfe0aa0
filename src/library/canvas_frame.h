// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace ornalume {

class IniProfile;

// A colour as a definition writes it ("#RRGGBB").
struct RgbColour {
  uint8_t r = 0;
  uint8_t g = 0;
  uint8_t b = 0;
  friend bool operator==(const RgbColour&, const RgbColour&) = default;
};

// The shape a canvas is held to: none (the margins decide), an aspect ratio that the margins
// grow to fill, or an exact size in pixels.
struct CanvasShape {
  enum class Kind { kFree, kRatio, kPixels };
  Kind kind = Kind::kFree;
  double width = 0;  // ratio terms (kRatio) or whole pixels (kPixels)
  double height = 0;
  friend bool operator==(const CanvasShape&, const CanvasShape&) = default;
};

enum class CanvasBackground { kColour, kAverage, kBlur };
enum class CaptionPlace { kNone, kBelow, kAbove };
enum class BadgePlace { kNone, kLeft, kCentre, kRight };

// One line of a caption group. Sizes are percent of the photo's short side; a line with an
// empty template or size 0 is left out.
struct CaptionLine {
  std::string text;  // a template with fields in braces, UTF-8
  double size = 0;
  bool bold = false;
  RgbColour colour;
  friend bool operator==(const CaptionLine&, const CaptionLine&) = default;
};

struct CaptionGroup {
  std::string font;  // a fontconfig family name, UTF-8
  std::array<CaptionLine, 2> lines;
  friend bool operator==(const CaptionGroup&, const CaptionGroup&) = default;
};

// What a canvas frame (kind 3) draws around the photo. Every length is a percentage of the
// photo's short side as placed, so a batch of mixed sizes looks alike.
struct CanvasDesign {
  // Left, top, right, bottom.
  std::array<double, 4> margins{};
  CanvasShape shape;
  CanvasBackground background = CanvasBackground::kColour;
  RgbColour colour{255, 255, 255};
  double blurRadius = 4;  // percent of the canvas's short side
  double blurDim = 0;     // percent of black mixed into the blurred photo
  double cornerRadius = 0;
  double shadowSize = 0;  // the shadow's softness; 0 draws none
  double shadowOffsetX = 0;
  double shadowOffsetY = 0;
  RgbColour shadowColour;
  double shadowOpacity = 35;  // percent
  CaptionPlace captionPlace = CaptionPlace::kBelow;
  double captionHeight = 0;            // 0: no band
  double captionInset = 0;             // from the band's ends to its text, for a band as wide as the canvas
  std::array<CaptionGroup, 2> groups;  // left, right
  BadgePlace badge = BadgePlace::kNone;
  double badgeHeight = 0;
  double badgeGap = 0;   // between the badge and the text beside it
  bool divider = false;  // a thin line between the badge and the right group
  RgbColour dividerColour{204, 204, 204};
  friend bool operator==(const CanvasDesign&, const CanvasDesign&) = default;

  bool HasBand() const { return captionPlace != CaptionPlace::kNone && captionHeight > 0; }
};

// The sections a canvas definition adds to the INI dialect of frame definitions: "Canvas",
// "Caption", "Left" and "Right". A malformed value gives the key's default; a number outside
// its range is held to the range's nearer end. Never fails.
CanvasDesign ReadCanvasDesign(const IniProfile& ini);

// A decimal number as definitions write them: optional sign, digits, an optional fraction, an
// optional "%" sign; blanks around it are allowed. Nothing else (no exponent, no hex, no
// thousands separators). False when the text is not such a number.
bool ParseDecimal(std::string_view text, double& value);

// "#RRGGBB" or "RRGGBB", hex digits in either case. False for anything else.
bool ParseColour(std::string_view text, RgbColour& colour);

}  // namespace ornalume
