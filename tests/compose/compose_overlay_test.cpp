// SPDX-License-Identifier: MIT
#include "compose/compose_overlay.h"

#include <gtest/gtest.h>

#include "compose/compose_bordered.h"
#include "image_compare.h"

namespace ornalume {
namespace {

using testing_support::FuzzyImageEqual;
using testing_support::MakeImage;
using testing_support::MakeMask;

constexpr Bgr kRed{0, 0, 255};

Bgr At(int x, int y) {
  return Bgr{uint8_t(x), uint8_t(y), uint8_t((x >> 8) | ((y >> 8) << 2))};
}

RasterImage WhiteCanvas(int w, int h) {
  RasterImage canvas;
  EXPECT_TRUE(canvas.Resize(w, h));
  canvas.FillAll(kWhite);
  return canvas;
}

FrameSkin RingSkin() {
  FrameSkin skin;
  skin.UpLeft = skin.UpRight = skin.BtLeft = skin.BtRight = {8, 8};
  skin.UpMid = skin.BtMid = {5, 8};
  skin.CtLeft = skin.CtRight = {8, 5};
  return skin;
}

TEST(ComposeTransparent, ClearMaskLeavesThePhotoAndOpaqueMaskCopiesLikeTheBorderedFrame) {
  const RasterImage frame = MakeImage(24, 24, At);
  const RasterImage photo = MakeImage(30, 20, [](int x, int y) {
    return Bgr{uint8_t(x * 3), uint8_t(y * 5), 200};
  });
  FrameSkin skin = RingSkin();
  skin.PicDrawPt = {4, 6};

  RasterImage clear = WhiteCanvas(41, 33);
  ComposeTransparent(clear, frame, MakeMask(24, 24, [](int, int) { return uint8_t{0}; }), photo, skin);
  RasterImage photoOnly = WhiteCanvas(41, 33);
  photoOnly.Draw(photo, 4, 6);
  EXPECT_TRUE(FuzzyImageEqual(clear, photoOnly));

  // Opaque everywhere: every piece replaces what lies under it, exactly as an opaque copy. The
  // bordered frame draws its photo last, so it gets one placed off the canvas to compare borders.
  RasterImage opaque = WhiteCanvas(41, 33);
  skin.PicDrawPt = {41, 33};
  ComposeTransparent(opaque, frame, MakeMask(24, 24, [](int, int) { return uint8_t{255}; }), photo, skin);
  RasterImage bordered = WhiteCanvas(41, 33);
  ComposeBordered(bordered, frame, photo, skin);
  EXPECT_TRUE(FuzzyImageEqual(opaque, bordered));

  // With the photo under the border, the border covers it and the photo shows inside.
  RasterImage covered = WhiteCanvas(41, 33);
  skin.PicDrawPt = {0, 0};
  const RasterImage bigPhoto = MakeImage(41, 33, [](int, int) { return kRed; });
  ComposeTransparent(covered, frame, MakeMask(24, 24, [](int, int) { return uint8_t{255}; }), bigPhoto, skin);
  EXPECT_EQ(covered.Pixel(2, 2), At(2, 2));
  EXPECT_EQ(covered.Pixel(20, 16), kRed);
}

TEST(ComposeTransparentFit, StretchesThePictureTwiceAcrossAndThriceDown) {
  RasterImage frame = MakeImage(600, 400, At);
  // Opaque on the left half of the picture, clear on the right.
  AlphaMask mask = MakeMask(600, 400, [](int x, int) { return uint8_t(x < 300 ? 255 : 0); });
  FrameSkin skin;
  skin.PicDrawPt = {100, 50};
  const RasterImage photo = MakeImage(1000, 1100, [](int, int) { return kRed; });
  RasterImage canvas = WhiteCanvas(1200, 1200);
  ASSERT_TRUE(ComposeTransparentFit(canvas, frame, mask, photo, skin, {ResizeFilter::kPlainStretch, 2}));
  // The stretch is the blend's own: the library's picture stays as it was loaded.
  EXPECT_EQ(frame.Width(), 600);
  EXPECT_EQ(mask.Height(), 400);
  const RasterImage expected = MakeImage(1200, 1200, [](int x, int y) {
    if (x < 600)
      return At(x / 2, y / 3);
    return x < 1100 && y >= 50 && y < 1150 ? kRed : kWhite;
  });
  EXPECT_TRUE(FuzzyImageEqual(canvas, expected));
}

TEST(ComposeTransparentFit, SameSizeBlendsThePictureUnchanged) {
  const RasterImage original = MakeImage(30, 20, At);
  RasterImage frame = original;
  AlphaMask mask = MakeMask(30, 20, [](int, int) { return uint8_t{128}; });
  RasterImage canvas = WhiteCanvas(30, 20);
  const RasterImage photo = MakeImage(30, 20, [](int, int) { return Bgr{}; });
  ASSERT_TRUE(ComposeTransparentFit(canvas, frame, mask, photo, FrameSkin{}, {ResizeFilter::kLanczos3, 1}));
  EXPECT_TRUE(FuzzyImageEqual(frame, original));
  // Over black, opacity 128 gives (128 s + 255) >> 8 of each byte.
  const RasterImage expected = MakeImage(30, 20, [](int x, int y) {
    const Bgr s = At(x, y);
    const auto half = [](int v) { return uint8_t((128 * v + 255) >> 8); };
    return Bgr{half(s.b), half(s.g), half(s.r)};
  });
  EXPECT_TRUE(FuzzyImageEqual(canvas, expected));
}

}  // namespace
}  // namespace ornalume
