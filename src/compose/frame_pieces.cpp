// SPDX-License-Identifier: MIT
#include "compose/frame_pieces.h"

#include <algorithm>
#include <cstdint>

namespace ornalume {

namespace {

// Definitions come from outside, so piece sizes may be anything a 32-bit integer holds; all
// positions are worked out in 64 bits and only pieces that survive clipping return to int.
class PieceEmitter {
 public:
  // Holds a reference to the caller's visitor, so an emitter must not outlive it;
  // ForEachBorderPiece keeps one only while it runs.
  PieceEmitter(int frameWidth, int frameHeight, int canvasWidth, int canvasHeight,
               const std::function<void(const PieceCopy&)>& visit)
      : fw_(frameWidth), fh_(frameHeight), cw_(canvasWidth), ch_(canvasHeight), visit_(visit) {}

  // Cuts the rectangle to the frame picture. A cut on the left or top moves the canvas point by
  // the same amount. For example, left -3 with dx 10 becomes left 0 with dx 13, so the pixels left
  // over land where they would have been drawn anyway. Pieces only partly on the canvas are
  // visited whole, so the visitor still clips to the canvas.
  void Copy(int64_t left, int64_t top, int64_t right, int64_t bottom, int64_t dx, int64_t dy) const {
    if (left < 0) {
      dx -= left;
      left = 0;
    }
    if (top < 0) {
      dy -= top;
      top = 0;
    }
    right = std::min(right, fw_);
    bottom = std::min(bottom, fh_);
    if (right <= left || bottom <= top)
      return;
    if (dx >= cw_ || dy >= ch_ || dx + (right - left) <= 0 || dy + (bottom - top) <= 0)
      return;
    // Each value fits an int here. Left and top are at least 0, right and bottom are at most the
    // frame size, and dx lies between minus the piece width and the canvas width.
    visit_(PieceCopy{Rect{static_cast<int>(left), static_cast<int>(top), static_cast<int>(right),
                          static_cast<int>(bottom)},
                     static_cast<int>(dx), static_cast<int>(dy)});
  }

  // An edge of tiles of length `length` along x (horizontal) or y, starting at `start` on that
  // axis, filling `span`; the tile's rectangle is given at its first place `src`.
  void Edge(bool horizontal, int64_t span, int64_t length, int64_t srcLeft, int64_t srcTop, int64_t srcRight,
            int64_t srcBottom, int64_t startX, int64_t startY) const {
    // A zero length would divide by zero below.
    if (length == 0)
      return;
    const int64_t count = span / length;
    const int64_t start = horizontal ? startX : startY;
    const int64_t extent = horizontal ? cw_ : ch_;
    if (length > 0 && count > 0) {
      // Only tiles that reach the canvas are visited, so an absurd span cannot run for long.
      const int64_t first = std::max<int64_t>(0, FloorDiv(-start, length));
      const int64_t last = std::min(count, CeilDiv(extent - start, length));
      for (int64_t i = first; i < last; ++i) {
        const int64_t at = start + i * length;
        Copy(srcLeft, srcTop, srcRight, srcBottom, horizontal ? at : startX, horizontal ? startY : at);
      }
    }
    // The leftover span is drawn from the tile's first pixels, cut to its length. In the example
    // above, 10 pixels fall at 100, and Copy drops them as off the canvas.
    const int64_t remainder = span - count * length;
    if (remainder <= 0)
      return;
    const int64_t at = start + std::max<int64_t>(count, 0) * length;
    if (horizontal) {
      Copy(srcLeft, srcTop, srcLeft + remainder, srcBottom, at, startY);
    } else {
      Copy(srcLeft, srcTop, srcRight, srcTop + remainder, startX, at);
    }
  }

 private:
  // These round toward minus and plus infinity, where C++ division truncates toward zero:
  // FloorDiv(-10, 30) is -1 and CeilDiv(7, 3) is 3.
  static int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }
  static int64_t CeilDiv(int64_t a, int64_t b) { return a / b + ((a % b != 0) && ((a < 0) == (b < 0))); }

  int64_t fw_, fh_, cw_, ch_;
  const std::function<void(const PieceCopy&)>& visit_;
};

}  // namespace

void ForEachBorderPiece(const FrameSkin& skin, int frameWidth, int frameHeight, int canvasWidth,
                        int canvasHeight, const std::function<void(const PieceCopy&)>& visit) {
  const PieceEmitter emit(frameWidth, frameHeight, canvasWidth, canvasHeight, visit);
  const int64_t fw = frameWidth;
  const int64_t fh = frameHeight;
  const int64_t w = canvasWidth;
  const int64_t h = canvasHeight;
  const int64_t ulw = skin.UpLeft.first, ulh = skin.UpLeft.second;
  const int64_t umw = skin.UpMid.first, umh = skin.UpMid.second;
  const int64_t urw = skin.UpRight.first, urh = skin.UpRight.second;
  const int64_t clw = skin.CtLeft.first, clh = skin.CtLeft.second;
  const int64_t crw = skin.CtRight.first, crh = skin.CtRight.second;
  const int64_t blw = skin.BtLeft.first, blh = skin.BtLeft.second;
  const int64_t bmw = skin.BtMid.first, bmh = skin.BtMid.second;
  const int64_t brw = skin.BtRight.first, brh = skin.BtRight.second;

  // A zero width skips a corner or horizontal edge, and a zero height skips a vertical edge. A
  // zero height anywhere else leaves an empty piece, which Copy drops.
  if (ulw != 0)
    emit.Copy(0, 0, ulw, ulh, 0, 0);
  // The top edge spans the canvas less both top corners. On a 500-wide canvas with corners 40 and
  // 60 wide, it covers 400 pixels from x 40.
  if (umw != 0)
    emit.Edge(true, w - ulw - urw, umw, ulw, 0, ulw + umw, umh, ulw, 0);
  // Right-side pieces come from the frame's right edge and sit against the canvas's right edge, so
  // frame and canvas may differ in size.
  if (urw != 0)
    emit.Copy(fw - urw, 0, fw, urh, w - urw, 0);
  if (clh != 0)
    emit.Edge(false, h - ulh - blh, clh, 0, ulh, clw, ulh + clh, 0, ulh);
  if (crh != 0)
    emit.Edge(false, h - urh - brh, crh, fw - crw, urh, fw, urh + crh, w - crw, urh);
  if (blw != 0)
    emit.Copy(0, fh - blh, blw, fh, 0, h - blh);
  if (bmw != 0)
    emit.Edge(true, w - blw - brw, bmw, blw, fh - bmh, blw + bmw, fh, blw, h - bmh);
  if (brw != 0)
    emit.Copy(fw - brw, fh - brh, fw, fh, w - brw, h - brh);
}

std::vector<PieceCopy> BorderPieces(const FrameSkin& skin, int frameWidth, int frameHeight, int canvasWidth,
                                    int canvasHeight) {
  std::vector<PieceCopy> pieces;
  ForEachBorderPiece(skin, frameWidth, frameHeight, canvasWidth, canvasHeight,
                     [&](const PieceCopy& piece) { pieces.push_back(piece); });
  return pieces;
}

}  // namespace ornalume
