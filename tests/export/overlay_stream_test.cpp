// SPDX-License-Identifier: MIT
// Overlay frames laid over the photo band by band while it decodes, against the whole picture
// composed at once: the same bytes for every kind of overlay picture, logo place and text.
#include <gtest/gtest.h>

#include <filesystem>

#include "compose/codec_fixtures.h"
#include "compose/placement.h"
#include "export/photo_pipeline.h"
#include "platform/collation.h"

namespace ornalume {
namespace {

using namespace ornalume::testing;
namespace fs = std::filesystem;

// A frame picture whose alpha runs through clear, opaque and everything between, in runs long
// enough for the blend's shortcuts and short enough to change within a band of rows.
Bytes FramePng(int w, int h, bool alpha) {
  PngFixture fixture;
  fixture.width = w;
  fixture.height = h;
  fixture.color_type = alpha ? 6 : 2;
  for (int y = 0; y < h; ++y) {
    Bytes row;
    for (int x = 0; x < w; ++x) {
      row.insert(row.end(), {uint8_t(x * 7), uint8_t(y * 5), uint8_t((x ^ y) * 3)});
      if (alpha) {
        const int band = (x / 37 + y / 11) % 4;
        row.push_back(band == 0 ? 0 : band == 1 ? 255 : uint8_t((x * 13 + y * 29) & 255));
      }
    }
    fixture.rows.push_back(row);
  }
  return MakePng(fixture);
}

class OverlayStreamTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string skin = dir_.File("lib/Skin/");
    fs::create_directories(skin);
    fs::create_directories(dir_.File("lib/Logo"));
    WriteBytes(skin + "tiled.png", FramePng(90, 70, true));
    WriteBytes(skin + "opaque.png", FramePng(90, 70, false));
    WriteBytes(skin + "small.png", FramePng(97, 61, true));
    WriteBytes(skin + "large.png", FramePng(913, 677, true));
    // Pieces reaching well into the photo, as an overlay's do, and past the canvas's far edges.
    const std::string pieces =
        "upleft=40 30\nupmid=17 30\nupright=40 30\nctleft=40 13\nctright=40 13\n"
        "btleft=40 30\nbtmid=17 30\nbtright=40 30\n[Make]\npic_drawpt=12 9\nextraspace=24 31\n";
    const std::pair<const char*, std::string> frames[] = {
        {"A1Tiled.INI", "[Info]\ntype=transparent\n[Skin]\nfile=tiled.png\n" + pieces},
        {"A2TiledOpaque.INI", "[Info]\ntype=transparent\n[Skin]\nfile=opaque.png\n" + pieces},
        {"A3FitSmall.INI", "[Info]\ntype=transparent_fit\n[Skin]\nfile=small.png\n" + pieces},
        {"A4FitLarge.INI", "[Info]\ntype=transparent_fit\n[Skin]\nfile=large.png\n" + pieces},
        {"A5FitOpaque.INI", "[Info]\ntype=transparent_fit\n[Skin]\nfile=opaque.png\n" + pieces},
    };
    for (const auto& [name, text] : frames)
      WriteBytes(skin + name, Bytes(text.begin(), text.end()));
    ASSERT_EQ(LoadFrameCatalogue(catalogue_, skin, collation_), CatalogueLoadOutcome::Done);
    ASSERT_EQ(catalogue_.Count(), 5u);
    WriteBytes(dir_.File("lib/Logo/badge.png"), FramePng(41, 23, true));
    library_ = {&catalogue_, skin, dir_.File("lib/Logo/"), &logos_};

    JpegFixture photo;
    photo.width = 530;
    photo.height = 371;
    photo.samples = RgbSamples(PatternImage(530, 371));
    photo_ = dir_.File("photo.jpg");
    WriteBytes(photo_, MakeJpeg(photo));
  }

  FrameRef FrameNamed(const std::string& definition) const {
    for (size_t i = 1; i <= catalogue_.Count(); ++i) {
      const FrameSkin* skin = catalogue_.Find(static_cast<FrameRef>(i));
      if (skin != nullptr && skin->DefFile == definition)
        return static_cast<FrameRef>(i);
    }
    ADD_FAILURE() << definition;
    return 0;
  }

  TempDir dir_;
  Collation collation_;
  FrameCatalogue catalogue_;
  std::vector<LogoEntry> logos_ = {{"无", ""}, {"Badge", ""}};
  LibraryView library_;
  std::string photo_;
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
