// SPDX-License-Identifier: MIT
#include "export/true_preview.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <set>

#include "compose/codec/image_reader.h"
#include "compose/codec/image_writer.h"
#include "compose/codec_fixtures.h"
#include "compose/image_compare.h"
#include "export/batch_run.h"
#include "platform/collation.h"

namespace ornalume {
namespace {

using namespace ornalume::testing;
namespace fs = std::filesystem;

class TruePreviewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    skin_ = dir_.File("lib/Skin/");
    logo_ = dir_.File("lib/Logo/");
    fs::create_directories(skin_);
    fs::create_directories(logo_);
    fs::create_directories(dir_.File("out"));
    ASSERT_TRUE(WriteBmp(skin_ + "plain.bmp", PatternImage(60, 60)).ok());
    const std::string ini =
        "[Skin]\nfile=plain.bmp\nupleft=10 10\nupmid=10 10\nupright=10 10\nctleft=10 10\nctright=10 10\n"
        "btleft=10 10\nbtmid=10 10\nbtright=10 10\n[Make]\npic_drawpt=10 10\nextraspace=20 20\n";
    WriteBytes(skin_ + "Plain.INI", Bytes(ini.begin(), ini.end()));
    ASSERT_EQ(LoadFrameCatalogue(catalogue_, skin_, collation_), CatalogueLoadOutcome::Done);
    // A half-transparent badge, so that scaling its opacity shows in the pixels.
    PngFixture png;
    png.width = 40;
    png.height = 20;
    png.color_type = 6;
    for (int y = 0; y < 20; ++y) {
      Bytes row;
      for (int x = 0; x < 40; ++x)
        row.insert(row.end(), {static_cast<uint8_t>(6 * x), 90, static_cast<uint8_t>(12 * y),
                               static_cast<uint8_t>(x < 20 ? 255 : 128)});
      png.rows.push_back(row);
    }
    WriteBytes(logo_ + "badge.png", MakePng(png));
    logos_ = {{"无", ""}, {"badge", logo_ + "badge.png"}};
    // A phone photo stored on its side.
    JpegFixture jpeg;
    jpeg.width = 300;
    jpeg.height = 200;
    jpeg.samples = RgbSamples(PatternImage(300, 200));
    jpeg.segments = {{0xE1, ExifWithOrientation(6, true)}};
    photo_ = dir_.File("phone.jpg");
    WriteBytes(photo_, MakeJpeg(jpeg));
  }

  TruePreviewRequest Request(const PhotoEntry& entry, const ExportOptions& options, const PhotoLook& look,
                             int viewWidth, int viewHeight) const {
    TruePreviewRequest r;
    r.generation = 1;
    r.photoPath = photo_;
    r.entry = entry;
    r.settings.Options = options;
    r.settings.Look = look;
    r.library.Folder = dir_.File("lib/");
    r.library.Catalogue = catalogue_;
    r.library.Logos = logos_;
    r.viewWidth = viewWidth;
    r.viewHeight = viewHeight;
    return r;
  }

  // What a real run writes for the photo, read back from its BMP file.
  RasterImage RunOutput(const PhotoEntry& entry, const ExportOptions& options, const PhotoLook& look) {
    PhotoList list;
    list.AddPhotoRow(photo_);
    list.Row(0).Entry = entry;
    const LibraryView library{&catalogue_, skin_, logo_, &logos_};
    RunSettings settings;
    settings.Options = options;
    settings.Look = look;
    BatchRun run(list, library, settings, [](int) { return 0; });
    EXPECT_EQ(run.Run({}).saved, 1);
    RasterImage written;
    EXPECT_TRUE(DecodeImage(run.OutputPathOf(0), written).ok());
    return written;
  }

  TempDir dir_;
  std::string skin_;
  std::string logo_;
  std::string photo_;
  Collation collation_;
  FrameCatalogue catalogue_;
  std::vector<LogoEntry> logos_;
};

TEST_F(TruePreviewTest, ShowsTheRunsOutputFileScaledToTheView) {
  ExportOptions options;
  options.OutputExt = ".BMP";
  options.OutputFolder = dir_.File("out");
  options.TargetCleared = true;  // each case overwrites the last one's file without asking
  options.KeepSize = false;
  ExportOptions resized = options;
  resized.ReSize = true;
  resized.NWidth = 150;
  resized.KeepSize = true;
  struct Case {
    const char* name;
    PhotoEntry entry;
    ExportOptions options;
    PhotoLook look;
    int outputWidth, outputHeight;
  };
  const Case cases[] = {
      // As stored, no resizing: 300 x 200 plus the 20 x 20 frame.
      {"plain", {true, 0, 1, 1, 7, true}, options, {false, 0}, 320, 220},
      // Upright (200 x 300) and then turned clockwise by the user: 300 x 200 again, but the other
      // way round; resized to 150 x 100 with the frame kept inside (photo 120 x 80), a logo at
      // 25 % of the photo's width.
      {"upright turned resized", {true, 1, 1, 1, 5, false}, resized, {true, 25}, 140, 100},
      // Upright and resized without a turn of its own: the run must not shrink the stored sideways
      // picture in one pass with the decode. 150 x 225 by width, the frame kept inside: 130 x 195.
      {"upright resized", {true, 0, 1, 1, 7, true}, resized, {true, 0}, 150, 215},
      // Upright only, logo on the photo at 10 %.
      {"upright", {true, 0, 1, 1, 2, true}, options, {true, 10}, 220, 320},
  };
  for (const Case& c : cases) {
    const RasterImage written = RunOutput(c.entry, c.options, c.look);
    ASSERT_EQ(written.Width(), c.outputWidth) << c.name;
    ASSERT_EQ(written.Height(), c.outputHeight) << c.name;
    for (auto [vw, vh] : {std::pair{120, 110}, std::pair{1000, 800}}) {
      const TruePreviewResult preview = RenderTruePreview(Request(c.entry, c.options, c.look, vw, vh), 2);
      ASSERT_EQ(preview.outcome, 0) << c.name;
      EXPECT_EQ(preview.outputWidth, c.outputWidth) << c.name;
      EXPECT_EQ(preview.outputHeight, c.outputHeight) << c.name;
      RasterImage expected;
      ASSERT_TRUE(FitToView(written, vw, vh, expected, 1));
      EXPECT_TRUE(testing_support::FuzzyImageEqual(preview.picture, expected))
          << c.name << " in " << vw << "x" << vh;
      // Within the view less its margin, and never enlarged.
      EXPECT_LE(preview.picture.Width(), std::min(vw - 20, c.outputWidth));
      EXPECT_LE(preview.picture.Height(), std::min(vh - 20, c.outputHeight));
    }
  }
}

TEST_F(TruePreviewTest, FitsByThePreviewsZoomAndRefusesAPhotoWithoutOneOutput) {
  const RasterImage composition = PatternImage(1600, 1200);
  RasterImage fitted;
  ASSERT_TRUE(FitToView(composition, 820, 620, fitted, 2));  // zoom 50
  EXPECT_EQ(fitted.Width(), 800);
  EXPECT_EQ(fitted.Height(), 600);
  ASSERT_TRUE(FitToView(composition, 5000, 5000, fitted, 2));
  EXPECT_TRUE(testing_support::FuzzyImageEqual(fitted, composition));

  // A frame still to be drawn at random, or a photo that cannot be read, gives no picture.
  ExportOptions options;
  TruePreviewResult result =
      RenderTruePreview(Request({true, 0, kFrameUnassigned, 0, 7, true}, options, {}, 800, 600), 1);
  EXPECT_EQ(result.outcome, kTruePreviewRandomFrame);
  EXPECT_EQ(result.outputWidth, 0);
  TruePreviewRequest missing = Request({true, 0, 1, 0, 7, true}, options, {}, 800, 600);
  missing.photoPath = dir_.File("gone.jpg");
  result = RenderTruePreview(missing, 1);
  EXPECT_EQ(result.outcome, OutcomeNumber(PhotoOutcome::kLoadFailed));
}

TEST_F(TruePreviewTest, WorkerHandsOverOnlyTheNewestRequest) {
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<uint64_t> delivered;
  bool hold = false;  // keeps the worker inside its hand-over, so a request can wait behind it
  TruePreviewWorker worker([&](TruePreviewResult r) {
    std::unique_lock lock(mutex);
    delivered.push_back(r.generation);
    changed.notify_all();
    changed.wait(lock, [&] { return !hold; });
  });
  ExportOptions options;
  const auto request = [&](uint64_t generation) {
    TruePreviewRequest r = Request({true, 0, 1, 1, 7, true}, options, {true, 0}, 400, 300);
    r.generation = generation;
    return r;
  };
  for (uint64_t g = 1; g <= 5; ++g)
    worker.Submit(request(g));
  worker.WaitIdle();
  {
    const std::lock_guard lock(mutex);
    ASSERT_FALSE(delivered.empty());
    EXPECT_EQ(delivered.back(), 5u);
    // A superseded request is dropped, never handed over after a newer one.
    EXPECT_TRUE(std::is_sorted(delivered.begin(), delivered.end()));
    EXPECT_EQ(std::set<uint64_t>(delivered.begin(), delivered.end()).size(), delivered.size());
    delivered.clear();
    hold = true;
  }
  // The user leaves the photo while a request waits behind one being handed over: the waiting
  // one is never worked on.
  worker.Submit(request(6));
  {
    std::unique_lock lock(mutex);
    changed.wait(lock, [&] { return !delivered.empty(); });
  }
  worker.Submit(request(7));
  worker.Cancel();
  {
    const std::lock_guard lock(mutex);
    hold = false;
  }
  changed.notify_all();
  worker.WaitIdle();
  const std::lock_guard lock(mutex);
  EXPECT_EQ(delivered, std::vector<uint64_t>{6});
}

}  // namespace
}  // namespace ornalume
