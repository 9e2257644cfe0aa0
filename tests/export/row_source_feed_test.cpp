// SPDX-License-Identifier: MIT
// PNG, TIFF and WebP photos fed to the composition by rows: for every kind of file the row readers
// take and every feed (placed, turned, shrunk, turned and shrunk; encoded ahead or not), the plan
// takes the row road and the file written is the one the whole picture gives. Files the row
// readers leave alone, and files cut short, end as the whole road ends them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compose/colour_fixtures.h"
#include "compose/phone_fixtures.h"
#include "export/photo_pipeline.h"
#include "stream_library_fixture.h"

namespace ornalume {
namespace {

using namespace ornalume::testing;

constexpr int kWidth = 83;
// Taller than the TIFF reader's band of 64 rows, so a picture stored bottom up is read in pieces.
constexpr int kHeight = 131;

// Rows of a PNG or TIFF fixture from the pattern: `samples` of `bytes` each per pixel (grey takes
// green; 16-bit samples spread the 8-bit value over both bytes, high byte first).
std::vector<Bytes> PatternRows(int samples, int bytes) {
  const RasterImage image = PatternImage(kWidth, kHeight);
  std::vector<Bytes> rows;
  for (int y = 0; y < kHeight; ++y) {
    Bytes row;
    for (int x = 0; x < kWidth; ++x) {
      const Bgr p = image.Pixel(x, y);
      const uint8_t values[4] = {samples == 1 ? p.g : p.r, p.g, p.b, uint8_t(x * 9 + y)};
      for (int s = 0; s < samples; ++s) {
        row.push_back(values[s]);
        if (bytes == 2)
          row.push_back(uint8_t(values[s] ^ (x + y)));
      }
    }
    rows.push_back(row);
  }
  return rows;
}

Bytes Png(int colourType, int depth, const Bytes& icc = {}, bool interlaced = false) {
  PngFixture png;
  png.width = kWidth;
  png.height = kHeight;
  png.color_type = colourType;
  png.bit_depth = depth;
  png.interlaced = interlaced;
  png.icc = icc;
  if (colourType == 3) {
    for (int i = 0; i < 256; ++i)
      png.palette.insert(png.palette.end(), {uint8_t(i), uint8_t(255 - i), uint8_t(i * 7)});
    for (int y = 0; y < kHeight; ++y) {
      Bytes row;
      for (int x = 0; x < kWidth; ++x)
        row.push_back(uint8_t(x * 3 + y * 5));
      png.rows.push_back(row);
    }
  } else {
    const int samples = colourType == 0 ? 1 : colourType == 4 ? 2 : colourType == 6 ? 4 : 3;
    png.rows = PatternRows(samples, depth / 8);
  }
  // EXIF and XMP go along to the output as the whole road's do.
  const Bytes exif = ExifWithOrientation(1, false);
  png.exif.assign(exif.begin() + 6, exif.end());
  png.xmp = "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"/>";
  return MakePng(png);
}

Bytes Tiff16() {
  TiffRowsFixture tiff;
  tiff.width = kWidth;
  tiff.bits = 16;
  tiff.samples = 3;
  tiff.photometric = 2;
  tiff.rows = PatternRows(3, 2);
  tiff.icc = AdobeRgbProfile();
  return MakeTiffRows(tiff);
}

struct Source {
  const char* name;
  Bytes bytes;
  bool rows = true;  // the row readers take it
  // The file may carry opacity: a canvas frame, which draws the photo through it, takes it whole.
  bool transparent = false;
};

class RowSourceFeedTest : public StreamLibraryTest {
 protected:
  void SetUp() override {
    const std::string pieces =
        "upleft=30 20\nupmid=17 20\nupright=30 20\nctleft=30 13\nctright=30 13\n"
        "btleft=30 20\nbtmid=17 20\nbtright=30 20\n";
    WriteLibrary({{"opaque.png", 90, 70, false}},
                 {
                     {"B1Bordered.INI",
                      "[Skin]\nfile=opaque.png\n" + pieces + "[Make]\npic_drawpt=21 14\nextraspace=40 31\n"},
                     {"C1Colour.INI",
                      "[Info]\ntype=canvas\n[Canvas]\nmargins=4 6 8 3\nbackground=#EEE8DD\ncorner_radius=12\n"
                      "shadow=5\n"},
                 },
                 31, 19, kWidth, kHeight);
  }

  std::string Write(const std::string& name, const Bytes& bytes) {
    const std::string path = dir_.File(name);
    WriteBytes(path, bytes);
    return path;
  }
};

void ExpectSameSource(const SourceInfo& a, const SourceInfo& b) {
  EXPECT_EQ(a.segments, b.segments);
  EXPECT_EQ(a.icc_profile, b.icc_profile);
  EXPECT_EQ(a.colour_converted, b.colour_converted);
  EXPECT_EQ(a.density, b.density);
  EXPECT_EQ(a.left_out, b.left_out);
}

TEST_F(RowSourceFeedTest, EveryRowSourceAndFeedWritesTheFileOfTheWholePicture) {
  const RasterImage pattern = PatternImage(kWidth, kHeight);
  const Bytes adobe = AdobeRgbProfile();
  const Bytes exif6 = ExifWithOrientation(6, false);
  const std::vector<Source> sources = {
      {"rgb8.png", Png(2, 8)},
      {"rgb16.png", Png(2, 16)},
      {"palette.png", Png(3, 8)},
      {"grey.png", Png(0, 8)},
      {"grey16.png", Png(0, 16)},
      {"profile.png", Png(2, 8, adobe)},
      {"alpha.png", Png(6, 8), true, true},
      {"greyalpha16.png", Png(4, 16), true, true},
      {"interlaced.png", Png(2, 8, {}, true), false},
      {"lossy.webp", MakeWebp(pattern, false)},
      {"lossless.webp", MakeWebp(pattern, true), false},
      {"alpha.webp", MakeWebp(pattern, false, true), true, true},
      {"profile.webp", MakeWebpWithProfile(pattern, adobe, Bytes(exif6.begin() + 6, exif6.end()), {}, false)},
      // Lossless: the decoder holds the whole picture anyway, so the file is read whole.
      {"lossless-profile.webp", MakeWebpWithProfile(pattern, adobe), false},
      {"striped.tif", MakeTiff(pattern, false, true)},
      {"grey.tif", MakeTiff(pattern, true, false)},
      {"tiled.tif", MakeTiledTiff(pattern, 32)},
      {"rgb16.tif", Tiff16()},
      // Turned by the camera: the reader flips, the sink turns what is left (with AutoOrient).
      {"flipped3.tif", MakeTiff(pattern, false, true, 3)},
      {"turned6.tif", MakeTiff(pattern, false, false, 6)},
      {"turned8.tif", MakeTiff(pattern, false, true, 8)},
  };
  struct Mode {
    const char* name;
    bool shrink;
    int rotation;
  };
  const Mode modes[] = {
      {"placed", false, 0}, {"turned", false, 1}, {"shrunk", true, 0}, {"turned shrunk", true, 3}};
  int rowFeeds = 0;
  for (const Source& source : sources) {
    const std::string photo = Write(source.name, source.bytes);
    for (const char* definition : {"B1Bordered.INI", "C1Colour.INI"}) {
      const FrameRef frame = FrameNamed(definition);
      const bool canvas = std::string(definition) == "C1Colour.INI";
      for (const Mode& mode : modes) {
        for (const bool encodeAhead : {false, true}) {
          SCOPED_TRACE(std::string(source.name) + " " + definition + " " + mode.name +
                       (encodeAhead ? " encoded ahead" : ""));
          ExportOptions options;
          options.OutputExt = encodeAhead ? ".JPG" : ".PNG";
          options.KeepSize = false;
          options.ReSize = mode.shrink;
          options.NWidth = 57;
          options.ReFilter = ResizeFilter::kLanczos3;
          const PhotoLook look(true, 0);

          PhotoPipeline whole(library_, options, 2);
          whole.SetLook(look);
          whole.SetEncodeAhead(encodeAhead);
          ASSERT_TRUE(whole.Load(photo).ok());
          ASSERT_TRUE(whole.Turn(mode.rotation));
          whole.PlanComposition(frame, 1, kLogoBottomRight, true);
          ASSERT_TRUE(whole.Shrink());
          ASSERT_EQ(whole.Compose(), kRenderComposed);
          ASSERT_TRUE(whole.Encode().ok());

          PhotoPipeline fed(library_, options, 2);
          fed.SetLook(look);
          fed.SetEncodeAhead(encodeAhead);
          const bool planned = fed.PlanStreamedLoad(photo, mode.rotation, frame, 1, kLogoBottomRight, true);
          EXPECT_EQ(planned, source.rows && !(canvas && source.transparent));
          if (!planned)
            continue;
          ++rowFeeds;
          EXPECT_EQ(fed.Plan().feed.feed, mode.shrink ? PhotoFeed::kStreamedShrink : PhotoFeed::kPlacedRows);
          EXPECT_EQ(fed.Plan().turn, whole.Plan().turn);
          ASSERT_EQ(fed.StreamedLoad(), PhotoPipeline::StreamOutcome::kDone);
          ASSERT_EQ(fed.Compose(), kRenderComposed);
          // A JPEG takes a turned photo under a bordered frame area by area.
          EXPECT_EQ(fed.EncodedDuringLoad(),
                    encodeAhead && (fed.Plan().FinishesRowsInOrder() || (!canvas && fed.Plan().turn != 1)));
          ASSERT_TRUE(fed.Encode().ok());
          EXPECT_TRUE(fed.Encoded() == whole.Encoded());
          ExpectSameSource(fed.Source(), whole.Source());
        }
      }
    }
  }
  EXPECT_GT(rowFeeds, 200);
}

TEST_F(RowSourceFeedTest, AFileCutShortFailsAsTheWholeRoadFailsIt) {
  const RasterImage pattern = PatternImage(kWidth, kHeight);
  const std::vector<std::pair<const char*, Bytes>> files = {
      {"cut.png", Png(2, 8)},
      {"cut.webp", MakeWebp(pattern, true)},
      {"cut.tif", MakeTiff(pattern, false, false)},
  };
  for (const auto& [name, bytes] : files) {
    for (const bool shrink : {false, true}) {
      SCOPED_TRACE(std::string(name) + (shrink ? " shrunk" : " placed"));
      const std::string photo = Write(name, Bytes(bytes.begin(), bytes.begin() + bytes.size() * 2 / 3));
      ExportOptions options;
      options.OutputExt = ".JPG";
      options.KeepSize = false;
      options.ReSize = shrink;
      options.NWidth = 57;
      PhotoPipeline whole(library_, options, 2);
      EXPECT_FALSE(whole.Load(photo).ok());
      PhotoPipeline fed(library_, options, 2);
      fed.SetEncodeAhead(true);
      if (fed.PlanStreamedLoad(photo, 0, FrameNamed("B1Bordered.INI"), 1, kLogoBottomRight, true)) {
        EXPECT_EQ(fed.StreamedLoad(), PhotoPipeline::StreamOutcome::kLoadFailed);
        EXPECT_TRUE(fed.Encoded().empty());
      }
    }
  }
}

}  // namespace
}  // namespace ornalume
