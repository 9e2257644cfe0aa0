// SPDX-License-Identifier: MIT
#include "compose/canvas_backdrop.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace ornalume {

namespace {

// Longest side, in cells, of the grid the blur is computed on. A 4000-pixel side gives scale (4000
// + 191) / 192 = 21 and (4000 + 20) / 21 = 191 cells.
constexpr int kSmallLongSide = 192;

// With the +255 rounding, a = 0 returns d and a = 255 returns s exactly. For example, a = 255 and
// s = 100 give 25755 >> 8 = 100.
uint8_t BlendByte(int a, int s, int d) {
  return static_cast<uint8_t>((a * s + (255 - a) * d + 255) >> 8);
}

// Reorders the colour into the blue-green-red byte order of the canvas rows.
Bgr ToBgr(RgbColour c) {
  return {c.b, c.g, c.r};
}

// One box pass of radius r along a line of n values with the given step, edges held.
void BoxPass(float* line, int n, int step, int r, std::vector<float>& scratch) {
  // Copies the strided line first, because the running sum reads values the loop overwrites.
  // Indices past either end clamp, so edge values repeat: with r = 1, output 0 averages line[0],
  // line[0] and line[1]. Each later output costs one addition and one subtraction.
  if (r <= 0 || n <= 1)
    return;
  scratch.resize(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i)
    scratch[static_cast<size_t>(i)] = line[static_cast<ptrdiff_t>(i) * step];
  const auto at = [&](int i) { return scratch[static_cast<size_t>(std::clamp(i, 0, n - 1))]; };
  double sum = 0;
  for (int i = -r; i <= r; ++i)
    sum += at(i);
  const double width = 2.0 * r + 1;
  for (int i = 0; i < n; ++i) {
    line[static_cast<ptrdiff_t>(i) * step] = static_cast<float>(sum / width);
    sum += at(i + r + 1) - at(i - r);
  }
}

}  // namespace

// Only a plain colour can be built without the photo; average and blur backgrounds need the
// constructor that takes the source.
bool CanvasBackdrop::NeedsPhoto(const CanvasDesign& design) {
  return design.background != CanvasBackground::kColour;
}

CanvasBackdrop::CanvasBackdrop(const CanvasDesign& design, const CanvasLayout& layout) : layout_(layout) {
  Prepare(design);
}

CanvasBackdrop::CanvasBackdrop(const CanvasDesign& design, const CanvasLayout& layout,
                               const RasterImage& source, Rect place, const AlphaMask* alpha)
    : layout_(layout) {
  Prepare(design);
  // Average replaces Prepare's white with the photo's mean. Blur builds the small grid. A colour
  // background keeps the colour Prepare set.
  if (design.background == CanvasBackground::kAverage) {
    MakeAverage(source, place, alpha);
  } else if (design.background == CanvasBackground::kBlur) {
    MakeBlur(design, source, place, alpha);
  }
}

void CanvasBackdrop::Prepare(const CanvasDesign& design) {
  const Rect& photo = layout_.photo;
  const int s = layout_.shortSide;
  colour_ = design.background == CanvasBackground::kColour ? ToBgr(design.colour) : kWhite;
  // The corner radius is a percentage of the layout's short side, clamped to half the photo's
  // shorter side. This keeps 2 × radius within the photo's width and height, so the two corners on
  // one edge never overlap.
  radius_ = std::clamp(PercentOf(design.cornerRadius, s), 0, std::min(photo.Width(), photo.Height()) / 2);
  const int size = PercentOf(design.shadowSize, s);
  // Turns a percentage into 0..255: 40 gives lround(102.0) = 102. A zero size or opacity leaves
  // shadow_ unset, so no shadow is painted.
  const int opacity = static_cast<int>(std::lround(design.shadowOpacity * 255.0 / 100.0));
  if (size <= 0 || opacity <= 0)
    return;
  shadow_ = true;
  const int dx = PercentOf(design.shadowOffsetX, s);
  const int dy = PercentOf(design.shadowOffsetY, s);
  // The shadow is the photo's rectangle moved by the offset, painted out to shadowReach_ pixels
  // beyond its edges.
  shadowRect_ = {photo.left + dx, photo.top + dy, photo.right + dx, photo.bottom + dy};
  shadowReach_ = size;
  shadowColour_ = ToBgr(design.shadowColour);
  const double sigma = size / 3.0;
  // The table holds one entry per sixteenth of a pixel of signed distance, from -size to +size.
  // Each entry is the opacity times the erfc share, which is one half at the edge, nearly 1 deep
  // inside and nearly 0 at size pixels out. Size 12 gives sigma 4, 385 entries and half the
  // opacity at index 192.
  shadowTableMiddle_ = 16 * size;
  shadowAlpha_.resize(static_cast<size_t>(2 * shadowTableMiddle_ + 1));
  for (int i = 0; i <= 2 * shadowTableMiddle_; ++i) {
    const double d = (i - shadowTableMiddle_) / 16.0;
    const double share = 0.5 * std::erfc(d / (sigma * std::sqrt(2.0)));
    shadowAlpha_[static_cast<size_t>(i)] = static_cast<uint8_t>(std::lround(opacity * share));
  }
}

// Computes the photo's mean colour under place, weighting each pixel by its alpha, or by 1 when
// there is no mask. The mask is indexed from 0, so it covers place and not the whole source. The
// 64-bit sums cannot overflow for any image size an int allows, and adding weight / 2 rounds to
// nearest.
void CanvasBackdrop::MakeAverage(const RasterImage& source, Rect place, const AlphaMask* alpha) {
  uint64_t sum[3] = {0, 0, 0};
  uint64_t weight = 0;
  for (int y = 0; y < place.Height(); ++y) {
    const uint8_t* p = source.Row(place.top + y) + 3 * static_cast<ptrdiff_t>(place.left);
    const uint8_t* a = alpha != nullptr ? alpha->Row(y) : nullptr;
    uint64_t row[3] = {0, 0, 0};
    uint64_t rowWeight = 0;
    for (int x = 0; x < place.Width(); ++x, p += 3) {
      const unsigned w = a != nullptr ? a[x] : 1u;
      row[0] += uint64_t{p[0]} * w;
      row[1] += uint64_t{p[1]} * w;
      row[2] += uint64_t{p[2]} * w;
      rowWeight += w;
    }
    for (int c = 0; c < 3; ++c)
      sum[c] += row[c];
    weight += rowWeight;
  }
  // The weight is 0 when place is empty or every alpha byte is 0.
  if (weight == 0)
    return;  // nothing of the photo shows: white
  const auto mean = [weight](uint64_t total) { return static_cast<uint8_t>((total + weight / 2) / weight); };
  colour_ = {mean(sum[0]), mean(sum[1]), mean(sum[2])};
}

void CanvasBackdrop::MakeBlur(const CanvasDesign& design, const RasterImage& source, Rect place,
                              const AlphaMask* alpha) {
  const int cw = layout_.canvasWidth;
  const int ch = layout_.canvasHeight;
  const int pw = place.Width();
  const int ph = place.Height();
  scale_ = std::max(1, (std::max(cw, ch) + kSmallLongSide - 1) / kSmallLongSide);
  smallWidth_ = (cw + scale_ - 1) / scale_;
  smallHeight_ = (ch + scale_ - 1) / scale_;
  // The photo scaled by c covers the canvas, centred: canvas point X shows photo point
  // (X - offset) / c.
  const double c = std::max(static_cast<double>(cw) / pw, static_cast<double>(ch) / ph);
  const double offsetX = (cw - pw * c) / 2;
  const double offsetY = (ch - ph * c) / 2;
  // Maps the canvas interval [from, to) to photo indices [begin, end). The result always holds at
  // least one index and lies inside the photo, even for cells that fall past its edge.
  const auto span = [c](int from, int to, double offset, int limit, int& begin, int& end) {
    begin = std::clamp(static_cast<int>(std::floor((from - offset) / c)), 0, limit - 1);
    end = std::clamp(static_cast<int>(std::ceil((to - offset) / c)), begin + 1, limit);
  };
  // Column spans depend only on the layout, so they are computed once and reused for every row of
  // cells.
  std::vector<int> colBegin(static_cast<size_t>(smallWidth_));
  std::vector<int> colEnd(static_cast<size_t>(smallWidth_));
  for (int i = 0; i < smallWidth_; ++i) {
    span(i * scale_, std::min(cw, (i + 1) * scale_), offsetX, pw, colBegin[static_cast<size_t>(i)],
         colEnd[static_cast<size_t>(i)]);
  }
  const size_t cells = static_cast<size_t>(smallWidth_) * static_cast<size_t>(smallHeight_);
  std::vector<float> planes(cells * 3);
  // Sums along a photo row, so each small pixel's share of the row is one difference.
  std::vector<uint64_t> prefix(static_cast<size_t>(pw + 1) * 4);
  std::vector<double> cell(static_cast<size_t>(smallWidth_) * 4);
  for (int j = 0; j < smallHeight_; ++j) {
    int rowBegin = 0;
    int rowEnd = 0;
    span(j * scale_, std::min(ch, (j + 1) * scale_), offsetY, ph, rowBegin, rowEnd);
    std::fill(cell.begin(), cell.end(), 0.0);
    for (int y = rowBegin; y < rowEnd; ++y) {
      const uint8_t* p = source.Row(place.top + y) + 3 * static_cast<ptrdiff_t>(place.left);
      const uint8_t* a = alpha != nullptr ? alpha->Row(y) : nullptr;
      for (int x = 0; x < pw; ++x, p += 3) {
        const uint64_t w = a != nullptr ? a[x] : 1u;
        const size_t at = static_cast<size_t>(x) * 4;
        prefix[at + 4] = prefix[at] + p[0] * w;
        prefix[at + 5] = prefix[at + 1] + p[1] * w;
        prefix[at + 6] = prefix[at + 2] + p[2] * w;
        prefix[at + 7] = prefix[at + 3] + w;
      }
      // Each cell adds the part of this photo row that falls in its columns, as the end sum minus
      // the begin sum.
      for (int i = 0; i < smallWidth_; ++i) {
        const size_t b = static_cast<size_t>(colBegin[static_cast<size_t>(i)]) * 4;
        const size_t e = static_cast<size_t>(colEnd[static_cast<size_t>(i)]) * 4;
        for (size_t k = 0; k < 4; ++k)
          cell[static_cast<size_t>(i) * 4 + k] += static_cast<double>(prefix[e + k] - prefix[b + k]);
      }
    }
    for (int i = 0; i < smallWidth_; ++i) {
      const double* v = &cell[static_cast<size_t>(i) * 4];
      const size_t at = static_cast<size_t>(j) * smallWidth_ + i;
      for (size_t k = 0; k < 3; ++k)
        planes[k * cells + at] = v[3] > 0 ? static_cast<float>(v[k] / v[3]) : 255.0f;
    }
  }
  // Three box passes come close to a Gaussian.
  const int radius = static_cast<int>(std::lround(design.blurRadius / 100.0 * std::min(cw, ch) / scale_));
  std::vector<float> scratch;
  for (size_t k = 0; k < 3; ++k) {
    float* plane = &planes[k * cells];
    // Each of the three passes runs over all rows and then all columns of a plane, so the blur is
    // separable.
    for (int pass = 0; pass < 3; ++pass) {
      for (int j = 0; j < smallHeight_; ++j)
        BoxPass(plane + static_cast<ptrdiff_t>(j) * smallWidth_, smallWidth_, 1, radius, scratch);
      for (int i = 0; i < smallWidth_; ++i)
        BoxPass(plane + i, smallHeight_, smallWidth_, radius, scratch);
    }
  }
  // blurDim darkens the result by its percentage: 30 keeps 0.7 of each value before clamping to a
  // byte.
  const double keep = 1.0 - design.blurDim / 100.0;
  small_.resize(cells * 3);
  for (size_t at = 0; at < cells; ++at) {
    for (size_t k = 0; k < 3; ++k)
      small_[at * 3 + k] =
          static_cast<uint8_t>(std::clamp(std::lround(planes[k * cells + at] * keep), 0L, 255L));
  }
  columnFrom_.resize(static_cast<size_t>(cw));
  columnWeight_.resize(static_cast<size_t>(cw));
  // Precomputes each canvas column's left cell and its 0..255 weight toward the right cell for
  // bilinear upsampling. The pixel centre maps to u = (x + 0.5) / scale - 0.5. At scale 4, x = 6
  // gives u = 1.125, cell 1 and weight lround(31.875) = 32. Columns before the first cell centre
  // or after the last take weight 0.
  for (int x = 0; x < cw; ++x) {
    const double u = (x + 0.5) / scale_ - 0.5;
    int from = 0;
    int weight = 0;
    if (u >= smallWidth_ - 1) {
      from = smallWidth_ - 1;
    } else if (u > 0) {
      from = static_cast<int>(std::floor(u));
      weight = static_cast<int>(std::lround((u - from) * 255));
    }
    columnFrom_[static_cast<size_t>(x)] = from;
    columnWeight_[static_cast<size_t>(x)] = static_cast<uint8_t>(weight);
  }
  kind_ = CanvasBackground::kBlur;
}

// Writes pixels x0..x1-1 of canvas row y into out, which starts at pixel x0, then blends the
// shadow over them. x must lie within the canvas width, because columnFrom_ is indexed by x.
void CanvasBackdrop::PaintRow(uint8_t* out, int y, int x0, int x1) const {
  if (x1 <= x0)
    return;
  if (kind_ == CanvasBackground::kBlur) {
    const double v = (y + 0.5) / scale_ - 0.5;
    int top = 0;
    int wy = 0;
    if (v >= smallHeight_ - 1) {
      top = smallHeight_ - 1;
    } else if (v > 0) {
      top = static_cast<int>(std::floor(v));
      wy = static_cast<int>(std::lround((v - top) * 255));
    }
    const int bottom = std::min(top + 1, smallHeight_ - 1);
    const uint8_t* rowA = &small_[static_cast<size_t>(top) * smallWidth_ * 3];
    const uint8_t* rowB = &small_[static_cast<size_t>(bottom) * smallWidth_ * 3];
    uint8_t* o = out;
    for (int x = x0; x < x1; ++x, o += 3) {
      const int i = columnFrom_[static_cast<size_t>(x)];
      const int j = std::min(i + 1, smallWidth_ - 1);
      const int wx = columnWeight_[static_cast<size_t>(x)];
      for (int k = 0; k < 3; ++k) {
        const int upper = rowA[3 * i + k] * (255 - wx) + rowA[3 * j + k] * wx;
        const int lower = rowB[3 * i + k] * (255 - wx) + rowB[3 * j + k] * wx;
        // The two weights multiply to at most 255 × 255 = 65025, and adding half of that rounds to
        // nearest.
        o[k] = static_cast<uint8_t>((upper * (255 - wy) + lower * wy + 32512) / 65025);
      }
    }
  } else {
    uint8_t* o = out;
    for (int x = x0; x < x1; ++x, o += 3) {
      o[0] = colour_.b;
      o[1] = colour_.g;
      o[2] = colour_.r;
    }
  }
  // Rows beyond the shadow rectangle widened by its reach get no shadow, and columns are cut the
  // same way below.
  if (!shadow_ || y < shadowRect_.top - shadowReach_ || y >= shadowRect_.bottom + shadowReach_)
    return;
  const int from = std::max(x0, shadowRect_.left - shadowReach_);
  const int to = std::min(x1, shadowRect_.right + shadowReach_);
  const double cx = (shadowRect_.left + shadowRect_.right) / 2.0;
  const double cy = (shadowRect_.top + shadowRect_.bottom) / 2.0;
  // The inner rectangle is shrunk by the radius. qx and qy are how far the pixel centre lies
  // beyond it on each axis. When both are positive, the point faces a corner and the distance is
  // to the corner's circle; otherwise the larger axis distance is used.
  const double innerX = shadowRect_.Width() / 2.0 - radius_;
  const double innerY = shadowRect_.Height() / 2.0 - radius_;
  const double qy = std::abs(y + 0.5 - cy) - innerY;
  const int last = static_cast<int>(shadowAlpha_.size()) - 1;
  for (int x = from; x < to; ++x) {
    const double qx = std::abs(x + 0.5 - cx) - innerX;
    // The distance to the rounded rectangle, negative inside it.
    double d = 0;
    if (qx > 0 && qy > 0) {
      d = std::sqrt(qx * qx + qy * qy) - radius_;
    } else {
      d = std::max(qx, qy) - radius_;
    }
    // Converts the distance into sixteenths of a pixel around the table's middle. Distances past
    // either end clamp to the first or last entry.
    const long index = std::lround(d * 16) + shadowTableMiddle_;
    const int a = shadowAlpha_[static_cast<size_t>(std::clamp(index, 0L, static_cast<long>(last)))];
    if (a == 0)
      continue;
    uint8_t* o = out + 3 * static_cast<ptrdiff_t>(x - x0);
    o[0] = BlendByte(a, shadowColour_.b, o[0]);
    o[1] = BlendByte(a, shadowColour_.g, o[1]);
    o[2] = BlendByte(a, shadowColour_.r, o[2]);
  }
}

// Clamps the area to the canvas; an area of zero height simply runs no rows.
void CanvasBackdrop::Paint(RasterImage& canvas, Rect area) const {
  area.left = std::max(area.left, 0);
  area.top = std::max(area.top, 0);
  area.right = std::min(area.right, canvas.Width());
  area.bottom = std::min(area.bottom, canvas.Height());
  if (area.Width() <= 0)
    return;
  for (int y = area.top; y < area.bottom; ++y)
    PaintRow(canvas.Row(y) + 3 * static_cast<ptrdiff_t>(area.left), y, area.left, area.right);
}

// Paints four bands around the photo: full width above and below it, and the two sides between.
// The photo's own rectangle is left for DrawPhoto.
void CanvasBackdrop::PaintAround(RasterImage& canvas) const {
  const Rect& hole = layout_.photo;
  const int w = canvas.Width();
  Paint(canvas, {0, 0, w, hole.top});
  Paint(canvas, {0, hole.top, hole.left, hole.bottom});
  Paint(canvas, {hole.right, hole.top, w, hole.bottom});
  Paint(canvas, {0, hole.bottom, w, canvas.Height()});
}

// Returns how much of the pixel the photo's rounded rectangle covers, from 0 to 255. Outside the
// corner squares the value is 255. Inside them, a one-pixel ramp runs around the corner circle:
// with r = 10, a centre at distance 10 gives lround(127.5) = 128.
int CanvasBackdrop::Cover(int x, int y) const {
  const Rect& p = layout_.photo;
  const int r = radius_;
  if (r <= 0)
    return 255;
  double cx = 0;
  double cy = 0;
  if (x < p.left + r) {
    cx = p.left + r;
  } else if (x >= p.right - r) {
    cx = p.right - r;
  } else {
    return 255;
  }
  if (y < p.top + r) {
    cy = p.top + r;
  } else if (y >= p.bottom - r) {
    cy = p.bottom - r;
  } else {
    return 255;
  }
  const double dx = x + 0.5 - cx;
  const double dy = y + 0.5 - cy;
  const double distance = std::sqrt(dx * dx + dy * dy);
  return static_cast<int>(std::lround(std::clamp(r - distance + 0.5, 0.0, 1.0) * 255));
}

// Blends the r-by-r corner squares of the photo's rows that fall in [begin, end) over the
// backdrop, so the work can be split into bands. The radius clamp keeps the top and bottom runs of
// rows from overlapping.
void CanvasBackdrop::RoundCorners(RasterImage& canvas, int begin, int end) const {
  const Rect& p = layout_.photo;
  const int r = radius_;
  if (r <= 0)
    return;
  std::vector<uint8_t> under(static_cast<size_t>(r) * 3);
  const auto row = [&](int y) {
    uint8_t* line = canvas.Row(y);
    for (const int x0 : {p.left, p.right - r}) {
      // The backdrop, shadow included, is painted into scratch first, so a cut corner shows what
      // PaintAround paints beside it.
      PaintRow(under.data(), y, x0, x0 + r);
      for (int x = x0; x < x0 + r; ++x) {
        const int a = Cover(x, y);
        if (a == 255)
          continue;
        uint8_t* o = line + 3 * static_cast<ptrdiff_t>(x);
        const uint8_t* u = &under[static_cast<size_t>(x - x0) * 3];
        for (int k = 0; k < 3; ++k)
          o[k] = BlendByte(a, o[k], u[k]);
      }
    }
  };
  for (int y = std::max(begin, p.top); y < std::min(end, p.top + r); ++y)
    row(y);
  for (int y = std::max(begin, p.bottom - r); y < std::min(end, p.bottom); ++y)
    row(y);
}

// The photo must be the size of layout_.photo, since its rows are indexed from 0. Without alpha,
// it is copied in and its corners are rounded. With alpha, every pixel is blended over the
// backdrop by alpha times corner cover: alpha 255 with cover 128 gives (32640 + 127) / 255 = 128.
void CanvasBackdrop::DrawPhoto(RasterImage& canvas, const RasterImage& photo, const AlphaMask* alpha) const {
  const Rect& p = layout_.photo;
  if (alpha == nullptr) {
    canvas.Draw(photo, p.left, p.top);
    RoundCorners(canvas, p.top, p.bottom);
    return;
  }
  std::vector<uint8_t> under(static_cast<size_t>(p.Width()) * 3);
  for (int y = 0; y < p.Height(); ++y) {
    const int cy = p.top + y;
    PaintRow(under.data(), cy, p.left, p.right);
    const uint8_t* s = photo.Row(y);
    const uint8_t* a = alpha->Row(y);
    uint8_t* o = canvas.Row(cy) + 3 * static_cast<ptrdiff_t>(p.left);
    for (int x = 0; x < p.Width(); ++x, s += 3, o += 3) {
      const int cover = Cover(p.left + x, cy);
      const int opacity = (a[x] * cover + 127) / 255;
      const uint8_t* u = &under[static_cast<size_t>(x) * 3];
      for (int k = 0; k < 3; ++k)
        o[k] = BlendByte(opacity, s[k], u[k]);
    }
  }
}

}  // namespace ornalume
