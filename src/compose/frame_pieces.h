// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <vector>

#include "compose/raster.h"
#include "library/frame_skin.h"

namespace ornalume {

// One copy of the border: the rectangle of the frame picture and the canvas point of its
// top-left corner. The bordered and the tiled overlay compositions draw the same list, one
// opaquely and one through the frame's mask, so the two cannot place pieces differently.
struct PieceCopy {
  Rect src;
  int dx = 0;
  int dy = 0;
  friend bool operator==(const PieceCopy&, const PieceCopy&) = default;
};

// Visits the corners and edge tiles in drawing order: top-left corner, top edge, top-right
// corner, left edge, right edge, bottom-left corner, bottom edge, bottom-right corner.
// Only pixels of the frame picture are ever named: a piece reaching outside the picture is cut to
// it (its canvas place moving with the cut), and a piece left empty by that, an empty or negative
// remainder, and a copy wholly off the canvas are not visited at all.
void ForEachBorderPiece(const FrameSkin& skin, int frameWidth, int frameHeight, int canvasWidth,
                        int canvasHeight, const std::function<void(const PieceCopy&)>& visit);

// The same pieces as a list.
std::vector<PieceCopy> BorderPieces(const FrameSkin& skin, int frameWidth, int frameHeight, int canvasWidth,
                                    int canvasHeight);

}  // namespace ornalume
