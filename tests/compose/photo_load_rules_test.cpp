// SPDX-License-Identifier: MIT
#include "compose/photo_load_rules.h"

#include <gtest/gtest.h>

namespace ornalume {
namespace {

// The cases show plain counts up to 8 bits; 9 to 19 bits show "0M" because the count in units of
// 2^20 truncates to zero; from 20 bits it is 2^(bits−20) followed by M, so 24 gives 16M. Zero and
// negative depths give empty text.
TEST(ColourDepthText, PowersOfTwoInUnitsUpToMega) {
  const std::pair<int, const char*> cases[] = {
      {0, ""},    {1, "2"},   {4, "16"},   {8, "256"},    {9, "0M"},          {16, "0M"},
      {19, "0M"}, {20, "1M"}, {24, "16M"}, {32, "4096M"}, {48, "268435456M"}, {64, "17592186044416M"},
      {-3, ""}};
  for (const auto& [bits, text] : cases)
    EXPECT_EQ(ColourDepthText(bits), text) << bits;
}

// Width reaching 1600 or height reaching 1200 is enough for scale 2, and 3200/2400 and 6400/4800
// give 4 and 8. A rotation of 1 or 3 swaps the sides first, so 1000x1300 turned once is judged as
// 1300x1000 and gets scale 1.
TEST(PreviewDecodeScale, ThresholdsBelongToTheSmallerScaleAfterTheQuarterTurnSwap) {
  struct Case {
    int w, h, rotation, scale;
  };
  const Case cases[] = {
      {1599, 1199, 0, 1}, {1600, 1200, 0, 2}, {1600, 10, 0, 2},   {10, 1200, 0, 2},   {3199, 2399, 0, 2},
      {3200, 2400, 0, 4}, {6399, 4799, 0, 4}, {6400, 4800, 0, 8}, {20000, 1, 0, 8},   {800, 600, 0, 1},
      {1000, 1300, 0, 2}, {1000, 1300, 2, 2}, {1000, 1300, 1, 1}, {1000, 1300, 3, 1}, {1200, 1600, 1, 2},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PreviewDecodeScale(c.w, c.h, c.rotation), c.scale)
        << c.w << "x" << c.h << " turned " << c.rotation;
  }
}

TEST(StatusTexts, IndexAndResolutionPanes) {
  // The shown index is one-based, so -1 (no selection) reads as 0.
  EXPECT_EQ(PhotoIndexText(-1, 5), "0/5");
  EXPECT_EQ(PhotoIndexText(2, 5), "3/5");
  EXPECT_EQ(PhotoIndexText(-1, 0), "0/0");
  // The header's size, not the reduced decode, with the depth when there is one.
  EXPECT_EQ(PhotoResolutionText(PhotoLoadState::kLoaded, 4000, 3000, ColourDepthText(24)), "4000x3000x16M");
  EXPECT_EQ(PhotoResolutionText(PhotoLoadState::kLoaded, 640, 480, ""), "640x480");
  EXPECT_EQ(PhotoResolutionText(PhotoLoadState::kFailed, 640, 480, "16M"), "载入文件失败");
  EXPECT_EQ(PhotoResolutionText(PhotoLoadState::kNoRow, 640, 480, "16M"), "");
}

}  // namespace
}  // namespace ornalume
