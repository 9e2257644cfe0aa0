// SPDX-License-Identifier: MIT
// Overlay frames laid over the photo band by band while it decodes, against the whole picture
// composed at once: the same bytes for every kind of overlay picture, logo place and text.
#include <gtest/gtest.h>

#include "compose/placement.h"
#include "export/photo_pipeline.h"
#include "stream_library_fixture.h"

namespace ornalume {
namespace {

using namespace ornalume::testing;

class OverlayStreamTest : public StreamLibraryTest {
 protected:
  void SetUp() override {
    // Pieces reaching well into the photo, as an overlay's do, and past the canvas's far edges.
    const std::string pieces =
        "upleft=40 30\nupmid=17 30\nupright=40 30\nctleft=40 13\nctright=40 13\n"
        "btleft=40 30\nbtmid=17 30\nbtright=40 30\n[Make]\npic_drawpt=12 9\nextraspace=24 31\n";
    WriteLibrary({{"tiled.png", 90, 70, true},
                  {"opaque.png", 90, 70, false},
                  {"small.png", 97, 61, true},
                  {"large.png", 913, 677, true}},
                 {
                     {"A1Tiled.INI", "[Info]\ntype=transparent\n[Skin]\nfile=tiled.png\n" + pieces},
                     {"A2TiledOpaque.INI", "[Info]\ntype=transparent\n[Skin]\nfile=opaque.png\n" + pieces},
                     {"A3FitSmall.INI", "[Info]\ntype=transparent_fit\n[Skin]\nfile=small.png\n" + pieces},
                     {"A4FitLarge.INI", "[Info]\ntype=transparent_fit\n[Skin]\nfile=large.png\n" + pieces},
                     {"A5FitOpaque.INI", "[Info]\ntype=transparent_fit\n[Skin]\nfile=opaque.png\n" + pieces},
                 },
                 41, 23, 530, 371);
  }
};

TEST_F(OverlayStreamTest, StreamedOverlayWritesTheBytesOfTheWholePicture) {
  struct Case {
    const char* definition;
    LogoPosition logoPosition;
    bool logoOnPhoto;
    bool text;
  };
  const Case cases[] = {
      {"A1Tiled.INI", kLogoBottomRight, true, true},
      {"A1Tiled.INI", 1, false, false},
      {"A2TiledOpaque.INI", kLogoBottomRight, true, true},
      {"A3FitSmall.INI", 3, false, true},
      {"A3FitSmall.INI", kLogoBottomRight, true, false},
      {"A4FitLarge.INI", kLogoBottomRight, false, true},
      {"A5FitOpaque.INI", 1, true, true},
  };
  PhotoLook look;
  look.Text.Template = "{FileName} {Width}x{Height}";
  look.Text.SizePercent = 9;
  look.Text.Position = kBottomCenter;
  int streamedRoads = 0;
  for (const Case& c : cases) {
    for (const bool shrink : {false, true}) {
      for (const char* ext : {".PNG", ".JPG"}) {
        SCOPED_TRACE(std::string(c.definition) + (shrink ? " shrunk " : " full size ") + ext +
                     (c.text ? " with text" : ""));
        const FrameRef frame = FrameNamed(c.definition);
        ExportOptions options;
        options.OutputExt = ext;
        options.KeepSize = false;
        options.ReSize = shrink;
        options.NWidth = 301;
        PhotoLook photoLook = look;
        if (!c.text)
          photoLook.Text.Template.clear();

        PhotoPipeline streamed(library_, options, 2);
        streamed.SetLook(photoLook);
        streamed.SetEncodeAhead(true);
        ASSERT_TRUE(streamed.PlanStreamedLoad(photo_, 0, frame, 1, c.logoPosition, c.logoOnPhoto));
        EXPECT_EQ(streamed.Plan().feed.feed, shrink ? PhotoFeed::kStreamedShrink : PhotoFeed::kPlacedRows);
        ASSERT_EQ(streamed.StreamedLoad(), PhotoPipeline::StreamOutcome::kDone);
        // The overlay went the streamed road, not the whole picture's after the load.
        EXPECT_TRUE(streamed.EncodedDuringLoad());
        streamedRoads += streamed.EncodedDuringLoad();
        ASSERT_EQ(streamed.Compose(), kRenderComposed);
        ASSERT_TRUE(streamed.Encode().ok());

        // The whole picture: the photo decoded, shrunk, then composed in one piece.
        PhotoPipeline whole(library_, options, 2);
        whole.SetLook(photoLook);
        ASSERT_TRUE(whole.Load(photo_).ok());
        ASSERT_TRUE(whole.Turn(0));
        whole.PlanComposition(frame, 1, c.logoPosition, c.logoOnPhoto);
        ASSERT_TRUE(whole.Shrink());
        ASSERT_EQ(whole.Compose(), kRenderComposed);
        EXPECT_FALSE(whole.EncodedDuringLoad());
        ASSERT_TRUE(whole.Encode().ok());

        ASSERT_FALSE(whole.Encoded().empty());
        EXPECT_TRUE(streamed.Encoded() == whole.Encoded());
      }
    }
  }
  EXPECT_EQ(streamedRoads, 2 * 2 * static_cast<int>(std::size(cases)));
}

}  // namespace
}  // namespace ornalume
