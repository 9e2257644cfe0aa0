// SPDX-License-Identifier: MIT
#include "compose/orientation.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "compose/codec/image_reader.h"
#include "compose/codec/tiff_codec.h"
#include "compose/codec_fixtures.h"
#include "compose/rotate.h"

namespace ornalume {
namespace {

using testing::Bytes;

// Six pixels told apart by letter; rows of a picture are written "ABC/DEF".
Bgr Colour(char letter) {
  // i runs from 0 to 5 for A to F. Two channels move 40 apart in opposite directions and the third
  // alternates, so A gives (0,255,10) and F gives (200,55,200), and all six colours differ.
  const int i = letter - 'A';
  return Bgr{static_cast<uint8_t>(40 * i), static_cast<uint8_t>(255 - 40 * i),
             static_cast<uint8_t>(i % 2 ? 200 : 10)};
}

// Width is the length before the first slash. Height is (length + 1) / (width + 1), because every
// row but the last is followed by a slash: "ABC/DEF" gives w = 3 and h = 8/4 = 2. The index
// y*(w+1)+x skips the slashes.
RasterImage Picture(const std::string& rows) {
  const size_t width = rows.find('/');
  const int w = static_cast<int>(width == std::string::npos ? rows.size() : width);
  const int h = static_cast<int>((rows.size() + 1) / (w + 1));
  RasterImage image;
  EXPECT_TRUE(image.Resize(w, h));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      image.SetPixel(x, y, Colour(rows[static_cast<size_t>(y * (w + 1) + x)]));
  return image;
}

// The reverse of Picture. A colour that is not one of A to F reads as '?', so a lost or mixed
// pixel shows in the string.
std::string Letters(const RasterImage& image) {
  std::string rows;
  for (int y = 0; y < image.Height(); ++y) {
    if (y > 0)
      rows += '/';
    for (int x = 0; x < image.Width(); ++x) {
      char found = '?';
      for (char c = 'A'; c <= 'F'; ++c)
        if (image.Pixel(x, y) == Colour(c))
          found = c;
      rows += found;
    }
  }
  return rows;
}

// The stored picture "ABC/DEF" as a viewer shows it upright, drawn by hand for each code.
struct UprightCase {
  int orientation;
  const char* upright;
};
// Codes 0 and 9 lie outside 1 to 8 and must leave the picture as stored.
constexpr UprightCase kUpright[] = {
    {1, "ABC/DEF"},  {2, "CBA/FED"},  {3, "FED/CBA"},  {4, "DEF/ABC"}, {5, "AD/BE/CF"},
    {6, "DA/EB/FC"}, {7, "FC/EB/DA"}, {8, "CF/BE/AD"}, {0, "ABC/DEF"}, {9, "ABC/DEF"},
};

TEST(Orientation, EveryCodeMovesThePixelsAsAViewerShowsThem) {
  RasterImage scratch;
  for (const UprightCase& c : kUpright) {
    RasterImage image = Picture("ABC/DEF");
    // Odd codes get a scratch image and even codes get none, so both ways of calling
    // ApplyOrientation run on the same table. One scratch image is reused across all cases.
    ASSERT_TRUE(ApplyOrientation(image, c.orientation, c.orientation % 2 ? &scratch : nullptr));
    EXPECT_EQ(Letters(image), c.upright) << "orientation " << c.orientation;
    // Only codes 5 to 8 turn the 3x2 picture into 2x3, so a width of 2 marks exactly the codes
    // that swap sides.
    EXPECT_EQ(OrientationSwapsSides(c.orientation), image.Width() == 2) << c.orientation;
    // OrientationTurns must be true exactly for the codes that change the picture; 0 and 9 are not
    // turns.
    EXPECT_EQ(OrientationTurns(c.orientation), std::string(c.upright) != "ABC/DEF") << c.orientation;
  }
}

// A photo turned row by row as it decodes must come out as the whole-picture steps make it.
TEST(Orientation, PlacingEachPixelOnceEqualsTheCameraTurnThenTheQuarterTurns) {
  // All 8 codes times 4 quarter turns gives 32 combinations.
  for (int orientation = 1; orientation <= 8; ++orientation) {
    for (int rotation = 0; rotation < 4; ++rotation) {
      RasterImage stepwise = Picture("ABC/DEF");
      ASSERT_TRUE(ApplyOrientation(stepwise, orientation));
      ASSERT_TRUE(RotateQuarterTurns(stepwise, rotation));
      // CombineOrientation folds both steps into one code, so PlaceAfterOrientation can put each
      // stored pixel directly where it ends up.
      const int code = CombineOrientation(orientation, rotation);
      const RasterImage stored = Picture("ABC/DEF");
      RasterImage placed;
      // Sized from the stepwise result, because an odd number of quarter turns swaps the sides.
      ASSERT_TRUE(placed.Resize(stepwise.Width(), stepwise.Height()));
      for (int y = 0; y < stored.Height(); ++y) {
        for (int x = 0; x < stored.Width(); ++x) {
          // Each stored pixel is written once. If two pixels were sent to the same place, or a
          // place were missed, the letter strings would differ.
          const PixelPlace at = PlaceAfterOrientation(code, stored.Width(), stored.Height(), x, y);
          placed.SetPixel(at.x, at.y, stored.Pixel(x, y));
        }
      }
      EXPECT_EQ(Letters(placed), Letters(stepwise))
          << "orientation " << orientation << ", rotation " << rotation;
    }
  }
}

// Rows placed turned a block at a time land where the whole picture's turn puts them, and not a
// byte beside the place changes: a quarter turn moves its pixels 4 bytes at a time.
TEST(Orientation, RowsPlacedTurnedInBlocksEqualTheWholeTurnAndStayInTheirPlace) {
  // The sizes include 1x1, odd sizes and a width over 32, so the blocks split the rows unevenly.
  for (const auto& [width, height] : {std::pair{1, 1}, {2, 3}, {5, 7}, {33, 17}}) {
    RasterImage stored;
    ASSERT_TRUE(stored.Resize(width, height));
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        stored.SetPixel(x, y, Bgr{uint8_t(x * 7 + 1), uint8_t(y * 11 + 2), uint8_t((x ^ y) * 5 + 3)});
    for (int orientation = 1; orientation <= 8; ++orientation) {
      RasterImage whole = stored;
      ASSERT_TRUE(ApplyOrientation(whole, orientation));
      // Block 8 on a height of 17 leaves a last band of 1 row. Block 32 covers every height here
      // in a single call.
      for (const int block : {1, 2, 3, 8, 32}) {
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height) + " orientation " +
                     std::to_string(orientation) + " block " + std::to_string(block));
        // The place sits 2 pixels in from every edge of a canvas filled with a guard colour.
        constexpr int kMargin = 2;
        constexpr Bgr kGuard{0xA5, 0x5A, 0xC3};
        RasterImage canvas;
        ASSERT_TRUE(canvas.Resize(whole.Width() + 2 * kMargin, whole.Height() + 2 * kMargin));
        canvas.FillAll(kGuard);
        // Points at the pixel at (kMargin, kMargin). Pixels take 3 bytes, so the column offset is
        // 3*kMargin bytes.
        uint8_t* place = canvas.Row(kMargin) + 3 * kMargin;
        for (int top = 0; top < height; top += block) {
          // The last band may be shorter than block.
          const int rows = std::min(block, height - top);
          std::vector<const uint8_t*> source;
          for (int i = 0; i < rows; ++i)
            source.push_back(stored.Row(top + i));
          // The band's top row index lets the call work out where the band lands in the turned
          // picture. The canvas stride makes each written row step over the whole canvas width.
          PlaceRowsTurned(orientation, width, height, top, source.data(), rows, place, canvas.Stride());
        }
        bool same = true;
        for (int y = 0; y < canvas.Height(); ++y) {
          for (int x = 0; x < canvas.Width(); ++x) {
            const bool inside =
                x >= kMargin && y >= kMargin && x < kMargin + whole.Width() && y < kMargin + whole.Height();
            // Inside the place, each pixel must equal the whole-picture turn. Outside it, the
            // guard colour must be untouched, which catches any write past the place's edges.
            same = same && canvas.Pixel(x, y) == (inside ? whole.Pixel(x - kMargin, y - kMargin) : kGuard);
          }
        }
        EXPECT_TRUE(same);
      }
    }
  }
}

TEST(Orientation, TiffPhotosComeOutUprightAfterTheReadersOwnStep) {
  testing::TempDir dir;
  for (const UprightCase& c : kUpright) {
    // Only codes 1 to 8 are written into files.
    if (c.orientation < 1 || c.orientation > 8)
      continue;
    char name[16];
    // The 16 bytes easily hold "o8.tif" and its NUL.
    std::snprintf(name, sizeof name, "o%d.tif", c.orientation);
    const std::string path = dir.File(name);
    testing::WriteBytes(path, testing::MakeTiff(Picture("ABC/DEF"), false, false, c.orientation));
    // The code read back from the file must be the one written into it.
    ASSERT_EQ(ReadPhotoOrientation(path), c.orientation);
    RasterImage image;
    ASSERT_TRUE(DecodeImage(path, image).ok());
    // OrientationAfterDecode gives what is still to do after the TIFF decoder's own step. Applying
    // the full code again would turn the picture twice.
    ASSERT_TRUE(ApplyOrientation(image, OrientationAfterDecode(ImageFileType::Tiff, c.orientation)));
    EXPECT_EQ(Letters(image), c.upright) << "orientation " << c.orientation;
  }
}

// The reader takes a tall picture in bands of rows: one stored bottom up (3, 4, 7, 8) must come
// out whole, not each band flipped in its place.
TEST(Orientation, TiffPhotosTallerThanABandComeOutUprightWhole) {
  // 211 rows makes a picture taller than one band, so the reader takes it in several bands.
  const RasterImage stored = testing::PatternImage(37, 211);
  for (int orientation = 1; orientation <= 8; ++orientation) {
    RasterImage decoded;
    ASSERT_TRUE(DecodeTiffMemory(testing::MakeTiff(stored, false, true, orientation), decoded).ok());
    ASSERT_TRUE(ApplyOrientation(decoded, OrientationAfterDecode(ImageFileType::Tiff, orientation)));
    RasterImage upright = stored;
    ASSERT_TRUE(ApplyOrientation(upright, orientation));
    // A maximum difference of zero means every pixel matches exactly.
    EXPECT_EQ(testing::MaxDifference(decoded, upright), 0) << "orientation " << orientation;
  }
}

TEST(Orientation, ReadsTheFirstExifOfAJpegAndNothingElse) {
  testing::TempDir dir;
  testing::JpegFixture fixture;
  fixture.width = 8;
  fixture.height = 8;
  fixture.samples = testing::RgbSamples(testing::PatternImage(8, 8));
  // The start of the XMP namespace text in an APP1 payload. Placed before the EXIF, it makes the
  // reader skip an APP1 segment that is not EXIF.
  const Bytes xmp = {'h', 't', 't', 'p', ':', '/', '/', 'n', 's', '.', 'a', 'd', 'o', 'b', 'e'};
  const Bytes comment = {'h', 'i'};
  struct Case {
    const char* name;
    std::vector<JpegSegment> segments;
    int expected;
  };
  const Case cases[] = {
      {"none.jpg", {}, 1},
      {"six_mm.jpg", {{0xE1, testing::ExifWithOrientation(6, true)}}, 6},
      {"eight_ii.JPG", {{0xE1, testing::ExifWithOrientation(8, false)}}, 8},
      {"after_xmp_and_comment.jpeg",
       {{0xFE, comment}, {0xE1, xmp}, {0xE2, Bytes(300, 7)}, {0xE1, testing::ExifWithOrientation(5, false)}},
       5},
      {"out_of_range.jpg", {{0xE1, testing::ExifWithOrientation(9, true)}}, 1},
      {"zero.jpg", {{0xE1, testing::ExifWithOrientation(0, true)}}, 1},
  };
  // Only the segments change between cases. A file without EXIF, or with code 9 or 0, reads as 1.
  for (const Case& c : cases) {
    fixture.segments = c.segments;
    testing::WriteBytes(dir.File(c.name), testing::MakeJpeg(fixture));
    EXPECT_EQ(ReadPhotoOrientation(dir.File(c.name)), c.expected) << c.name;
  }

  // Cut inside the EXIF segment, a JPEG under a PNG's name, a missing file: all read as upright.
  fixture.segments = {{0xE1, testing::ExifWithOrientation(6, true)}};
  const Bytes whole = testing::MakeJpeg(fixture);
  // Cut 30 bytes in, inside the EXIF segment.
  testing::WriteBytes(dir.File("cut.jpg"), Bytes(whole.begin(), whole.begin() + 30));
  // Holds orientation 6 but reads as 1, so the reader does not look for JPEG EXIF in a file named
  // as a PNG.
  testing::WriteBytes(dir.File("jpeg_named.png"), whole);
  for (const char* name : {"cut.jpg", "jpeg_named.png", "missing.jpg"})
    EXPECT_EQ(ReadPhotoOrientation(dir.File(name)), 1) << name;
}

TEST(Orientation, OnlyTheTiffReaderHasDoneAPartBeforehand) {
  for (int o = 1; o <= 8; ++o) {
    // For JPEG and PNG the whole code is still to be applied after decoding.
    EXPECT_EQ(OrientationAfterDecode(ImageFileType::Jpeg, o), o);
    EXPECT_EQ(OrientationAfterDecode(ImageFileType::Png, o), o);
  }
  // A code outside 1 to 8 becomes 1.
  EXPECT_EQ(OrientationAfterDecode(ImageFileType::Jpeg, 12), 1);
}

}  // namespace
}  // namespace ornalume
