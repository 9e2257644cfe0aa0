// SPDX-License-Identifier: MIT
#include "compose/compose_overlay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "compose/blend.h"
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

// Blended band by band, the picture made only where its mask shows, a stretch gives the bytes of
// stretching the picture and its mask whole and blending them over the canvas: enlarged either
// pass first, shrunk, along one axis, and the plain stretch, with one thread and two.
TEST(ComposeTransparentFit, GivesTheBytesOfStretchingWholeThenBlending) {
  struct Case {
    int pictureW, pictureH, canvasW, canvasH;
    ResizeFilter filter;
  };
  const Case cases[] = {
      {60, 40, 337, 301, ResizeFilter::kLanczos3},
      {9, 300, 200, 310, ResizeFilter::kLanczos3},
      {300, 200, 90, 61, ResizeFilter::kLanczos3},
      {60, 40, 60, 301, ResizeFilter::kLanczos3},
      {60, 40, 337, 40, ResizeFilter::kLanczos3},
      {60, 40, 337, 301, ResizeFilter::kPlainStretch},
      // Tall enough that only some of the first pass's rows are kept at a time.
      {40, 300, 120, 2100, ResizeFilter::kLanczos3},
  };
  for (const Case& c : cases) {
    const RasterImage frame = MakeImage(c.pictureW, c.pictureH, At);
    // Clear inside, opaque at the rim and soft between, so whole runs of the canvas need no picture.
    const AlphaMask mask = MakeMask(c.pictureW, c.pictureH, [&](int x, int y) {
      const int inset = std::min({x, y, c.pictureW - 1 - x, c.pictureH - 1 - y});
      return uint8_t(inset < 2 ? 255 : inset < 6 ? 255 - inset * 40 : 0);
    });
    const RasterImage photo = MakeImage(c.canvasW - 20, c.canvasH - 10, [](int x, int y) {
      return Bgr{uint8_t(x * 3), uint8_t(y * 5), uint8_t(x ^ y)};
    });
    FrameSkin skin;
    skin.PicDrawPt = {10, 5};
    for (const int threads : {1, 2}) {
      const ResampleSettings settings{c.filter, threads};
      RasterImage stretched = frame;
      AlphaMask stretchedMask = mask;
      ASSERT_TRUE(ResampleWorkImage(stretched, c.canvasW, c.canvasH, settings));
      ASSERT_TRUE(ResampleWorkImage(stretchedMask, c.canvasW, c.canvasH, settings));
      RasterImage expected = WhiteCanvas(c.canvasW, c.canvasH);
      expected.Draw(photo, 10, 5);
      BlendWithMask(expected, {0, 0, c.canvasW, c.canvasH}, stretched, {0, 0, c.canvasW, c.canvasH},
                    stretchedMask);

      RasterImage canvas = WhiteCanvas(c.canvasW, c.canvasH);
      ASSERT_TRUE(ComposeTransparentFit(canvas, frame, mask, photo, skin, settings));
      EXPECT_TRUE(std::equal(canvas.Data(), canvas.Data() + canvas.ByteSize(), expected.Data()))
          << c.pictureW << "x" << c.pictureH << " -> " << c.canvasW << "x" << c.canvasH << " threads "
          << threads;
      // Band by band, as the rows of a photo arrive.
      RasterImage banded = WhiteCanvas(c.canvasW, c.canvasH);
      banded.Draw(photo, 10, 5);
      std::optional<OverlayRows> overlay =
          TransparentFitOverlayRows(frame, mask, c.canvasW, c.canvasH, settings);
      ASSERT_TRUE(overlay.has_value());
      PrepareOverlayAhead(*overlay);  // with two threads, made beside the caller from here on
      for (int y = 0; y < c.canvasH; y += 13)
        BlendOverlayRows(banded, *overlay, frame, mask, y, std::min(c.canvasH, y + 13));
      EXPECT_TRUE(std::equal(banded.Data(), banded.Data() + banded.ByteSize(), expected.Data()))
          << c.pictureW << "x" << c.pictureH << " -> " << c.canvasW << "x" << c.canvasH << " in bands";
    }
  }
}

}  // namespace
}  // namespace ornalume
