// SPDX-License-Identifier: MIT
#pragma once

#include <optional>

#include "library/canvas_frame.h"
#include "library/frame_skin.h"

namespace ornalume {

// How a new size keeps the photo's proportions, numbered as stored ("AspectType") and listed.
enum class AspectType : int { KeepByWidth = 0, KeepByHeight = 1, Exact = 2 };
// The rule stored or listed as `index`; nullopt for a number no list holds.
std::optional<AspectType> AspectTypeOfIndex(int index);

// The resize options of a run that decide a photo's size.
struct ResizeRules {
  bool KeepSize = true;
  bool ReSize = false;
  int NWidth = 800;
  int NHeight = 600;
  AspectType Aspect = AspectType::KeepByWidth;
  bool OnlyZOut = true;
};

struct Size {
  int width = 0;
  int height = 0;
  friend bool operator==(const Size&, const Size&) = default;
};

// Nearest integer, halves to the even neighbour.
long long RoundHalfEven(double value);

// The size the photo (W x H after rotation) is resampled to before the frame is added.
// frameExtra is the ExtraSpace of a catalogue frame, or nullopt for "(无)".
Size ComputeTargetSize(Size photo, const ResizeRules& rules, std::optional<IntPair> frameExtra);

// The same for a canvas frame, whose extra space grows with the photo. The photo is first sized
// by the resize rules as without a frame (target T). With KeepSize the photo is then made the
// largest of T's proportions whose whole canvas fits T (FitPhotoToBox), so the output keeps the
// target size on one side and stays within it on the other; a target too small for any photo
// with its margins keeps T. A pixel shape decides the output's size itself: the photo is made the
// largest that fits the shape with its margins, KeepSize or not, and never grows.
Size ComputeCanvasTargetSize(Size photo, const ResizeRules& rules, const CanvasDesign& design);

}  // namespace ornalume
