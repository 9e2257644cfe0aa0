// SPDX-License-Identifier: MIT
#include "export/target_size.h"

#include <cmath>
#include <limits>

#include "compose/canvas_layout.h"

namespace ornalume {

// Only 0, 1 and 2 map to a rule. Anything outside KeepByWidth..Exact gives nullopt.
std::optional<AspectType> AspectTypeOfIndex(int index) {
  if (index < static_cast<int>(AspectType::KeepByWidth) || index > static_cast<int>(AspectType::Exact))
    return std::nullopt;
  return static_cast<AspectType>(index);
}

long long RoundHalfEven(double value) {
  const double floor = std::floor(value);
  const double diff = value - floor;
  double result = floor;
  if (diff > 0.5 || (diff == 0.5 && std::fmod(floor, 2.0) != 0.0))
    result = floor + 1.0;
  return static_cast<long long>(result);
}

namespace {

// A rounded size kept within what an int and a picture can hold; the resampler refuses sizes
// beyond its limit, so saturating here only keeps the arithmetic defined.
int ToSide(long long value) {
  if (value > std::numeric_limits<int>::max())
    return std::numeric_limits<int>::max();
  if (value < 0)
    return 0;
  return static_cast<int>(value);
}

}  // namespace

// The target starts as the photo's own size. Resizing is skipped when either side is zero, which
// also keeps the divisions by W and H defined.
Size ComputeTargetSize(Size photo, const ResizeRules& rules, std::optional<IntPair> frameExtra) {
  const double W = photo.width;
  const double H = photo.height;
  long long tw = photo.width;
  long long th = photo.height;
  if (rules.ReSize && photo.width > 0 && photo.height > 0) {
    switch (rules.Aspect) {
      // For example, a 4000×3000 photo with NWidth 800 gives a height of 800 / 4000 × 3000 = 600.
      case AspectType::KeepByWidth:
        tw = rules.NWidth;
        th = RoundHalfEven(rules.NWidth / W * H);
        break;
      case AspectType::KeepByHeight:
        th = rules.NHeight;
        tw = RoundHalfEven(rules.NHeight / H * W);
        break;
      case AspectType::Exact:
        tw = rules.NWidth;
        th = rules.NHeight;
        break;
    }
    // OnlyZOut undoes the resize only when both sides would grow. A target larger on one side
    // alone is kept.
    if (rules.OnlyZOut && tw > photo.width && th > photo.height) {
      tw = photo.width;
      th = photo.height;
    }
  }
  // The frame's extra space is taken out of the target. A target that is not larger than the extra
  // on both sides is left as it is.
  if (rules.KeepSize && frameExtra) {
    const long long ew = frameExtra->first;
    const long long eh = frameExtra->second;
    if (tw > ew && th > eh) {
      // Exact subtracts the extra from each side. The other rules scale by the smaller of the two
      // remaining shares, so the proportions hold.
      if (rules.Aspect == AspectType::Exact) {
        tw -= ew;
        th -= eh;
      } else {
        // For example, a target of 800×600 with an extra of 100×100 gives l = 700/800 = 0.875 and
        // m = 500/600 ≈ 0.833. Since l ≥ m, tw = 800 × 0.833 ≈ 667 and th = 500.
        const double l = static_cast<double>(tw - ew) / static_cast<double>(tw);
        const double m = static_cast<double>(th - eh) / static_cast<double>(th);
        if (l >= m) {
          tw = RoundHalfEven(static_cast<double>(tw) * m);
          th -= eh;
        } else {
          th = RoundHalfEven(static_cast<double>(th) * l);
          tw -= ew;
        }
      }
    }
  }
  return {ToSide(tw), ToSide(th)};
}

// The photo is sized first as if it had no frame. A free or ratio shape without KeepSize returns
// that target. A pixel shape replaces the box with its own size. If FitPhotoToBox finds no fit,
// the target is returned.
Size ComputeCanvasTargetSize(Size photo, const ResizeRules& rules, const CanvasDesign& design) {
  const Size target = ComputeTargetSize(photo, rules, std::nullopt);
  CanvasSize box{target.width, target.height};
  if (design.shape.kind == CanvasShape::Kind::kPixels) {
    box = {static_cast<int>(design.shape.width), static_cast<int>(design.shape.height)};
  } else if (!rules.KeepSize) {
    return target;
  }
  const std::optional<CanvasSize> fitted = FitPhotoToBox(design, {target.width, target.height}, box);
  return fitted ? Size{fitted->width, fitted->height} : target;
}

}  // namespace ornalume
