// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string>

namespace ornalume {

// The rotation drop-down's item index: how Bitmap_Image is turned after loading.
enum RotationCode : int32_t {
  kRotateNone = 0,               // "不旋转"
  kRotateClockwise90 = 1,        // "顺90度"
  kRotateHalfTurn = 2,           // "顺180度"
  kRotateCounterClockwise90 = 3  // "逆90度"
};

// The resolution pane's text for a photo that could not be loaded.
inline constexpr const char* kLoadFailedText = "载入文件失败";

// Denominator (1, 2, 4 or 8) of the reduced JPEG decode for the preview, from the header's size
// swapped for a quarter turn: the larger of width / 800 and height / 600 picks it, a ratio of
// exactly 2, 4 or 8 already taking the smaller scale. A reduced photo thus stays at least
// 800 wide or 600 high.
int PreviewDecodeScale(int64_t headerWidth, int64_t headerHeight, int rotation);

// The status bar's colour depth text: "" for 0 bits, 2^bits up to 256, else 2^bits in units of
// 2^20 rounded half to even with "M" ("16M" for 24 bits); "" for depths beyond 2048 bits.
std::string ColourDepthText(int bits);

// The index pane: selected row + 1, "/", row count; the row is -1 when none is selected.
std::string PhotoIndexText(int selectedRow, int rowCount);

enum class PhotoLoadState { kNoRow, kFailed, kLoaded };

// The resolution pane: the header's size as shown ("4000x3000x16M"), empty with no row selected,
// the failure text after a failed load.
std::string PhotoResolutionText(PhotoLoadState state, int photoWidth, int photoHeight,
                                const std::string& depthLabel);

}  // namespace ornalume
