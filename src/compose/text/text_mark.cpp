// SPDX-License-Identifier: MIT
#include "compose/text/text_mark.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace ornalume {

namespace {

// The tiles' turn in degrees; Turned uses it for the picture and PrepareTextMark for the grid
// axes, so the two must stay equal or the copies would not line up along their rows.
constexpr double kTileDegrees = 30;

// The picture turned by `degrees` counter-clockwise about its centre, sampled bilinearly with
// premultiplied colours so that no dark fringe comes from the transparent surround.
TextPicture Turned(const TextPicture& in, double degrees) {
  TextPicture out;
  const double a = degrees * 3.14159265358979323846 / 180.0;
  const double c = std::cos(a);
  const double s = std::sin(a);
  const int w = in.colour.Width();
  const int h = in.colour.Height();
  // The output is the axis-aligned box around the turned rectangle: a 100×20 picture at 30° (c ≈
  // 0.866, s = 0.5) gives ow = ceil(86.6 + 10) = 97 and oh = ceil(50 + 17.3) = 68.
  const int ow = static_cast<int>(std::ceil(std::fabs(w * c) + std::fabs(h * s)));
  const int oh = static_cast<int>(std::ceil(std::fabs(w * s) + std::fabs(h * c)));
  if (!PixelCountAllowed(ow, oh) || !out.colour.Resize(ow, oh) || !out.alpha.Resize(ow, oh))
    return TextPicture{};
  // Only the line count carries over; the picture's other measures keep their defaults.
  out.lines = in.lines;
  // Everything starts transparent, so output pixels whose source falls outside the picture stay
  // empty.
  out.colour.FillAll({0, 0, 0});
  out.alpha.FillAll(0);
  const double icx = w / 2.0;
  const double icy = h / 2.0;
  const double ocx = ow / 2.0;
  const double ocy = oh / 2.0;
  for (int y = 0; y < oh; ++y) {
    uint8_t* colour = out.colour.Row(y);
    uint8_t* alpha = out.alpha.Row(y);
    // The source point of each pixel's centre, the inverse turn, moves by (c, s) from one pixel
    // to the next; only the stretch of the row whose point falls within a pixel of the source is
    // sampled.
    const double dy = y + 0.5 - ocy;
    // sx0 and sy0 are the source coordinates of this row's first pixel centre in pixel-index space
    // (hence the -0.5), so flooring them gives the top-left neighbour of the bilinear sample.
    const double sx0 = (0.5 - ocx) * c - dy * s + icx - 0.5;
    const double sy0 = (0.5 - ocx) * s + dy * c + icy - 0.5;
    double first = 0;
    double last = ow - 1;
    // Narrows [first, last] to the x for which one coordinate lies in (-1, size); a point less
    // than a pixel outside the edge still has an inside neighbour and is sampled, which keeps the
    // border soft.
    const auto limit = [&first, &last](double start, double step, double size) {
      // start + x * step within (-1, size)
      if (std::fabs(step) < 1e-12) {
        // With no step the coordinate is the same along the whole row: either all of it passes, or
        // first = 1, last = 0 makes the range empty.
        if (start <= -1 || start >= size)
          first = 1, last = 0;
        return;
      }
      double a = (-1 - start) / step;
      double b = (size - start) / step;
      if (a > b)
        std::swap(a, b);
      // Flooring and ceiling widen the range by up to a pixel so that rounding never drops one;
      // the extra pixels find no inside neighbour and stay transparent.
      first = std::max(first, std::floor(a));
      last = std::min(last, std::ceil(b));
    };
    limit(sx0, c, w);
    limit(sy0, s, h);
    for (int x = static_cast<int>(std::max(first, 0.0)); x <= static_cast<int>(last); ++x) {
      const double sx = sx0 + x * c;
      const double sy = sy0 + x * s;
      const int x0 = static_cast<int>(std::floor(sx));
      const int y0 = static_cast<int>(std::floor(sy));
      const double fx = sx - x0;
      const double fy = sy - y0;
      double sum[4] = {0, 0, 0, 0};
      // Bit 0 of k picks the right-hand neighbour and bit 1 the one below; the four weights sum to
      // 1.
      for (int k = 0; k < 4; ++k) {
        const int px = x0 + (k & 1);
        const int py = y0 + (k >> 1);
        if (px < 0 || py < 0 || px >= w || py >= h)
          continue;
        const uint8_t a = in.alpha.At(px, py);
        // Colour is weighted by alpha as well as by distance, so the black behind transparent
        // pixels adds nothing.
        if (a == 0)
          continue;
        const double weight = ((k & 1) != 0 ? fx : 1 - fx) * ((k >> 1) != 0 ? fy : 1 - fy);
        const double av = a * weight;
        const uint8_t* p = in.colour.Row(py) + 3 * px;
        sum[0] += p[0] * av;
        sum[1] += p[1] * av;
        sum[2] += p[2] * av;
        sum[3] += av;
      }
      if (sum[3] <= 0)
        continue;
      // Alpha is the weighted sum, and dividing the colour by it undoes the premultiplication:
      // half-way between an opaque red pixel and a transparent one gives alpha 128 and pure red,
      // not dark red.
      alpha[x] = static_cast<uint8_t>(std::lround(std::min(sum[3], 255.0)));
      for (int ch = 0; ch < 3; ++ch)
        colour[3 * x + ch] = static_cast<uint8_t>(std::lround(std::clamp(sum[ch] / sum[3], 0.0, 255.0)));
    }
  }
  return out;
}

}  // namespace

// Size is clamped to 0.5–50 percent before it becomes pixels; an empty font becomes "sans-serif".
// Opacity percent maps to 0–255 with rounding: 80 → (20400 + 50) / 100 = 204.
TextStyle TextMarkStyle(const TextMark& mark, int photoWidth, int photoHeight) {
  TextStyle style;
  style.family = mark.Font.empty() ? "sans-serif" : mark.Font;
  style.pixelSize =
      TextPixelSize(std::clamp(mark.SizePercent, kMinTextSize, kMaxTextSize), photoWidth, photoHeight);
  style.bold = mark.Bold;
  style.colour = mark.Colour;
  style.opacity = (std::clamp(mark.Opacity, 0, 100) * 255 + 50) / 100;
  style.shadow = mark.Shadow;
  return style;
}

// Metadata comes by value, so setting the size changes only this copy; the given pixel size
// replaces whatever the metadata held.
std::string TextMarkContent(const TextMark& mark, PhotoMetadata metadata, const FieldOverrides& overrides,
                            int photoWidth, int photoHeight) {
  metadata.width = photoWidth;
  metadata.height = photoHeight;
  return FormatCaption(mark.Template, metadata, overrides);
}

// Each place counts from clip.top at the earliest, because rows above the clip are never drawn;
// with no places the loop leaves canvasHeight, and the result is at least 0.
int PreparedTextMark::Top(int canvasHeight) const {
  int top = canvasHeight;
  for (const Point& p : places)
    top = std::min(top, std::max(p.y, clip.top));
  return std::max(top, 0);
}

// Every place uses the same picture, so the union of the picture's rectangle at each corner, cut
// to the clip, bounds all drawing.
Rect PreparedTextMark::Bounds() const {
  if (Empty())
    return {};
  const int width = picture.colour.Width();
  const int height = picture.colour.Height();
  Rect all{places.front().x, places.front().y, places.front().x, places.front().y};
  for (const Point& p : places) {
    all.left = std::min(all.left, p.x);
    all.top = std::min(all.top, p.y);
    all.right = std::max(all.right, p.x + width);
    all.bottom = std::max(all.bottom, p.y + height);
  }
  const Rect bounds{std::max(all.left, clip.left), std::max(all.top, clip.top),
                    std::min(all.right, clip.right), std::min(all.bottom, clip.bottom)};
  return bounds.Width() > 0 && bounds.Height() > 0 ? bounds : Rect{};
}

// Returns a mark with no places for an inactive mark, empty text, a non-positive photo or area
// size, text that renders to nothing, or a placed mark that does not fit.
PreparedTextMark PrepareTextMark(TextRenderer& renderer, const TextMark& mark, const std::string& text,
                                 int photoWidth, int photoHeight, const PlacementArea& area) {
  PreparedTextMark prepared;
  if (!mark.Active() || text.empty() || photoWidth <= 0 || photoHeight <= 0 || area.width <= 0 ||
      area.height <= 0)
    return prepared;
  const TextStyle style = TextMarkStyle(mark, photoWidth, photoHeight);
  TextPicture picture = renderer.Render(text, style);
  if (picture.Empty())
    return prepared;
  // Right and bottom are summed in 64 bits and saturated, so a large area at a large offset gives
  // INT32_MAX instead of overflowing.
  const auto clampInt = [](int64_t v) {
    return static_cast<int>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
  };
  prepared.clip = {area.left, area.top, clampInt(int64_t{area.left} + area.width),
                   clampInt(int64_t{area.top} + area.height)};
  if (mark.Position != kTextTiled) {
    const int w = picture.colour.Width();
    const int h = picture.colour.Height();
    if (!LogoFitsPhoto(photoWidth, photoHeight, w, h))
      return prepared;
    const auto corner = LogoTopLeft(mark.Position, area, w, h);
    if (!corner)
      return prepared;
    // A placed mark, like the logo, may reach past the photo onto the frame.
    prepared.clip = {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX};
    prepared.places.push_back(*corner);
    prepared.picture = std::move(picture);
    return prepared;
  }

  // Tiles: a grid in the text's own turned frame, every other row moved by half a step, over the
  // whole area.
  const double textWidth = picture.colour.Width();
  const double textHeight = picture.colour.Height();
  // The gap along the text is the larger of twice its height and half its width: a 200×40 picture
  // gives max(80, 100) = 100, so stepU = 300 and stepV = 120. Both steps come from the upright
  // picture.
  const double stepU = textWidth + std::max(2.0 * textHeight, 0.5 * textWidth);
  const double stepV = 3.0 * textHeight;
  prepared.picture = Turned(picture, kTileDegrees);
  if (prepared.picture.Empty())
    return prepared;
  const int tw = prepared.picture.colour.Width();
  const int th = prepared.picture.colour.Height();
  const double a = kTileDegrees * 3.14159265358979323846 / 180.0;
  const double c = std::cos(a);
  const double s = std::sin(a);
  const double cx = area.left + area.width / 2.0;
  const double cy = area.top + area.height / 2.0;
  // Reach is half the area's diagonal plus the turned picture's diagonal, so the grid centred on
  // the area extends past every corner far enough to include tiles that only partly enter it.
  const double reach = std::hypot(area.width, area.height) / 2.0 + std::hypot(tw, th);
  const int columns = static_cast<int>(std::ceil(reach / stepU)) + 1;
  const int rows = static_cast<int>(std::ceil(reach / stepV)) + 1;
  for (int k = -rows; k <= rows; ++k) {
    for (int i = -columns; i <= columns; ++i) {
      // Odd rows shift by half a step; k & 1 is also 1 for negative odd k, so the stagger is the
      // same on both sides of the centre row.
      const double u = i * stepU + ((k & 1) != 0 ? stepU / 2 : 0);
      const double v = k * stepV;
      // Along the text is up and to the right on the canvas.
      const double x = cx + u * c + v * s;
      const double y = cy - u * s + v * c;
      // Subtracting half the turned size puts the picture's centre on the grid point.
      const Point corner{static_cast<int>(std::lround(x - tw / 2.0)),
                         static_cast<int>(std::lround(y - th / 2.0))};
      // Tiles wholly outside the clip are dropped; the 64-bit sums keep corners near INT32_MAX
      // from wrapping.
      if (corner.x >= prepared.clip.right || corner.y >= prepared.clip.bottom ||
          int64_t{corner.x} + tw <= prepared.clip.left || int64_t{corner.y} + th <= prepared.clip.top)
        continue;
      prepared.places.push_back(corner);
    }
  }
  // Top to bottom, so that drawing a band of rows visits only the places that reach it in order.
  std::stable_sort(prepared.places.begin(), prepared.places.end(),
                   [](const Point& l, const Point& r) { return l.y < r.y; });
  return prepared;
}

// The clip is narrowed to the band. Because places are sorted by y (a placed mark has only one),
// the loop stops at the first place that starts below the band and skips places that end above it.
// DrawTextPicture cuts the remaining places to the band.
void PlaceTextMark(RasterImage& canvas, const PreparedTextMark& prepared, int rowBegin, int rowEnd) {
  if (prepared.Empty() || rowEnd <= rowBegin)
    return;
  const Rect clip{prepared.clip.left, std::max(prepared.clip.top, rowBegin), prepared.clip.right,
                  std::min(prepared.clip.bottom, rowEnd)};
  const int height = prepared.picture.colour.Height();
  for (const Point& p : prepared.places) {
    if (p.y >= clip.bottom)
      break;
    if (int64_t{p.y} + height <= clip.top)
      continue;
    DrawTextPicture(canvas, prepared.picture, p.x, p.y, clip);
  }
}

}  // namespace ornalume
