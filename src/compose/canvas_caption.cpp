// SPDX-License-Identifier: MIT
#include "compose/canvas_caption.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <system_error>
#include <vector>

#include "compose/blend.h"
#include "compose/codec/png_codec.h"
#include "compose/logo_scale.h"
#include "compose/photo_loader.h"
#include "compose/text/caption_template.h"
#include "platform/file_lookup.h"
#include "platform/paths.h"

namespace ornalume {

CaptionSource::CaptionSource() = default;
CaptionSource::~CaptionSource() = default;
CaptionSource::CaptionSource(CaptionSource&&) noexcept = default;
CaptionSource& CaptionSource::operator=(CaptionSource&&) noexcept = default;

// The key joins the path and the file's age, so the same file changed on disk is read again; for
// example "a.jpg" aged 1234 keys as "a.jpg\n1234". An empty path makes an empty key, which always
// resets to empty metadata instead of matching the last key.
const PhotoMetadata& CaptionSource::MetadataOf(const std::string& path) {
  const std::string key = path.empty() ? std::string() : path + '\n' + std::to_string(FileAgeOf(path));
  if (key != key_ || key.empty()) {
    key_ = key;
    path_ = path;
    metadata_ = path.empty() ? PhotoMetadata{} : ReadPhotoMetadata(path);
  }
  return metadata_;
}

// Only the path read last carries a note; an empty path never gets one, even though path_ may also
// be empty.
std::string CaptionSource::NoteFor(const std::string& path) const {
  return !path.empty() && path == path_ ? metadata_.note : std::string();
}

// Made on the first call and kept, so each later caption reuses the same renderer.
TextRenderer& CaptionSource::Text() {
  if (!text_)
    text_ = std::make_unique<TextRenderer>();
  return *text_;
}

// Our own band is waited for before its future is replaced, so no drawing is left running
// unwatched. The other task's future is moved out and left invalid, so its own Settle does
// nothing.
BandTask& BandTask::operator=(BandTask&& other) noexcept {
  Settle();
  done_ = std::move(other.done_);
  begin_ = other.begin_;
  end_ = other.end_;
  failed_ = other.failed_;
  return *this;
}

// Settling first keeps at most one band in flight. When std::async cannot make a thread or
// allocate, draw runs here instead. Only running out of memory is then caught and marked as
// failed; any other exception from draw reaches the caller.
void BandTask::Start(std::function<void()> draw, int rowsBegin, int rowsEnd) {
  Settle();
  failed_ = false;
  begin_ = rowsBegin;
  end_ = rowsEnd;
  try {
    done_ = std::async(std::launch::async, std::move(draw));
    return;
  } catch (const std::system_error&) {
  } catch (const std::bad_alloc&) {
  }
  try {
    draw();
  } catch (const std::bad_alloc&) {
    failed_ = true;
  }
}

// Half-open ranges meet when each starts before the other ends. With the band on rows [800, 900),
// asking for [850, 1000) waits, while [0, 800) does not, since 800 > 800 fails.
void BandTask::WaitFor(int begin, int end) {
  if (done_.valid() && begin < end_ && end > begin_)
    Settle();
}

// get() both waits and rethrows whatever draw threw, and every such exception counts as a failure.
// Afterwards the future is invalid, so later calls return at once.
void BandTask::Settle() {
  if (!done_.valid())
    return;
  try {
    done_.get();
  } catch (...) {
    failed_ = true;
  }
}

namespace {

// Turns down the empty name, a leading dot (which also covers "." and ".."), slashes, backslashes,
// colons and control characters below 32.
bool PlainFileStem(std::string_view name) {
  if (name.empty() || name.front() == '.')
    return false;
  return std::none_of(name.begin(), name.end(), [](char c) {
    return c == '/' || c == '\\' || c == ':' || static_cast<unsigned char>(c) < 32;
  });
}

struct DrawnLine {
  TextPicture picture;
  // Space between the previous line's descent and this line's ascent; it stays 0 for a group's
  // first drawn line.
  int gapAbove = 0;
};

// One group's lines drawn, and the room they take.
struct DrawnGroup {
  std::vector<DrawnLine> lines;
  int width = 0;
  int height = 0;
  bool Empty() const { return lines.empty(); }
};

// A line is left out when its template or size is empty, when it fills in to blanks, or when it
// renders to nothing, so gaps only come between lines actually drawn. The group's width is its
// widest advance; its height adds each line's gap, ascent and descent.
DrawnGroup DrawGroup(const CaptionGroup& group, const PhotoMetadata& metadata,
                     const FieldOverrides& overrides, TextRenderer& text, int shortSide) {
  DrawnGroup drawn;
  for (const CaptionLine& line : group.lines) {
    if (line.text.empty() || line.size <= 0)
      continue;
    const std::string filled = TrimBlanks(FormatCaption(line.text, metadata, overrides));
    if (filled.empty())
      continue;
    TextStyle style;
    style.family = group.font;
    style.pixelSize = TextPixelSize(line.size, shortSide, shortSide);
    style.bold = line.bold;
    style.colour = {line.colour.b, line.colour.g, line.colour.r};
    DrawnLine out{text.Render(filled, style), 0};
    if (out.picture.Empty())
      continue;
    // A little air between two lines, in proportion to the lower one.
    if (!drawn.lines.empty())
      out.gapAbove = static_cast<int>(std::lround(style.pixelSize * 0.22));
    drawn.width = std::max(drawn.width, out.picture.advance);
    drawn.height += out.gapAbove + out.picture.ascent + out.picture.descent;
    drawn.lines.push_back(std::move(out));
  }
  return drawn;
}

// The group's lines, each starting at x (left) or ending at x (right), the block centred on the
// band's middle line.
void PlaceGroup(RasterImage& canvas, const DrawnGroup& group, const Rect& band, int x, bool alignRight) {
  // Integer halving centres the block: a band height of 100 and a group height of 61 give top =
  // band.top + 19. A group taller than the band starts above it. Each line's top is the previous
  // line's baseline plus its descent.
  int top = band.top + (band.Height() - group.height) / 2;
  for (const DrawnLine& line : group.lines) {
    const TextPicture& p = line.picture;
    const int baseline = top + line.gapAbove + p.ascent;
    const int pen = alignRight ? x - p.advance : x;
    // Subtracting the picture's originX and baseline places its point (originX, baseline) exactly
    // at (pen, baseline).
    DrawTextPicture(canvas, p, pen - p.originX, baseline - p.baseline);
    top = baseline + p.descent;
  }
}

// The make the badge is chosen by: a fixed one given for the batch, else the photo's.
std::string MakeOf(const PhotoMetadata& metadata, const FieldOverrides& overrides) {
  // A "Make" override wins even when its value is empty, and an empty make then finds no badge.
  if (const auto fixed = overrides.find("Make"); fixed != overrides.end())
    return fixed->second;
  return metadata.make;
}

struct Badge {
  RasterImage picture;
  AlphaMask mask;
  bool hasAlpha = false;
};

// The badge for the photo's make at the given height, or nothing.
bool LoadBadge(Badge& badge, const std::string& makersFolder, std::string_view make, int height,
               const ColourTransform* colour, int threads) {
  // A height below 1, no matching file, or a PNG that fails to load all mean no badge. The colour
  // transform runs before scaling.
  if (height < 1)
    return false;
  const std::optional<std::string> path = FindMakerBadge(makersFolder, make);
  if (!path)
    return false;
  const PngPictureResult png = LoadPngPicture(*path, badge.picture, badge.mask);
  if (!png.result.ok())
    return false;
  badge.hasAlpha = png.has_alpha;
  if (colour != nullptr)
    colour->Apply(badge.picture);
  // The width keeps the picture's proportions: a 600x200 badge at height 50 becomes lround(600 *
  // 50 / 200) = 150 wide, and never less than 1.
  const int width = std::max(1, static_cast<int>(std::lround(static_cast<double>(badge.picture.Width()) *
                                                             height / badge.picture.Height())));
  return ScaleLogo(badge.picture, badge.mask, badge.hasAlpha, {width, height}, threads);
}

}  // namespace

std::optional<std::string> FindMakerBadge(const std::string& makersFolder, std::string_view make) {
  // Only the ends are trimmed. A make without a space tries one stem, while "NIKON CORPORATION"
  // tries the whole name and then "NIKON". Spaces inside a stem are allowed; only PlainFileStem
  // turns a stem down.
  const std::string name = TrimBlanks(make);
  std::vector<std::string> stems{name};
  if (const size_t space = name.find(' '); space != std::string::npos)
    stems.push_back(name.substr(0, space));
  for (const std::string& stem : stems) {
    if (!PlainFileStem(stem))
      continue;
    if (auto found = FindInFolderIgnoreCase(makersFolder, stem + ".png"))
      return found;
  }
  return std::nullopt;
}

void DrawCaptionBand(RasterImage& canvas, const CanvasDesign& design, const CanvasLayout& layout,
                     const PhotoMetadata& metadata, const FieldOverrides& overrides, TextRenderer& text,
                     const std::string& makersFolder, const ColourTransform* badgeColour, int threads) {
  // The band loses captionInset percent of s on each side: with s = 3000 and an inset of 2, that
  // is 60 pixels.
  const int s = layout.shortSide;
  const int inset = PercentOf(design.captionInset, s);
  const Rect band{layout.band.left + inset, layout.band.top, layout.band.right - inset, layout.band.bottom};
  if (band.Width() <= 0 || band.Height() <= 0)
    return;
  const DrawnGroup left = DrawGroup(design.groups[0], metadata, overrides, text, s);
  const DrawnGroup right = DrawGroup(design.groups[1], metadata, overrides, text, s);

  Badge badge;
  // The badge is never taller than the band.
  const int badgeHeight = std::min(PercentOf(design.badgeHeight, s), band.Height());
  const bool hasBadge =
      design.badge != BadgePlace::kNone &&
      LoadBadge(badge, makersFolder, MakeOf(metadata, overrides), badgeHeight, badgeColour, threads);
  const int gap = PercentOf(design.badgeGap, s);
  // 0.15% of s, at least one pixel: s = 3000 gives lround(4.5) = 5.
  const int dividerWidth = std::max(1, PercentOf(0.15, s));
  int leftStart = band.left;
  // Right lines end at band.right, so the group's block starts its widest advance before that
  // edge.
  const int rightStart = band.right - right.width;
  if (hasBadge) {
    const int bw = badge.picture.Width();
    const int by = band.top + (band.Height() - badge.picture.Height()) / 2;
    // Centred in the band unless it is placed left or right; a centred badge gets no divider.
    int bx = band.left + (band.Width() - bw) / 2;
    // The divider stands between the badge and the group beside it, as tall as that group.
    std::optional<Rect> divider;
    const auto dividerAt = [&](int x, int height) {
      const int top = band.top + (band.Height() - height) / 2;
      divider = Rect{x, top, x + dividerWidth, top + height};
    };
    // Left: the badge sits at the band's edge, then a gap, then the divider and another gap when
    // there is a left group, and the left group after that.
    if (design.badge == BadgePlace::kLeft) {
      bx = band.left;
      leftStart = bx + bw + gap;
      if (design.divider && !left.Empty()) {
        dividerAt(leftStart, left.height);
        leftStart += dividerWidth + gap;
      }
    } else if (design.badge == BadgePlace::kRight) {
      // Right: with no right group the badge takes the band's right edge. Otherwise it stands one
      // gap before the divider or, without a divider, one gap before the right group's block.
      if (right.Empty()) {
        bx = band.right - bw;
      } else if (design.divider) {
        dividerAt(rightStart - gap - dividerWidth, right.height);
        bx = divider->left - gap - bw;
      } else {
        bx = rightStart - gap - bw;
      }
    }
    // A badge with transparency blends through its mask; an opaque one is copied as it is.
    if (badge.hasAlpha) {
      BlendWithMask(canvas, {bx, by, bx + bw, by + badge.picture.Height()}, badge.picture,
                    {0, 0, bw, badge.picture.Height()}, badge.mask);
    } else {
      canvas.Draw(badge.picture, bx, by);
    }
    if (divider) {
      canvas.Fill(*divider, {design.dividerColour.b, design.dividerColour.g, design.dividerColour.r});
    }
  }
  // Text is drawn last, over the badge and divider where they meet.
  PlaceGroup(canvas, left, band, leftStart, false);
  PlaceGroup(canvas, right, band, band.right, true);
}

}  // namespace ornalume
