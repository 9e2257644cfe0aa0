// SPDX-License-Identifier: MIT
// Turned photos take the streamed load: rows go through the resampler (or straight to the canvas)
// as they are stored and land turned on the canvas, with the bytes of the usual road (load, turn
// the whole picture, shrink, compose, encode).
#include <gtest/gtest.h>

#include <filesystem>

#include "compose/codec_fixtures.h"
#include "compose/orientation.h"
#include "export/photo_pipeline.h"
#include "platform/collation.h"

namespace ornalume {
namespace {

using namespace ornalume::testing;
namespace fs = std::filesystem;

TEST(TurnedStream, TurnedPhotosStreamWithTheBytesOfTheUsualRoad) {
  TempDir dir;
  const std::string skin = dir.File("lib/Skin/");
  fs::create_directories(skin);
  fs::create_directories(dir.File("lib/Logo"));
  PngFixture picture;
  picture.width = picture.height = 90;
  for (int y = 0; y < 90; ++y) {
    Bytes row;
    for (int x = 0; x < 90; ++x)
      row.insert(row.end(), {uint8_t(x * 3), uint8_t(y * 2), uint8_t((x ^ y) * 5)});
    picture.rows.push_back(row);
  }
  WriteBytes(skin + "frame.png", MakePng(picture));
  const std::string definition =
      "[Skin]\nfile=frame.png\nupleft=30 30\nupmid=30 30\nupright=30 30\nctleft=30 30\nctright=30 30\n"
      "btleft=30 30\nbtmid=30 30\nbtright=30 30\n[Make]\npic_drawpt=30 30\nextraspace=60 60\n";
  WriteBytes(skin + "Border.INI", Bytes(definition.begin(), definition.end()));
  Collation collation;
  FrameCatalogue catalogue;
  ASSERT_EQ(LoadFrameCatalogue(catalogue, skin, collation), CatalogueLoadOutcome::Done);
  const std::vector<LogoEntry> logos = {{"无", ""}};
  const LibraryView library{&catalogue, skin, dir.File("lib/Logo/"), &logos};

  // Odd sizes, so that no axis divides evenly, and a tiny photo. Shrunk through the resampler
  // (Lanczos-3 and the plain stretch) or placed at full size; a BMP encoded once the canvas is
  // whole, and a JPEG whose blocks are encoded as the turned rows complete them.
  const std::pair<int, int> sizes[] = {{331, 197}, {7, 5}};
  struct Road {
    bool resize;
    ResizeFilter filter;
  };
  const Road roads[] = {{true, ResizeFilter::kPlainStretch}, {true, ResizeFilter::kLanczos3}, {false, {}}};
  int streamed = 0;
  int encodedAhead = 0;
  for (const auto& [width, height] : sizes) {
    for (const int orientation : {1, 2, 3, 4, 5, 6, 7, 8}) {
      JpegFixture jpeg;
      jpeg.width = width;
      jpeg.height = height;
      jpeg.samples = RgbSamples(PatternImage(width, height));
      jpeg.segments = {{0xE1, ExifWithOrientation(orientation, false)}};
      const std::string photo = dir.File("photo" + std::to_string(orientation) + ".jpg");
      WriteBytes(photo, MakeJpeg(jpeg));
      for (const int rotation : {0, 1, 3}) {
        // The bordered frame places the photo on the canvas; no frame shrinks it into the work
        // image, or places it as the whole canvas.
        for (const FrameRef frame : {FrameRef{1}, kFrameNone}) {
          for (const Road& road : roads) {
            for (const char* ext : {".BMP", ".JPG"}) {
              SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height) + " orientation " +
                           std::to_string(orientation) + " rotation " + std::to_string(rotation) + " frame " +
                           std::to_string(frame) + (road.resize ? " filter " : " full size ") +
                           std::to_string(static_cast<int>(road.filter)) + " " + ext);
              ExportOptions options;
              options.OutputExt = ext;
              options.KeepSize = false;
              options.ReSize = road.resize;
              options.NWidth = width > 100 ? 120 : 3;
              options.ReFilter = road.filter;
              const PhotoLook look(true, 0);

              PhotoPipeline stream(library, options, 2);
              stream.SetLook(look);
              stream.SetEncodeAhead(true);
              ASSERT_TRUE(stream.PlanStreamedLoad(photo, rotation, frame, 0, kLogoBottomRight, true));
              EXPECT_EQ(stream.Plan().feed.feed,
                        road.resize ? PhotoFeed::kStreamedShrink : PhotoFeed::kPlacedRows);
              EXPECT_EQ(stream.Plan().turn, CombineOrientation(orientation, rotation));
              ASSERT_EQ(stream.StreamedLoad(), PhotoPipeline::StreamOutcome::kDone);
              ASSERT_EQ(stream.Compose(), kRenderComposed);
              ASSERT_TRUE(stream.Encode().ok());
              ++streamed;
              // A turned photo placed on the canvas goes to a JPEG encoder area by area.
              if (std::string(ext) == ".JPG" && stream.Plan().turn != kOrientationNormal &&
                  stream.Plan().FeedsRowsIntoCanvas()) {
                EXPECT_EQ(stream.Plan().sink, PlanSink::kEncoderAreas);
                encodedAhead += stream.Plan().sink == PlanSink::kEncoderAreas;
              }

              PhotoPipeline usual(library, options, 2);
              usual.SetLook(look);
              ASSERT_TRUE(usual.Load(photo).ok());
              ASSERT_TRUE(usual.Turn(rotation));
              usual.PlanComposition(frame, 0, kLogoBottomRight, true);
              ASSERT_TRUE(usual.Shrink());
              ASSERT_EQ(usual.Compose(), kRenderComposed);
              ASSERT_TRUE(usual.Encode().ok());
              ASSERT_FALSE(usual.Encoded().empty());
              EXPECT_TRUE(stream.Encoded() == usual.Encoded());
            }
          }
        }
      }
    }
  }
  EXPECT_EQ(streamed, 2 * 8 * 3 * 2 * 3 * 2);
  EXPECT_GT(encodedAhead, 100);
}

}  // namespace
}  // namespace ornalume
