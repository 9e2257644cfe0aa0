// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string>

#include "library/canvas_frame.h"

namespace ornalume {

struct IntPair {
  int32_t first = 0;
  int32_t second = 0;
  friend bool operator==(const IntPair&, const IntPair&) = default;
};

// A reference to a frame: -1 unassigned, 0 no frame ("(无)"), n >= 1 catalogue entry n - 1.
using FrameRef = int32_t;
inline constexpr FrameRef kFrameUnassigned = -1;
inline constexpr FrameRef kFrameNone = 0;

enum SkinKind : int32_t {
  kSkinBordered = 0,
  kSkinTransparent = 1,
  kSkinTransparentFit = 2,
  kSkinCanvas = 3,  // drawn from its definition alone: no frame picture
};

// One loaded frame definition. Texts are UTF-8 inside the program; DefFile and SkinFile are
// file names as found on disk, DispName was decoded from the side file's GBK bytes.
struct FrameSkin {
  std::string DefFile;
  std::string SkinFile;
  int32_t Direction = 0;
  int32_t SkinType = kSkinBordered;
  IntPair UpLeft, UpMid, UpRight, CtLeft, CtRight, BtLeft, BtMid, BtRight;
  int32_t StretchMode = 0;
  IntPair PicDrawPt;
  IntPair ExtraSpace;
  std::string DispName;
  bool Love = false;
  CanvasDesign Canvas;  // what a kind 3 frame draws; unused by the other kinds
};

}  // namespace ornalume
