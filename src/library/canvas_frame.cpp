// SPDX-License-Identifier: MIT
#include "library/canvas_frame.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "platform/ascii_text.h"
#include "platform/gbk_text.h"
#include "platform/ini_profile.h"
#include "platform/paths.h"

namespace ornalume {

namespace {

// The largest side of a canvas in pixels, and of a ratio's terms.
constexpr double kLargestSide = 16384;

// Only space and tab separate words; any other whitespace counts as part of a word.
bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

// Splits on runs of blanks, so leading, trailing and repeated blanks give no empty words. For
// example, " 1  2 " gives "1" and "2".
std::vector<std::string_view> Words(std::string_view text) {
  std::vector<std::string_view> words;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && IsBlank(text[i]))
      ++i;
    const size_t begin = i;
    while (i < text.size() && !IsBlank(text[i]))
      ++i;
    if (i > begin)
      words.push_back(text.substr(begin, i - begin));
  }
  return words;
}

// Returns 0..15 for a hex digit in either case, or -1 for any other character.
int HexDigit(char c) {
  if (c >= '0' && c <= '9')
    return c - '0';
  const char lower = AsciiLower(c);
  if (lower >= 'a' && lower <= 'f')
    return lower - 'a' + 10;
  return -1;
}

// The section's values, read as definitions write them. Every reader falls back to its default
// for a missing or malformed value and holds numbers to their range.
class Section {
 public:
  // Keeps a reference to the profile and a view of the name, so both must outlive the section.
  Section(const IniProfile& ini, std::string_view name) : ini_(ini), name_(name) {}

  std::optional<std::string> Raw(std::string_view key) const { return ini_.Find(name_, key); }

  // A missing value, or one ParseDecimal rejects, gives the fallback unclamped. A parsed value is
  // clamped to low..high, so 150 with a range of 0..100 reads as 100.
  double Number(std::string_view key, double fallback, double low, double high) const {
    double value = 0;
    const auto raw = Raw(key);
    if (!raw || !ParseDecimal(*raw, value))
      return fallback;
    return std::clamp(value, low, high);
  }
  bool Flag(std::string_view key, bool fallback) const { return ini_.ReadBool(name_, key, fallback); }
  // Anything but six hex digits, optionally after '#', gives the fallback.
  RgbColour Colour(std::string_view key, RgbColour fallback) const {
    RgbColour colour;
    const auto raw = Raw(key);
    if (!raw || !ParseColour(*raw, colour))
      return fallback;
    return colour;
  }
  // Texts are GBK bytes, like every text of a definition.
  std::string Text(std::string_view key) const {
    // A missing key gives an empty text.
    const auto raw = Raw(key);
    return raw ? GbkToUtf8(*raw) : std::string();
  }
  // One of a few words, ignoring ASCII case; the fallback for any other.
  template <typename T>
  T Choice(std::string_view key, T fallback,
           std::initializer_list<std::pair<std::string_view, T>> words) const {
    // Words are matched in list order and the first match wins. A missing key and an unknown word
    // both give the fallback.
    const auto raw = Raw(key);
    if (!raw)
      return fallback;
    for (const auto& [word, value] : words) {
      if (EqualsIgnoreAsciiCase(*raw, word))
        return value;
    }
    return fallback;
  }

 private:
  const IniProfile& ini_;
  std::string_view name_;
};

// "L T R B" or one value for all four; each 0..100.
std::array<double, 4> ReadMargins(const Section& canvas) {
  // Any problem leaves all four margins at 0 rather than a partial read: a missing key, a wrong
  // word count or a word that does not parse.
  std::array<double, 4> margins{};
  const auto raw = canvas.Raw("margins");
  if (!raw)
    return margins;
  const std::vector<std::string_view> words = Words(*raw);
  // Two or three words are rejected.
  if (words.size() != 1 && words.size() != 4)
    return margins;
  std::array<double, 4> read{};
  for (size_t i = 0; i < words.size(); ++i) {
    if (!ParseDecimal(words[i], read[i]))
      return margins;
    read[i] = std::clamp(read[i], 0.0, 100.0);
  }
  // A single value is copied to all four sides.
  if (words.size() == 1)
    read.fill(read[0]);
  return read;
}

// "W:H" (an aspect ratio, each term above 0) or "WxH" (whole pixels); anything else is free.
CanvasShape ReadShape(const Section& canvas) {
  const auto raw = canvas.Raw("shape");
  if (!raw)
    return {};
  // A colon makes the shape a ratio, and otherwise an x or X marks pixels. So "3:2" is a ratio,
  // "1200x800" is pixels, and "3x2:1", which holds both, is free.
  const std::string text = TrimBlanks(*raw);
  const size_t colon = text.find(':');
  const size_t cross = text.find_first_of("xX");
  const bool ratio = colon != std::string::npos;
  const size_t at = ratio ? colon : cross;
  if (at == std::string::npos || (ratio && cross != std::string::npos))
    return {};
  double w = 0;
  double h = 0;
  const std::string_view all(text);
  if (!ParseDecimal(all.substr(0, at), w) || !ParseDecimal(all.substr(at + 1), h))
    return {};
  // ParseDecimal would accept a trailing '%' on either term, so a percent sign anywhere in the
  // shape is rejected here.
  if (all.find('%') != std::string_view::npos)
    return {};
  if (ratio) {
    // A ratio of 0 or one so lopsided that no canvas could hold it is no shape.
    if (w <= 0 || h <= 0 || w / h > kLargestSide || h / w > kLargestSide)
      return {};
    return {CanvasShape::Kind::kRatio, w, h};
  }
  // A pixel shape needs whole numbers from 1 to kLargestSide on each side; "1200.5x800" or "0x10"
  // is free.
  if (w != std::floor(w) || h != std::floor(h) || w < 1 || h < 1 || w > kLargestSide || h > kLargestSide ||
      w * h > static_cast<double>(int64_t{1} << 28))
    return {};
  return {CanvasShape::Kind::kPixels, w, h};
}

// The two words are checked first, so "average" and "blur" are never tried as colours. Any other
// value is read as a colour, keeping the default when malformed. The blur radius and dim are read
// whichever background is chosen.
void ReadBackground(const Section& canvas, CanvasDesign& design) {
  const auto raw = canvas.Raw("background");
  if (raw) {
    if (EqualsIgnoreAsciiCase(*raw, "average")) {
      design.background = CanvasBackground::kAverage;
    } else if (EqualsIgnoreAsciiCase(*raw, "blur")) {
      design.background = CanvasBackground::kBlur;
    } else {
      design.colour = canvas.Colour("background", design.colour);
    }
  }
  design.blurRadius = canvas.Number("blur_radius", design.blurRadius, 0, 50);
  design.blurDim = canvas.Number("blur_dim", design.blurDim, 0, 100);
}

// The shadow size defaults to 0, not to the design's own value. The offset needs exactly two
// numbers, otherwise both offsets keep their defaults.
void ReadShadow(const Section& canvas, CanvasDesign& design) {
  design.shadowSize = canvas.Number("shadow", 0, 0, 25);
  if (const auto raw = canvas.Raw("shadow_offset")) {
    const std::vector<std::string_view> words = Words(*raw);
    double x = 0;
    double y = 0;
    if (words.size() == 2 && ParseDecimal(words[0], x) && ParseDecimal(words[1], y)) {
      design.shadowOffsetX = std::clamp(x, -25.0, 25.0);
      design.shadowOffsetY = std::clamp(y, -25.0, 25.0);
    }
  }
  design.shadowColour = canvas.Colour("shadow_colour", design.shadowColour);
  design.shadowOpacity = canvas.Number("shadow_opacity", design.shadowOpacity, 0, 100);
}

// The font falls back to sans-serif when its key is missing or empty.
CaptionGroup ReadGroup(const IniProfile& ini, std::string_view name) {
  const Section section(ini, name);
  CaptionGroup group;
  group.font = section.Text("font");
  if (group.font.empty())
    group.font = "sans-serif";
  // The first line leads (larger, bold, dark); the second follows it quietly.
  static constexpr double kSizes[2] = {2.4, 1.8};
  static constexpr bool kBold[2] = {true, false};
  static constexpr RgbColour kColours[2] = {{34, 34, 34}, {120, 120, 120}};
  // Keys are numbered from 1, so the first line reads line1, size1, bold1 and colour1, each
  // falling back to that line's default.
  for (size_t i = 0; i < 2; ++i) {
    const std::string n = std::to_string(i + 1);
    CaptionLine& line = group.lines[i];
    line.text = section.Text("line" + n);
    line.size = section.Number("size" + n, kSizes[i], 0, 50);
    line.bold = section.Flag("bold" + n, kBold[i]);
    line.colour = section.Colour("colour" + n, kColours[i]);
  }
  return group;
}

}  // namespace

// Accepts optional blanks, one trailing '%', one sign, digits and at most one '.'. For example,
// "12.5%" gives 12.5 and "-.5" gives -0.5. A lone "." or "+", a second '.', an exponent or any
// other character is rejected, and value is then left untouched.
bool ParseDecimal(std::string_view text, double& value) {
  const std::string trimmed = TrimBlanks(text);
  std::string_view s(trimmed);
  if (!s.empty() && s.back() == '%')
    s.remove_suffix(1);
  bool negative = false;
  if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  double result = 0;
  double scale = 1;
  bool digits = false;
  bool fraction = false;
  for (const char c : s) {
    if (c == '.' && !fraction) {
      fraction = true;
      continue;
    }
    if (c < '0' || c > '9')
      return false;
    digits = true;
    // Definitions hold small numbers; a long run of digits only has to stay finite.
    if (result < 1e15) {
      if (fraction) {
        scale /= 10;
        result += (c - '0') * scale;
      } else {
        result = result * 10 + (c - '0');
      }
    } else if (!fraction) {
      return false;
    }
  }
  if (!digits)
    return false;
  value = negative ? -result : result;
  return true;
}

// Reads six hex digits as red, green and blue pairs, so "#FF8000" gives 255, 128, 0. Three-digit
// short forms are rejected, and colour is untouched on failure.
bool ParseColour(std::string_view text, RgbColour& colour) {
  const std::string trimmed = TrimBlanks(text);
  std::string_view s(trimmed);
  if (!s.empty() && s.front() == '#')
    s.remove_prefix(1);
  if (s.size() != 6)
    return false;
  uint8_t bytes[3];
  for (size_t i = 0; i < 3; ++i) {
    const int high = HexDigit(s[2 * i]);
    const int low = HexDigit(s[2 * i + 1]);
    if (high < 0 || low < 0)
      return false;
    bytes[i] = static_cast<uint8_t>(high * 16 + low);
  }
  colour = {bytes[0], bytes[1], bytes[2]};
  return true;
}

// The canvas look comes from the Canvas section, the band and badge from Caption, and the two
// caption groups from Left and Right.
CanvasDesign ReadCanvasDesign(const IniProfile& ini) {
  CanvasDesign design;
  const Section canvas(ini, "Canvas");
  design.margins = ReadMargins(canvas);
  design.shape = ReadShape(canvas);
  ReadBackground(canvas, design);
  design.cornerRadius = canvas.Number("corner_radius", 0, 0, 50);
  ReadShadow(canvas, design);

  const Section caption(ini, "Caption");
  design.captionPlace = caption.Choice(
      "place", CaptionPlace::kBelow,
      {{"below", CaptionPlace::kBelow}, {"above", CaptionPlace::kAbove}, {"none", CaptionPlace::kNone}});
  // The band height and inset default to 0, which leaves the badge defaults at 0 too.
  design.captionHeight = caption.Number("height", 0, 0, 100);
  design.captionInset = caption.Number("inset", 0, 0, 50);
  design.groups[0] = ReadGroup(ini, "Left");
  design.groups[1] = ReadGroup(ini, "Right");
  // "centre" and "center" both give the centre place; any other word gives none.
  design.badge = caption.Choice("badge", BadgePlace::kNone,
                                {{"none", BadgePlace::kNone},
                                 {"left", BadgePlace::kLeft},
                                 {"centre", BadgePlace::kCentre},
                                 {"center", BadgePlace::kCentre},
                                 {"right", BadgePlace::kRight}});
  // The badge and its gap default to shares of the band, so a band alone looks balanced.
  design.badgeHeight = caption.Number("badge_height", design.captionHeight * 0.4, 0, 100);
  // Both defaults depend on captionHeight, so it must be read first. With a height of 10, the
  // badge defaults to 4 and the gap to 2.5.
  design.badgeGap = caption.Number("badge_gap", design.captionHeight * 0.25, 0, 100);
  // The divider is off unless asked for, and its colour keeps the design's default when missing or
  // malformed.
  design.divider = caption.Flag("divider", false);
  design.dividerColour = caption.Colour("divider_colour", design.dividerColour);
  return design;
}

}  // namespace ornalume
