// SPDX-License-Identifier: MIT
// One plan, every feed: the same photo composed from its whole decoded picture and from its rows
// fed into the canvas (placed as decoded, turned as they come, or through the streaming resampler)
// must give the same canvas and the same file, for every frame drawing.
#include <gtest/gtest.h>

#include <cstring>

#include "export/photo_pipeline.h"
#include "stream_library_fixture.h"

namespace ornalume {
namespace {

using namespace ornalume::testing;

bool SameCanvas(const RasterImage& a, const RasterImage& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height())
    return false;
  for (int y = 0; y < a.Height(); ++y)
    if (std::memcmp(a.Row(y), b.Row(y), 3 * static_cast<size_t>(a.Width())) != 0)
      return false;
  return true;
}

class CompositionFeedTest : public StreamLibraryTest {
 protected:
  void SetUp() override {
    const std::string pieces =
        "upleft=30 20\nupmid=17 20\nupright=30 20\nctleft=30 13\nctright=30 13\n"
        "btleft=30 20\nbtmid=17 20\nbtright=30 20\n";
    WriteLibrary(
        {{"alpha.png", 90, 70, true}, {"opaque.png", 90, 70, false}},
        {
            {"B1Bordered.INI",
             "[Skin]\nfile=opaque.png\n" + pieces + "[Make]\npic_drawpt=21 14\nextraspace=40 31\n"},
            // The photo reaches past the canvas's left and top edges: only the whole picture can be placed.
            {"B2Past.INI",
             "[Skin]\nfile=opaque.png\n" + pieces + "[Make]\npic_drawpt=-6 -4\nextraspace=20 20\n"},
            {"B3Tiled.INI", "[Info]\ntype=transparent\n[Skin]\nfile=alpha.png\n" + pieces +
                                "[Make]\npic_drawpt=12 9\nextraspace=24 31\n"},
            {"B4Fit.INI", "[Info]\ntype=transparent_fit\n[Skin]\nfile=alpha.png\n" + pieces +
                              "[Make]\npic_drawpt=12 9\nextraspace=24 31\n"},
            // No alpha: the overlay composes nothing and the canvas stays white.
            {"B5Opaque.INI", "[Info]\ntype=transparent\n[Skin]\nfile=opaque.png\n" + pieces +
                                 "[Make]\npic_drawpt=12 9\nextraspace=24 31\n"},
            {"C1Colour.INI",
             "[Info]\ntype=canvas\n[Canvas]\nmargins=4 6 8 3\nbackground=#EEE8DD\ncorner_radius=12\n"
             "shadow=5\n[Caption]\nheight=12\n[Left]\nfont=DejaVu Sans\nline1=Sample\n"},
            {"C2Blur.INI", "[Info]\ntype=canvas\n[Canvas]\nmargins=6\nbackground=blur\ncorner_radius=4\n"},
        },
        31, 19, 330, 221);
  }
};

TEST_F(CompositionFeedTest, EveryFeedOfAPlanGivesTheSameCanvasAndFile) {
  struct Frame {
    const char* definition;  // nullptr: no frame
    FrameDrawing drawing;
  };
  const Frame frames[] = {
      {nullptr, FrameDrawing::kPhotoOnly},
      {"B1Bordered.INI", FrameDrawing::kBordered},
      {"B2Past.INI", FrameDrawing::kBordered},
      {"B3Tiled.INI", FrameDrawing::kTiledOverlay},
      {"B4Fit.INI", FrameDrawing::kStretchedOverlay},
      {"B5Opaque.INI", FrameDrawing::kTiledOverlay},
      {"C1Colour.INI", FrameDrawing::kCanvas},
      {"C2Blur.INI", FrameDrawing::kCanvas},
  };
  struct Mode {
    const char* name;
    bool shrink;
    int rotation;
  };
  const Mode modes[] = {{"placed", false, 0}, {"turned", false, 1},       {"half turned", false, 2},
                        {"shrunk", true, 0},  {"turned shrunk", true, 3}, {"half turned shrunk", true, 2}};
  // Encoded once the canvas is whole, as rows become final (PNG), or for JPEG also as areas of a
  // turned photo become final, in any order.
  struct Output {
    const char* ext;
    bool ahead;
  };
  const Output outputs[] = {{".BMP", false}, {".PNG", true}, {".JPG", true}};
  PhotoLook look;
  look.Text.Template = "{Width}x{Height}";
  look.Text.SizePercent = 10;
  look.Text.Position = kBottomCenter;
  int rowFeeds = 0;
  int areaFeeds = 0;
  for (const Frame& f : frames) {
    const FrameRef frame = f.definition ? FrameNamed(f.definition) : kFrameNone;
    for (const Mode& mode : modes) {
      for (const Output& output : outputs) {
        const bool encodeAhead = output.ahead;
        SCOPED_TRACE(std::string(f.definition ? f.definition : "no frame") + " " + mode.name + " " +
                     output.ext);
        ExportOptions options;
        options.OutputExt = output.ext;
        options.KeepSize = false;
        options.ReSize = mode.shrink;
        options.NWidth = 201;
        options.ReFilter = ResizeFilter::kLanczos3;

        PhotoPipeline whole(library_, options, 2);
        whole.SetLook(look);
        whole.SetEncodeAhead(encodeAhead);
        ASSERT_TRUE(whole.Load(photo_).ok());
        ASSERT_TRUE(whole.Turn(mode.rotation));
        whole.PlanComposition(frame, 1, kLogoBottomRight, true);
        EXPECT_EQ(whole.Plan().drawing, f.drawing);
        EXPECT_EQ(whole.Plan().feed.feed, PhotoFeed::kWholePicture);
        ASSERT_TRUE(whole.Shrink());
        ASSERT_EQ(whole.Compose(), kRenderComposed);
        const RasterImage wholeCanvas = whole.Canvas();
        ASSERT_TRUE(whole.Encode().ok());

        PhotoPipeline fed(library_, options, 2);
        fed.SetLook(look);
        fed.SetEncodeAhead(encodeAhead);
        const bool planned = fed.PlanStreamedLoad(photo_, mode.rotation, frame, 1, kLogoBottomRight, true);
        // A photo reaching past the canvas is placed whole, or shrunk through the resampler into
        // the work image and placed from there.
        const bool placeable = !(f.definition && std::string(f.definition) == "B2Past.INI");
        EXPECT_EQ(planned, mode.shrink || placeable);
        if (!planned)
          continue;
        ++rowFeeds;
        EXPECT_EQ(fed.Plan().feed.feed, mode.shrink ? PhotoFeed::kStreamedShrink : PhotoFeed::kPlacedRows);
        EXPECT_EQ(fed.Plan().canvas, whole.Plan().canvas);
        ASSERT_EQ(fed.StreamedLoad(), PhotoPipeline::StreamOutcome::kDone);
        ASSERT_EQ(fed.Compose(), kRenderComposed);
        // Rows are encoded as they become final only where they come into the canvas: in order,
        // or turned into a JPEG under a frame that lays nothing but the logo and text over them.
        const bool jpeg = std::string(output.ext) == ".JPG";
        const bool areas = jpeg && mode.rotation != 0 &&
                           (f.drawing == FrameDrawing::kPhotoOnly || f.drawing == FrameDrawing::kBordered);
        EXPECT_EQ(fed.EncodedDuringLoad(), encodeAhead && fed.Plan().FeedsRowsIntoCanvas() &&
                                               (fed.Plan().FinishesRowsInOrder() || areas));
        areaFeeds += fed.EncodedDuringLoad() && areas;
        if (!encodeAhead) {
          EXPECT_TRUE(SameCanvas(fed.Canvas(), wholeCanvas));
        }
        ASSERT_TRUE(fed.Encode().ok());
        EXPECT_TRUE(fed.Encoded() == whole.Encoded());
      }
    }
  }
  EXPECT_GT(rowFeeds, 40);
  EXPECT_GE(areaFeeds, 8);
}

}  // namespace
}  // namespace ornalume
