// SPDX-License-Identifier: MIT
// Canvas frames in a batch run: a JPEG photo is decoded straight onto the canvas (or through the
// resampler into it) and, for JPEG output, encoded while it loads; a PNG of the same pixels takes
// the usual road. Both must give the same picture.
#include <gtest/gtest.h>

#include <filesystem>

#include "compose/codec/image_reader.h"
#include "compose/codec/png_codec.h"
#include "compose/codec_fixtures.h"
#include "export/batch_run.h"
#include "export/run_setup.h"
#include "platform/collation.h"

namespace ornalume {
namespace {

using namespace ornalume::testing;
namespace fs = std::filesystem;

class CanvasRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(dir_.File("lib/Skin"));
    fs::create_directories(dir_.File("lib/Logo"));
    fs::create_directories(dir_.File("photos"));
    PngFixture mark;
    mark.width = 30;
    mark.height = 20;
    mark.color_type = 6;
    for (int y = 0; y < 20; ++y) {
      Bytes row;
      for (int x = 0; x < 30; ++x)
        row.insert(row.end(), {200, 50, 10, static_cast<uint8_t>((x * 9 + y * 5) & 255)});
      mark.rows.push_back(row);
    }
    WriteBytes(dir_.File("lib/Logo/Mark.PNG"), MakePng(mark));
    logos_ = {{"无", ""}, {"Mark", dir_.File("lib/Logo/Mark.PNG")}};

    // The same pixels as a JPEG and as a PNG.
    JpegFixture jpeg;
    jpeg.width = 301;
    jpeg.height = 203;
    jpeg.samples = RgbSamples(PatternImage(301, 203));
    WriteBytes(dir_.File("photos/p.jpg"), MakeJpeg(jpeg));
    RasterImage decoded;
    ASSERT_TRUE(DecodeImage(dir_.File("photos/p.jpg"), decoded).ok());
    std::FILE* png = std::fopen(dir_.File("photos/p.png").c_str(), "wb");
    ASSERT_NE(png, nullptr);
    ASSERT_TRUE(EncodePngFile(png, decoded).ok());
    std::fclose(png);
  }

  void Frame(const std::string& body) {
    const std::string ini = "[Info]\ntype=canvas\n" + body;
    WriteBytes(dir_.File("lib/Skin/Card.INI"), Bytes(ini.begin(), ini.end()));
    ASSERT_EQ(LoadFrameCatalogue(catalogue_, dir_.File("lib/Skin/"), collation_), CatalogueLoadOutcome::Done);
    library_ = {&catalogue_, dir_.File("lib/Skin/"), dir_.File("lib/Logo/"), &logos_};
  }

  // The photo through a run of one; the picture it wrote, decoded.
  RasterImage Run(const std::string& photo, const ExportOptions& base, LogoRef logo) {
    PhotoList list;
    list.AddPhotoRow(dir_.File("photos/" + photo));
    list.Row(0).Entry = {true, 0, 1, logo, 7, true};
    ExportOptions options = base;
    options.OutputFolder = dir_.File("out-" + photo);
    fs::create_directories(options.OutputFolder);
    RunSettings settings;
    settings.Options = options;
    BatchRun run(list, library_, settings, [](int) { return 0; });
    const RunSummary summary = run.Run({});
    EXPECT_EQ(summary.saved, 1) << photo;
    RasterImage out;
    EXPECT_TRUE(DecodeImage(run.OutputPathOf(0), out).ok()) << photo;
    return out;
  }

  TempDir dir_;
  Collation collation_;
  FrameCatalogue catalogue_;
  std::vector<LogoEntry> logos_;
  LibraryView library_;
};

TEST_F(CanvasRunTest, EveryRoadGivesTheSamePicture) {
  const char* frames[] = {
      // Drawn before the photo arrives; corners rounded and a logo on them as the rows come in.
      "[Canvas]\nmargins=4 6 8 3\nshape=4:5\nbackground=#EEE8DD\ncorner_radius=12\nshadow=5\n"
      "shadow_offset=1 2\n[Caption]\nheight=12\n[Left]\nfont=DejaVu Sans\nline1=Sample\n",
      // The band drawn beside the decode comes first here.
      "[Canvas]\nmargins=3\nbackground=#102030\n[Caption]\nplace=above\nheight=15\n[Right]\n"
      "font=DejaVu Sans\nline1=Top\ncolour1=#FFFFFF\n",
      // Made from the photo: drawn once it is there.
      "[Canvas]\nmargins=6\nshape=1:1\nbackground=blur\ncorner_radius=4\n",
      "[Canvas]\nmargins=2\nbackground=average\n[Caption]\nplace=above\nheight=10\n",
  };
  struct Mode {
    const char* name;
    bool keepSize;
    bool resize;
  };
  const Mode modes[] = {{"as it is", false, false}, {"shrunk", false, true}, {"keep size", true, false}};
  for (const char* frame : frames) {
    Frame(frame);
    for (const Mode& mode : modes) {
      for (const char* ext : {".JPG", ".BMP"}) {
        for (const LogoRef logo : {0, 1}) {
          ExportOptions options;
          options.OutputExt = ext;
          options.KeepSize = mode.keepSize;
          options.ReSize = mode.resize;
          options.ReFilter = ResizeFilter::kLanczos3;
          options.NWidth = 180;
          const RasterImage streamed = Run("p.jpg", options, logo);
          const RasterImage usual = Run("p.png", options, logo);
          ASSERT_EQ(streamed.Width(), usual.Width());
          ASSERT_EQ(streamed.Height(), usual.Height());
          EXPECT_EQ(MaxDifference(streamed, usual), 0) << frame << mode.name << ext << logo;
        }
      }
    }
  }
}

TEST_F(CanvasRunTest, APhotoWhoseDataCannotBeReadIsFramedWithANote) {
  // An EXIF segment whose first directory lies far beyond it.
  JpegFixture jpeg;
  jpeg.width = 64;
  jpeg.height = 48;
  jpeg.samples = RgbSamples(PatternImage(64, 48));
  jpeg.segments = {
      JpegSegment{0xE1, {'E', 'x', 'i', 'f', 0, 0, 'I', 'I', 42, 0, 0xF0, 0xFF, 0xFF, 0x7F, 0, 0, 0, 0}}};
  WriteBytes(dir_.File("photos/broken.jpg"), MakeJpeg(jpeg));
  Frame("[Canvas]\nbackground=#FFFFFF\n[Caption]\nheight=20\n[Left]\nline1={Model}\n");
  for (const char* ext : {".JPG", ".BMP"}) {
    PhotoList list;
    list.AddPhotoRow(dir_.File("photos/broken.jpg"));
    list.Row(0).Entry = {true, 0, 1, 0, 7, true};
    RunSettings settings;
    settings.Options.OutputExt = ext;
    settings.Options.KeepSize = false;
    settings.Options.OutputFolder = dir_.File("out-broken");
    fs::create_directories(settings.Options.OutputFolder);
    BatchRun run(list, library_, settings, [](int) { return 0; });
    EXPECT_EQ(run.Run({}).saved, 1) << ext;
    EXPECT_EQ(list.Row(0).Note, kMetadataUnreadableNote) << ext;
    RasterImage out;
    ASSERT_TRUE(DecodeImage(run.OutputPathOf(0), out).ok());
    EXPECT_EQ(out.Height(), 48 + 10);
  }
}

TEST_F(CanvasRunTest, KeepSizeHoldsPhotoAndCanvasToTheTarget) {
  // A 301 x 203 photo in a 1:1 frame with 5 % margins keeps 203 x 203: the photo shrinks to fit.
  Frame("[Canvas]\nmargins=5\nshape=1:1\n");
  ExportOptions options;
  options.OutputExt = ".BMP";
  options.KeepSize = true;
  const RasterImage kept = Run("p.jpg", options, 0);
  EXPECT_EQ(kept.Width(), 203);
  EXPECT_EQ(kept.Height(), 203);
  options.KeepSize = false;
  const RasterImage grown = Run("p.jpg", options, 0);
  EXPECT_EQ(grown.Width(), 321);
  EXPECT_EQ(grown.Height(), 321);
}

}  // namespace
}  // namespace ornalume
