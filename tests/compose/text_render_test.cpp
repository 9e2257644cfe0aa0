// SPDX-License-Identifier: MIT
#include "compose/text/text_render.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "compose/image_compare.h"

namespace ornalume {
namespace {

using testing_support::FuzzyImageEqual;

// Asks fontconfig for the file that best matches a font pattern, after applying the
// configuration's and the default substitutions. It returns an empty string when nothing matches
// or the match has no file entry, and it frees both patterns either way.
std::string FontFile(const char* pattern) {
  FcPattern* p = FcNameParse(reinterpret_cast<const FcChar8*>(pattern));
  FcConfigSubstitute(nullptr, p, FcMatchPattern);
  FcDefaultSubstitute(p);
  FcResult result;
  FcPattern* match = FcFontMatch(nullptr, p, &result);
  FcChar8* file = nullptr;
  std::string path;
  if (match != nullptr && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch)
    path = reinterpret_cast<const char*>(file);
  if (match != nullptr)
    FcPatternDestroy(match);
  FcPatternDestroy(p);
  return path;
}

// Adds up every coverage value in the mask, so the tests can compare how much ink two drawings
// carry.
int64_t InkSum(const AlphaMask& a) {
  int64_t sum = 0;
  for (int y = 0; y < a.Height(); ++y) {
    for (int x = 0; x < a.Width(); ++x)
      sum += a.At(x, y);
  }
  return sum;
}

// "Hill" drawn glyph by glyph with FreeType alone: unhinted outlines moved to the pen's
// fractional place, pens advanced by the font's own advances (the face has no kerning for these
// pairs). The coverage lands on a plane with the pen starting at (penX, baseline).
AlphaMask FreeTypeReference(const std::string& file, const char* text, double pixelSize, int width,
                            int height, int penX, int baseline) {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  AlphaMask plane;
  EXPECT_TRUE(plane.Resize(width, height));
  plane.FillAll(0);
  EXPECT_EQ(FT_Init_FreeType(&library), 0);
  EXPECT_EQ(FT_New_Face(library, file.c_str(), 0, &face), 0);
  // The size is given in 26.6 fixed point at 72 dpi, so one point is one pixel: 37.5 px becomes
  // 2400.
  EXPECT_EQ(FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(pixelSize * 64), 72, 72), 0);
  // The pen is kept in 1/64 pixel, so fractional advances add up without rounding between glyphs.
  FT_Pos pen = int64_t{penX} * 64;
  for (const char* c = text; *c != '\0'; ++c) {
    const FT_UInt glyph = FT_Get_Char_Index(face, static_cast<FT_ULong>(*c));
    EXPECT_EQ(FT_Load_Glyph(face, glyph, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP), 0);
    // Only the fractional part of the pen (pen & 63) moves the outline, so the bitmap carries the
    // sub-pixel place. The whole pixels are added to left below. For example, a pen of 1000 moves
    // the outline 40/64 and gives a left of 15 + bitmap_left.
    FT_Outline_Translate(&face->glyph->outline, pen & 63, 0);
    EXPECT_EQ(FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL), 0);
    const FT_Bitmap& bm = face->glyph->bitmap;
    const int left = static_cast<int>(pen >> 6) + face->glyph->bitmap_left;
    // bitmap_top counts upward from the baseline, so the bitmap's first row lies that far above
    // the baseline.
    const int top = baseline - face->glyph->bitmap_top;
    for (unsigned r = 0; r < bm.rows; ++r) {
      for (unsigned col = 0; col < bm.width; ++col) {
        uint8_t& d = plane.Row(top + static_cast<int>(r))[left + static_cast<int>(col)];
        // Taking the maximum rather than the sum keeps overlapping glyph bitmaps at or below 255.
        // Rows are stepped by pitch, not width.
        d = std::max(d, bm.buffer[r * static_cast<unsigned>(bm.pitch) + col]);
      }
    }
    // The advance is unhinted and in 26.6 units, so the next glyph starts at the exact fractional
    // place.
    pen += face->glyph->advance.x;
  }
  FT_Done_Face(face);
  FT_Done_FreeType(library);
  return plane;
}

TEST(TextRender, LatinTextMatchesFreeTypeDrawingItGlyphByGlyph) {
  const std::string file = FontFile("DejaVu Sans");
  ASSERT_NE(file.find("DejaVuSans.ttf"), std::string::npos) << file;
  TextRenderer renderer;
  TextStyle style;
  style.family = "DejaVu Sans";
  style.pixelSize = 37.5;
  style.colour = {10, 20, 30};
  const TextPicture picture = renderer.Render("Hill", style);
  ASSERT_FALSE(picture.Empty());
  EXPECT_EQ(renderer.FontFilesFor("Hill", style), std::vector<std::string>{file});
  // The reference is laid at the picture's own originX and baseline, so only the coverage is
  // compared, not the placement.
  const AlphaMask expected = FreeTypeReference(file, "Hill", 37.5, picture.alpha.Width(),
                                               picture.alpha.Height(), picture.originX, picture.baseline);
  EXPECT_TRUE(FuzzyImageEqual(picture.alpha, expected));
  // The picture is tight around the ink and the colour is flat.
  EXPECT_GT(InkSum(picture.alpha), 0);
  for (int y = 0; y < picture.colour.Height(); ++y) {
    for (int x = 0; x < picture.colour.Width(); ++x)
      ASSERT_EQ(picture.colour.Pixel(x, y), (Bgr{10, 20, 30}));
  }
  EXPECT_EQ(picture.lines, 1);
  EXPECT_GT(picture.ascent, 0);
  EXPECT_GT(picture.descent, 0);
  // The line height may fall one pixel short of ascent plus descent, which leaves room for
  // rounding each of them.
  EXPECT_GE(picture.lineHeight, picture.ascent + picture.descent - 1);
}

TEST(TextRender, ChineseAndLatinInOneLineComeFromTheirOwnFonts) {
  TextRenderer renderer;
  TextStyle style;
  style.pixelSize = 40;
  const std::vector<std::string> files = renderer.FontFilesFor("EOS R5 拍摄于杭州", style);
  // The files come back in text order: the Latin face first, then the face that covers the Chinese
  // characters.
  ASSERT_EQ(files.size(), 2u);
  EXPECT_NE(files[0].find("DejaVuSans"), std::string::npos);
  EXPECT_NE(files[1].find("wqy-zenhei"), std::string::npos);
  // Every Chinese character is drawn: the mixed line is as wide as its two halves together.
  const TextPicture mixed = renderer.Render("EOS 拍摄", style);
  const TextPicture latin = renderer.Render("EOS ", style);
  const TextPicture chinese = renderer.Render("拍摄", style);
  ASSERT_FALSE(mixed.Empty() || latin.Empty() || chinese.Empty());
  // Advances are compared within one pixel and ink within 1% of the mixed line's ink, which allows
  // for rounding where the two runs meet.
  EXPECT_NEAR(mixed.advance, latin.advance + chinese.advance, 1);
  EXPECT_NEAR(static_cast<double>(InkSum(mixed.alpha)),
              static_cast<double>(InkSum(latin.alpha) + InkSum(chinese.alpha)),
              0.01 * static_cast<double>(InkSum(mixed.alpha)));
}

TEST(TextRender, OpacityBoldAndShadow) {
  TextRenderer renderer;
  TextStyle style;
  style.pixelSize = 48;
  const TextPicture plain = renderer.Render("Ag 光", style);
  style.opacity = 128;
  const TextPicture faint = renderer.Render("Ag 光", style);
  ASSERT_EQ(faint.alpha.Width(), plain.alpha.Width());
  for (int y = 0; y < plain.alpha.Height(); ++y) {
    for (int x = 0; x < plain.alpha.Width(); ++x)
      ASSERT_EQ(faint.alpha.At(x, y), (plain.alpha.At(x, y) * 128 + 127) / 255);
  }
  // Bold: the Latin face has a bold cut, the Chinese one is emboldened; both carry more ink.
  style.opacity = 255;
  style.bold = true;
  for (const char* text : {"Ag", "光"}) {
    style.bold = false;
    const TextPicture regular = renderer.Render(text, style);
    style.bold = true;
    const TextPicture bold = renderer.Render(text, style);
    // Bold must carry more than 10% extra ink. The factor is taken in integers as ×11/10.
    EXPECT_GT(InkSum(bold.alpha), InkSum(regular.alpha) * 11 / 10) << text;
    EXPECT_GE(bold.advance, regular.advance) << text;
  }
  style.bold = false;
  style.shadow = true;
  style.colour = kWhite;
  const TextPicture shaded = renderer.Render("Ag 光", style);
  // A shadow offset below and right of the ink makes the picture wider than the plain one.
  ASSERT_GT(shaded.alpha.Width(), plain.alpha.Width());
  EXPECT_GT(InkSum(shaded.alpha), InkSum(plain.alpha));
  // Below and right of the ink, the shadow is dark and partly transparent.
  int darkPixels = 0;
  for (int y = 0; y < shaded.alpha.Height(); ++y) {
    for (int x = 0; x < shaded.alpha.Width(); ++x) {
      const uint8_t a = shaded.alpha.At(x, y);
      // Shadow pixels are the partly transparent ones whose red is under 32. White text, whose red
      // is 255, cannot be counted here.
      if (a > 0 && a < 128 && shaded.colour.Pixel(x, y).r < 32)
        ++darkPixels;
    }
  }
  EXPECT_GT(darkPixels, 100);
}

TEST(TextRender, EmptyTextsDrawNothing) {
  TextRenderer renderer;
  // Strings of only spaces, tabs or line breaks leave no ink, so each one counts as empty.
  for (const char* text : {"", " ", "\n\n", "\t "})
    EXPECT_TRUE(renderer.Render(text, TextStyle{}).Empty()) << '"' << text << '"';
  // Invalid UTF-8 is drawn as replacement characters, not dropped or read past.
  EXPECT_FALSE(renderer.Render("\xFF\xE4\xB8", TextStyle{}).Empty());
}

TEST(TextRender, LinesAlignWithinTheWidestLine) {
  TextRenderer renderer;
  TextStyle style;
  style.pixelSize = 30;
  const TextPicture one = renderer.Render("WWWW", style);
  style.align = TextAlign::kRight;
  const TextPicture two = renderer.Render("WWWW\nW", style);
  EXPECT_EQ(two.lines, 2);
  EXPECT_EQ(two.advance, one.advance);
  // The second line's ink lies under the right end of the first.
  const int secondTop = two.baseline + two.lineHeight - two.ascent;
  int leftmost = two.alpha.Width();
  for (int y = std::max(0, secondTop); y < two.alpha.Height(); ++y) {
    for (int x = 0; x < two.alpha.Width(); ++x) {
      if (two.alpha.At(x, y) > 0)
        leftmost = std::min(leftmost, x);
    }
  }
  // With right alignment, the one "W" on the second line must start past two thirds of the widest
  // line's advance.
  EXPECT_GT(leftmost, two.originX + two.advance * 2 / 3);
}

TEST(TextRender, SizeFollowsTheShortSide) {
  // The size is the percentage of the shorter side: 5% of 4000 is 200, whichever way the photo is
  // turned.
  EXPECT_DOUBLE_EQ(TextPixelSize(5, 6000, 4000), 200);
  EXPECT_DOUBLE_EQ(TextPixelSize(5, 4000, 6000), 200);
  // Sizes that come out below 1 are raised to 1, and very large ones are capped at 8192.
  EXPECT_DOUBLE_EQ(TextPixelSize(0, 6000, 4000), 1);
  EXPECT_DOUBLE_EQ(TextPixelSize(100, 0, 0), 1);
  EXPECT_DOUBLE_EQ(TextPixelSize(1e9, 60000, 40000), 8192);
}

TEST(TextRender, DrawingClipsOnEverySideWithoutShiftingThePicture) {
  TextRenderer renderer;
  TextStyle style;
  style.pixelSize = 24;
  style.colour = {0, 0, 255};
  const TextPicture picture = renderer.Render("Zoë", style);
  ASSERT_FALSE(picture.Empty());
  const int w = picture.colour.Width();
  const int h = picture.colour.Height();
  // The same drawing on a large canvas, cut out, is what a small canvas shows at every offset.
  RasterImage big;
  ASSERT_TRUE(big.Resize(3 * w, 3 * h));
  big.FillAll({200, 200, 200});
  // Drawing at (w, h) puts the picture in the centre cell of a 3×3 canvas, so it is clipped on no
  // side.
  DrawTextPicture(big, picture, w, h);
  for (const auto& [dx, dy] : {std::pair{-w / 2, -h / 2}, {w / 2, h / 2}, {-w / 3, h / 4}, {w - 1, h - 1}}) {
    RasterImage small;
    ASSERT_TRUE(small.Resize(w, h));
    small.FillAll({200, 200, 200});
    DrawTextPicture(small, picture, dx, dy);
    RasterImage expected;
    ASSERT_TRUE(expected.Resize(w, h));
    // The small canvas drawn at (dx, dy) should match the big canvas from (w-dx, h-dy) onward.
    // There the picture, drawn at w, lands at dx again.
    expected.CopyRectFrom(big, {w - dx, h - dy, 2 * w - dx, 2 * h - dy}, 0, 0);
    EXPECT_TRUE(FuzzyImageEqual(small, expected)) << dx << "," << dy;
  }
  // Only the rows asked for are touched.
  RasterImage stripe;
  ASSERT_TRUE(stripe.Resize(w, h));
  stripe.FillAll({200, 200, 200});
  // Only rows from h/2 up to h are drawn. The last two arguments give the row range, as in the
  // band tests.
  DrawTextPicture(stripe, picture, 0, 0, h / 2, h);
  RasterImage whole;
  ASSERT_TRUE(whole.Resize(w, h));
  whole.FillAll({200, 200, 200});
  DrawTextPicture(whole, picture, 0, 0);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x)
      ASSERT_EQ(stripe.Pixel(x, y), (y < h / 2 ? Bgr{200, 200, 200} : whole.Pixel(x, y))) << x << "," << y;
  }
}

}  // namespace
}  // namespace ornalume
