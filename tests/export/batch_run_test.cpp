// SPDX-License-Identifier: MIT
#include "export/batch_run.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <new>
#include <set>

#include "compose/codec/image_header.h"
#include "compose/codec/image_reader.h"
#include "compose/codec/image_writer.h"
#include "compose/codec_fixtures.h"
#include "platform/collation.h"

namespace ornalume {
namespace {

using namespace ornalume::testing;
namespace fs = std::filesystem;

const JpegSegment kComment{0xFE, {'o', 'u', 'r', 's'}};

class BatchRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    skin_ = dir_.File("lib/Skin/");
    fs::create_directories(skin_);
    fs::create_directories(dir_.File("lib/Logo"));
    fs::create_directories(dir_.File("photos"));
    RasterImage frame = PatternImage(60, 60);
    ASSERT_TRUE(WriteBmp(skin_ + "plain.bmp", frame).ok());
    // A bordered frame adding 20 x 20 around the photo.
    WriteText(
        skin_ + "Plain.INI",
        "[Skin]\nfile=plain.bmp\nupleft=10 10\nupmid=10 10\nupright=10 10\nctleft=10 10\nctright=10 10\n"
        "btleft=10 10\nbtmid=10 10\nbtright=10 10\n[Make]\npic_drawpt=10 10\nextraspace=20 20\n");
    WriteText(skin_ + "Wide.INI",
              "[Skin]\nfile=plain.bmp\nupleft=10 10\n[Make]\npic_drawpt=30 0\nextraspace=60 0\n");
    Reload();
  }

  void WriteText(const std::string& path, const std::string& text) {
    WriteBytes(path, Bytes(text.begin(), text.end()));
  }

  void Reload() {
    ASSERT_EQ(LoadFrameCatalogue(catalogue_, skin_, collation_), CatalogueLoadOutcome::Done);
    library_ = {&catalogue_, skin_, dir_.File("lib/Logo/"), &logos_};
  }

  std::string Photo(const std::string& name, int w, int h) {
    JpegFixture fixture;
    fixture.width = w;
    fixture.height = h;
    fixture.samples = RgbSamples(SmoothImage(w, h));
    fixture.segments = {kComment};
    const std::string path = dir_.File("photos/" + name);
    WriteBytes(path, MakeJpeg(fixture));
    list_.AddPhotoRow(path);
    return path;
  }

  // Photos without settings get the default frame, no logo (at the bottom right, on the photo).
  RunSummary Run(const ExportOptions& options, FrameRef defaultFrame = 1, RunCallbacks callbacks = {}) {
    RunSettings settings;
    settings.Options = options;
    settings.DefaultFrame = defaultFrame;
    settings.DefaultLogo = {kLogoNone, kLogoBottomRight, true};
    BatchRun run(list_, library_, settings, [this](int n) {
      if (++draws_ == failingDraw_)
        throw std::bad_alloc();  // as a plane copy running out of memory inside one photo's work
      return n - 1;
    });
    run.SetWriteFault(fault_);
    RunSummary summary = run.Run(callbacks);
    for (int i = 0; i < list_.Count(); ++i)
      outputs_.push_back(run.OutputPathOf(i));
    return summary;
  }

  ExportOptions Options(const std::string& ext, const std::string& folder = "out") {
    ExportOptions o;
    o.OutputExt = ext;
    o.OutputFolder = folder.empty() ? "" : dir_.File(folder);
    o.KeepSize = false;
    if (!folder.empty())
      fs::create_directories(o.OutputFolder);
    return o;
  }

  TempDir dir_;
  std::string skin_;
  Collation collation_;
  FrameCatalogue catalogue_;
  std::vector<LogoEntry> logos_ = {{"无", ""}};
  LibraryView library_;
  PhotoList list_;
  std::vector<std::string> outputs_;
  int draws_ = 0;
  int failingDraw_ = 0;
  WriteFault fault_;
};

TEST(CheckRunPreconditions, CatalogueIsCheckedFirst) {
  EXPECT_EQ(CheckRunPreconditions(0, 0), 2);
  EXPECT_EQ(PreconditionMessage(2), "无可用的边框效果！");
  EXPECT_EQ(CheckRunPreconditions(3, 0), 1);
  EXPECT_EQ(PreconditionMessage(1), "请先在文件列表中添加你准备处理的文件!");
  EXPECT_EQ(CheckRunPreconditions(3, 2), 0);
}

TEST_F(BatchRunTest, WritesJpegOutputsCarryingTheSourceSegmentsAndReportsFailures) {
  Photo("a.jpg", 120, 80);
  WriteText(dir_.File("photos/broken.jpg"), "not a photo");
  list_.AddPhotoRow(dir_.File("photos/broken.jpg"));
  Photo("b.jpg", 64, 48);
  const RunSummary summary = Run(Options(".JPG"));

  EXPECT_EQ(list_.Row(0).ResultText, "v");
  EXPECT_EQ(list_.Row(1).ResultText, "载入图片失败");
  EXPECT_EQ(list_.Row(2).ResultText, "v");
  EXPECT_EQ(summary.failed, 1);
  EXPECT_EQ(summary.message, "有文件操作未获成功, 请检查失败原因!");
  EXPECT_EQ(outputs_[0], dir_.File("out/a.JPG"));
  const ImageHeader header = ReadImageHeader(outputs_[0]);
  EXPECT_EQ(header.type, ImageFileType::Jpeg);
  EXPECT_EQ(header.width, 140);  // the frame adds 20 x 20
  EXPECT_EQ(header.height, 100);
  RasterImage decoded;
  SourceInfo info;
  ASSERT_TRUE(DecodeImage(outputs_[0], decoded, 1, &info).ok());
  ASSERT_EQ(info.segments.size(), 1u);
  EXPECT_EQ(info.segments[0], kComment);
  // Photos without settings took the tree's frame and the default logo settings.
  EXPECT_EQ(list_.Row(0).FrameText, "Plain");
  EXPECT_TRUE(list_.Row(0).Entry.HasSettings);
  EXPECT_EQ(list_.Row(0).Entry.Logo.LogoPos, 7);
  EXPECT_EQ(draws_, 0);
}

TEST_F(BatchRunTest, BmpBesideThePhotoWithTheFrameNameAndRandomFrames) {
  Photo("a.b.c.jpg", 40, 30);
  Photo("turned.jpg", 40, 30);
  list_.Row(1).Entry = {true, 1, kFrameUnassigned, 0, 7, true};  // root chosen while selected, turned
  ExportOptions o = Options(".bmp", "");
  o.AppendStr = true;
  const RunSummary summary = Run(o, kFrameUnassigned);
  EXPECT_EQ(summary.failed, 0);
  EXPECT_EQ(summary.message, "");
  EXPECT_EQ(draws_, 2);  // both had no frame: one draw each, the last catalogue entry here
  EXPECT_EQ(list_.Row(0).FrameText, "Wide");
  EXPECT_EQ(outputs_[0], dir_.File("photos/a.b.c_Frame(Wide).bmp"));
  EXPECT_EQ(outputs_[1], dir_.File("photos/turned_Frame(Wide).bmp"));
  const ImageHeader turned = ReadImageHeader(outputs_[1]);
  EXPECT_EQ(turned.type, ImageFileType::Bmp);
  EXPECT_EQ(turned.width, 30 + 60);
  EXPECT_EQ(turned.height, 40);
}

TEST_F(BatchRunTest, ResizeRulesShapeTheOutput) {
  Photo("big.jpg", 300, 200);
  ExportOptions o = Options(".BMP");
  o.ReSize = true;
  o.NWidth = 80;
  o.KeepSize = true;
  Run(o);
  const ImageHeader header = ReadImageHeader(outputs_[0]);
  // 80 x 53 by width; keeping that size with a 20 x 20 frame: l = 60/80 >= m = 33/53, so the
  // photo becomes round(80 x m) x 33 = 50 x 33 and the output 70 x 53.
  EXPECT_EQ(header.width, 50 + 20);
  EXPECT_EQ(header.height, 33 + 20);
}

TEST_F(BatchRunTest, RandomFramesReachTheLoadedPhotosInTheGeneratorsOrder) {
  // Random frames are drawn before the decode, so that such photos stream too. A photo that then
  // fails to load gives its draw to the next one: the loaded photos get the values they got when
  // every draw came after its load, from as many calls of the generator.
  Photo("a.jpg", 300, 200);
  const std::string cut = Photo("cut.jpg", 300, 200);
  Bytes bytes = ReadBytes(cut);
  bytes.resize(bytes.size() / 2);
  WriteBytes(cut, bytes);
  WriteText(dir_.File("photos/note.jpg"), "not a photo");
  list_.AddPhotoRow(dir_.File("photos/note.jpg"));
  Photo("b.jpg", 300, 200);
  Photo("c.jpg", 200, 300);
  for (const bool resize : {false, true}) {
    SCOPED_TRACE(resize ? "resized" : "full size");
    for (int i = 0; i < list_.Count(); ++i)
      list_.Row(i).Entry = PhotoEntry{};
    RunSettings settings;
    settings.Options = Options(".BMP", resize ? "small" : "full");
    settings.Options.ReSize = resize;
    settings.Options.NWidth = 120;
    settings.Options.NHeight = 120;
    int calls = 0;
    BatchRun run(list_, library_, settings, [&calls](int n) { return calls++ % n; });
    const RunSummary summary = run.Run({});
    EXPECT_EQ(summary.saved, 3);
    EXPECT_EQ(calls, 3) << "one call per loaded photo";
    const std::vector<FrameRef> frames = {1, kFrameUnassigned, kFrameUnassigned, 2, 1};
    for (int i = 0; i < list_.Count(); ++i)
      EXPECT_EQ(list_.Row(i).Entry.Frame, frames[static_cast<size_t>(i)]) << "row " << i;
    EXPECT_EQ(list_.Row(1).ResultText, kResultLoadFailed);
    EXPECT_FALSE(list_.Row(1).Entry.HasSettings) << "a failed load leaves the row as it was";
  }
}

TEST_F(BatchRunTest, APhotoThatBreaksOffMidwayLeavesItsRowAsAFailedLoadDoesWhileResizing) {
  // The decode of a resized photo starts after its settings were given; a photo whose data ends
  // early must still end with its row untouched, as when the load fails first.
  const std::string path = Photo("cut.jpg", 300, 200);
  Bytes bytes = ReadBytes(path);
  bytes.resize(bytes.size() * 2 / 3);
  WriteBytes(path, bytes);
  Photo("whole.jpg", 300, 200);
  // A JPEG output is composed and encoded during the load: the broken photo's encode is dropped.
  for (const char* ext : {".BMP", ".JPG"}) {
    ExportOptions o = Options(ext);
    o.ReSize = true;
    o.NWidth = 100;
    for (const int reFilter : {0, 1}) {
      o.ReFilter = reFilter;
      list_.Row(0).Entry = PhotoEntry{};
      list_.Row(0).FrameText.clear();
      list_.Row(1).Entry = PhotoEntry{};
      const RunSummary summary = Run(o);
      EXPECT_EQ(list_.Row(0).ResultText, "载入图片失败") << ext << reFilter;
      EXPECT_FALSE(list_.Row(0).Entry.HasSettings);
      EXPECT_EQ(list_.Row(0).FrameText, "");
      EXPECT_EQ(list_.Row(1).ResultText, "v");
      EXPECT_EQ(summary.failed, 1);
    }
  }
}

TEST_F(BatchRunTest, CallbacksComeInTheOrderOfOnePhotoAfterAnother) {
  // The next photo is composed while one is written; nothing of that may show in the callbacks.
  Photo("a.jpg", 48, 32);
  WriteText(dir_.File("photos/bad.jpg"), "not a photo");
  list_.AddPhotoRow(dir_.File("photos/bad.jpg"));
  Photo("b.jpg", 48, 32);
  Photo("c.jpg", 48, 32);
  list_.Row(3).Entry = {true, 0, kFrameUnassigned, 0, 7, true};  // a random frame: drawn in turn
  const ExportOptions options = Options(".JPG");
  for (const char* name : {"a.JPG", "b.JPG", "c.JPG"})
    WriteText(dir_.File(std::string("out/") + name), "old");
  std::vector<std::string> events;
  RunCallbacks callbacks;
  callbacks.progress = [&](int position, int, const std::string&) {
    events.push_back("progress " + std::to_string(position));
  };
  callbacks.rowChanged = [&](int row) {
    events.push_back("row " + std::to_string(row + 1) + " " + list_.Row(row).FrameText + " " +
                     list_.Row(row).ResultText);
  };
  callbacks.askOverwrite = [&](const std::string& name) {
    events.push_back("ask " + name);
    return OverwriteAnswer::Yes;
  };
  callbacks.cancelRequested = [&] {
    events.push_back("cancel?");
    return false;
  };
  Run(options, 1, callbacks);
  const std::vector<std::string> expected = {
      "progress 1",          "row 1 Plain ", "cancel?",      "ask a.JPG", "row 1 Plain v", "progress 2",
      "row 2  载入图片失败", "progress 3",   "row 3 Plain ", "cancel?",   "ask b.JPG",     "row 3 Plain v",
      "progress 4",          "row 4 Wide ",  "cancel?",      "ask c.JPG", "row 4 Wide v",
  };
  EXPECT_EQ(events, expected);
  EXPECT_EQ(draws_, 1);
}

TEST_F(BatchRunTest, ConflictsAskAndNoToAllNumbersTheRest) {
  Photo("a.jpg", 32, 32);
  Photo("b.jpg", 32, 32);
  Photo("c.jpg", 32, 32);
  const ExportOptions options = Options(".JPG");
  for (const char* name : {"a.JPG", "b.JPG", "c.JPG"})
    WriteText(dir_.File(std::string("out/") + name), "old");
  std::vector<std::string> asked;
  RunCallbacks callbacks;
  callbacks.askOverwrite = [&](const std::string& name) {
    asked.push_back(name);
    return asked.size() == 1 ? OverwriteAnswer::Yes : OverwriteAnswer::NoToAll;
  };
  Run(options, 1, callbacks);
  EXPECT_EQ(asked, (std::vector<std::string>{"a.JPG", "b.JPG"}));
  EXPECT_EQ(outputs_[0], dir_.File("out/a.JPG"));
  EXPECT_EQ(outputs_[1], dir_.File("out/b_(001).JPG"));
  EXPECT_EQ(outputs_[2], dir_.File("out/c_(001).JPG"));
  EXPECT_EQ(ReadImageHeader(dir_.File("out/a.JPG")).type, ImageFileType::Jpeg);
  EXPECT_EQ(ReadBytes(dir_.File("out/b.JPG")), (Bytes{'o', 'l', 'd'}));
}

TEST_F(BatchRunTest, ClearedTargetStillAsksBeforeReplacingAListedPhoto) {
  const std::string photo = Photo("a.JPG", 32, 32);
  const Bytes original = ReadBytes(photo);
  ExportOptions o = Options(".JPG", "photos");
  o.TargetCleared = true;
  int questions = 0;
  RunCallbacks callbacks;
  callbacks.askOverwrite = [&](const std::string&) {
    ++questions;
    return OverwriteAnswer::No;
  };
  Run(o, 1, callbacks);
  EXPECT_EQ(questions, 1);
  EXPECT_EQ(outputs_[0], dir_.File("photos/a_(001).JPG"));
  EXPECT_EQ(ReadBytes(photo), original);
}

TEST_F(BatchRunTest, ADisplayNameWithASeparatorCannotSteerTheOutput) {
  WriteText(skin_ + "Plain.KFX", "[Velt Info]\nDispName=../escape\n");
  Reload();
  Photo("a.jpg", 32, 32);
  ExportOptions o = Options(".BMP");
  o.AppendStr = true;
  const RunSummary summary = Run(o);
  EXPECT_EQ(list_.Row(0).ResultText, "保存文件失败");
  EXPECT_EQ(summary.failed, 1);
  EXPECT_FALSE(fs::exists(dir_.File("out/a_Frame(..")));
  EXPECT_TRUE(fs::is_empty(dir_.File("out")));
}

TEST_F(BatchRunTest, AFailedWriteLeavesTheRowFailedAndTheRunGoingOn) {
  Photo("a.jpg", 32, 32);
  Photo("b.jpg", 32, 32);
  fs::create_directories(dir_.File("out/a.BMP"));  // a folder where the file should go
  RunCallbacks callbacks;
  callbacks.askOverwrite = [](const std::string&) { return OverwriteAnswer::Yes; };
  Run(Options(".BMP"), 1, callbacks);
  EXPECT_EQ(list_.Row(0).ResultText, "保存文件失败");
  EXPECT_EQ(list_.Row(1).ResultText, "v");
  EXPECT_TRUE(fs::is_directory(dir_.File("out/a.BMP")));
}

TEST_F(BatchRunTest, CancelStopsBeforeSavingTheComposedPhoto) {
  Photo("a.jpg", 32, 32);
  Photo("b.jpg", 32, 32);
  Photo("c.jpg", 32, 32);
  std::vector<int> positions;
  RunCallbacks callbacks;
  callbacks.progress = [&](int position, int count, const std::string&) {
    positions.push_back(position);
    EXPECT_EQ(count, 3);
  };
  callbacks.cancelRequested = [&] { return positions.size() == 2; };
  const RunSummary summary = Run(Options(".BMP"), 1, callbacks);
  EXPECT_TRUE(summary.cancelled);
  EXPECT_EQ(positions, (std::vector<int>{1, 2}));
  EXPECT_EQ(list_.Row(0).ResultText, "v");
  EXPECT_EQ(list_.Row(1).ResultText, "");
  EXPECT_EQ(list_.Row(2).ResultText, "");
  EXPECT_EQ(summary.failed, 2);
  EXPECT_FALSE(fs::exists(dir_.File("out/b.BMP")));
  // The photo composed before the cancel keeps the settings the run gave it.
  EXPECT_TRUE(list_.Row(1).Entry.HasSettings);
}

std::set<std::string> Listing(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder))
    names.insert(entry.path().filename().string());
  return names;
}

TEST_F(BatchRunTest, EveryPhotosFailureStaysInItsRow) {
  Photo("a.jpg", 32, 32);
  fs::remove(Photo("gone.jpg", 32, 32));  // deleted after it was listed
  Photo("c.jpg", 32, 32);
  Photo("d.jpg", 32, 32);
  Photo("e.jpg", 32, 32);
  const ExportOptions options = Options(".BMP");
  WriteBytes(dir_.File("out/d.BMP"), {'o', 'l', 'd'});
  failingDraw_ = 2;  // the random frame of c.jpg throws
  RunCallbacks callbacks;
  callbacks.askOverwrite = [](const std::string&) -> OverwriteAnswer {
    throw std::runtime_error("no window");
  };
  const RunSummary summary = Run(options, -1, callbacks);
  const std::vector<std::string> results = {"v", "载入图片失败", "", "保存文件失败", "v"};
  for (int i = 0; i < list_.Count(); ++i)
    EXPECT_EQ(list_.Row(i).ResultText, results[static_cast<size_t>(i)]) << "row " << i;
  EXPECT_EQ(summary.saved, 2);
  EXPECT_EQ(summary.failed, 3);
  EXPECT_EQ(summary.message, kMessageSomeFailed);
  EXPECT_EQ(Listing(dir_.File("out")), (std::set<std::string>{"a.BMP", "d.BMP", "e.BMP"}));
  EXPECT_EQ(ReadBytes(dir_.File("out/d.BMP")), (Bytes{'o', 'l', 'd'}));
}

TEST_F(BatchRunTest, AWriteFailingMidwayKeepsTheOldOutputAndLeavesNothing) {
  Photo("a.jpg", 32, 32);
  Photo("b.jpg", 32, 32);
  RunCallbacks callbacks;
  callbacks.askOverwrite = [](const std::string&) { return OverwriteAnswer::Yes; };
  for (const uint64_t byte : {uint64_t{0}, uint64_t{54}, uint64_t{3000}}) {
    SCOPED_TRACE(byte);
    fs::remove_all(dir_.File("out"));
    const ExportOptions options = Options(".BMP");
    WriteBytes(dir_.File("out/a.BMP"), {'o', 'l', 'd'});
    fault_ = {byte, ENOSPC, false};
    const RunSummary summary = Run(options, 1, callbacks);
    EXPECT_EQ(list_.Row(0).ResultText, "保存文件失败");
    EXPECT_EQ(list_.Row(1).ResultText, "保存文件失败");
    EXPECT_EQ(summary.failed, 2);
    EXPECT_EQ(Listing(dir_.File("out")), std::set<std::string>{"a.BMP"});
    EXPECT_EQ(ReadBytes(dir_.File("out/a.BMP")), (Bytes{'o', 'l', 'd'}));
  }
}

TEST_F(BatchRunTest, ALongChineseFrameNameFitsTheFileSystem) {
  // 80 characters of three bytes each: the output name is 253 bytes, the file system takes 255.
  std::string gbk;
  for (int i = 0; i < 80; ++i)
    gbk += "\xB1\xDF";  // 边
  WriteText(skin_ + "Plain.KFX", "[Velt Info]\nDispName=" + gbk + "\n");
  Reload();
  Photo("a.jpg", 32, 32);
  ExportOptions o = Options(".JPG");
  o.AppendStr = true;
  Run(o);
  ASSERT_EQ(list_.Row(0).ResultText, "v");
  const std::string name = fs::path(outputs_[0]).filename().string();
  EXPECT_EQ(name.size(), 253u);
  EXPECT_EQ(Listing(dir_.File("out")), std::set<std::string>{name});
}

TEST_F(BatchRunTest, TwoRunsIntoOneFolderNeverOverwriteEachOther) {
  constexpr int kPhotos = 12;
  const auto name = [](int i, const char* tail) {
    std::string text = "p";
    text += std::to_string(i);
    text += tail;
    return text;
  };
  for (int i = 0; i < kPhotos; ++i)
    Photo(name(i, ".jpg"), 16, 16);
  const ExportOptions options = Options(".BMP");
  RunCallbacks callbacks;
  callbacks.askOverwrite = [](const std::string&) { return OverwriteAnswer::NoToAll; };
  // Two processes, as two copies of the command line or the command line and the window.
  std::vector<pid_t> children;
  for (int copy = 0; copy < 2; ++copy) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      const RunSummary summary = Run(options, 1, callbacks);
      ::_exit(summary.failed == 0 ? 0 : 1);
    }
    children.push_back(child);
  }
  for (const pid_t child : children) {
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  std::set<std::string> expected;
  for (int i = 0; i < kPhotos; ++i) {
    expected.insert(name(i, ".BMP"));
    expected.insert(name(i, "_(001).BMP"));
  }
  EXPECT_EQ(Listing(dir_.File("out")), expected);
}

}  // namespace
}  // namespace ornalume

namespace ornalume {
namespace {

// The text watermark is drawn over rows as they become final when a photo is decoded straight
// onto its canvas and encoded during its load; the file must be the one the whole-canvas road
// writes, and the text must be there.
TEST_F(BatchRunTest, TextWatermarkWritesTheSameBytesOnEveryRoad) {
  const std::string path = Photo("shot.jpg", 320, 240);
  PhotoLook look;
  look.Text.Template = "{Model} {FileName} {Width}x{Height}";
  look.Text.SizePercent = 8;
  look.Fields = {{"Model", "Zenit-E"}};
  struct Case {
    const char* what;
    int position;
    FrameRef frame;
    bool shrink;
  };
  const Case cases[] = {
      {"placed, bordered frame, into the canvas", kBottomCenter, 1, false},
      {"tiled, bordered frame, shrunk", kTextTiled, 1, true},
      {"tiled, no frame, into the canvas", kTextTiled, kFrameNone, false},
      {"placed at the top, no frame, shrunk", kTopLeft, kFrameNone, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    look.Text.Position = c.position;
    ExportOptions options = Options(".JPG", std::string("out-") + std::to_string(outputs_.size()));
    options.ReSize = c.shrink;
    options.NWidth = 200;
    RunSettings settings;
    settings.Options = options;
    settings.DefaultFrame = c.frame;
    settings.DefaultLogo = {kLogoNone, kLogoBottomRight, true};
    settings.Look = look;
    list_.Row(0).Entry = PhotoEntry{};
    BatchRun run(list_, library_, settings, [](int) { return 0; });
    ASSERT_EQ(run.Run({}).saved, 1);
    const Bytes streamed = ReadBytes(run.OutputPathOf(0));

    // The usual road: the whole photo decoded, then composed, then encoded.
    PhotoPipeline usual(library_, options, 2);
    usual.SetLook(look);
    ASSERT_TRUE(usual.Load(path).ok());
    ASSERT_TRUE(usual.Turn(0));
    ASSERT_TRUE(usual.Shrink(c.frame));
    ASSERT_EQ(usual.Compose(c.frame, kLogoNone, kLogoBottomRight, true), kRenderComposed);
    const RasterImage canvas = usual.Canvas();
    ASSERT_TRUE(usual.Encode().ok());
    EXPECT_TRUE(streamed == Bytes(usual.Encoded().begin(), usual.Encoded().end()));

    // Without the text the picture differs, and only where the text goes.
    PhotoPipeline plain(library_, options, 2);
    ASSERT_TRUE(plain.Load(path).ok());
    ASSERT_TRUE(plain.Turn(0));
    ASSERT_TRUE(plain.Shrink(c.frame));
    ASSERT_EQ(plain.Compose(c.frame, kLogoNone, kLogoBottomRight, true), kRenderComposed);
    int changedRows = 0;
    for (int y = 0; y < canvas.Height(); ++y)
      changedRows +=
          std::memcmp(canvas.Row(y), plain.Canvas().Row(y), 3 * static_cast<size_t>(canvas.Width())) != 0;
    EXPECT_GT(changedRows, 5);
    if (c.position != kTextTiled) {
      EXPECT_LT(changedRows, canvas.Height() / 2);
    }
  }
}

}  // namespace
}  // namespace ornalume
