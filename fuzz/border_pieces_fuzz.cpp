// SPDX-License-Identifier: MIT
// Frame definitions come from files anyone can edit: whatever numbers they hold, the border
// pieces must name only pixels of the frame picture and the compositions must stay on the canvas.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "compose/compose_bordered.h"
#include "compose/compose_overlay.h"
#include "compose/frame_pieces.h"

namespace {

class Reader {
 public:
  Reader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  int32_t Int() {
    int32_t v = 0;
    const size_t n = std::min(sizeof v, size_ - pos_);
    std::memcpy(&v, data_ + pos_, n);
    pos_ += n;
    // Mostly small numbers, sometimes any 32-bit value.
    return (v & 0x40000000) != 0 ? v : v % 80;
  }
  int Size() { return 1 + static_cast<int>(static_cast<uint32_t>(Int()) % 64); }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace ornalume;
  Reader in(data, size);
  FrameSkin skin;
  for (IntPair* piece : {&skin.UpLeft, &skin.UpMid, &skin.UpRight, &skin.CtLeft, &skin.CtRight, &skin.BtLeft,
                         &skin.BtMid, &skin.BtRight, &skin.PicDrawPt}) {
    piece->first = in.Int();
    piece->second = in.Int();
  }
  const int fw = in.Size(), fh = in.Size(), cw = in.Size(), ch = in.Size();
  ForEachBorderPiece(skin, fw, fh, cw, ch, [&](const PieceCopy& p) {
    const bool inside = p.src.left >= 0 && p.src.top >= 0 && p.src.right <= fw && p.src.bottom <= fh &&
                        p.src.Width() > 0 && p.src.Height() > 0;
    const bool reaches = p.dx < cw && p.dy < ch && p.dx + p.src.Width() > 0 && p.dy + p.src.Height() > 0;
    if (!inside || !reaches)
      std::abort();
  });
  RasterImage frame, photo, canvas;
  AlphaMask mask;
  if (!frame.Resize(fw, fh) || !mask.Resize(fw, fh) || !canvas.Resize(cw, ch) || !photo.Resize(fh, fw))
    return 0;
  frame.FillAll({1, 2, 3});
  mask.FillAll(200);
  photo.FillAll({4, 5, 6});
  canvas.FillAll(kWhite);
  ComposeBordered(canvas, frame, photo, skin);
  ComposeTransparent(canvas, frame, mask, photo, skin);
  (void)ComposeTransparentFit(canvas, frame, mask, photo, skin, {static_cast<ResizeFilter>(size % 2), 1});
  return 0;
}
