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
#include "support/unprivileged.h"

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

  std::string Photo(const std::string& name, int w, int h, bool textured = false) {
    JpegFixture fixture;
    fixture.width = w;
    fixture.height = h;
    fixture.samples = RgbSamples(textured ? PatternImage(w, h) : SmoothImage(w, h));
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
    for (int i = 0; i < list_.Count(); ++i) {
      outputs_.push_back(run.OutputPathOf(i));
      qualities_.push_back(run.LimitedQualityOf(i));
    }
    return summary;
  }

  // What Run gives its run: the default frame 1, no logo.
  static RunSettings SettingsFor(const ExportOptions& options) {
    RunSettings settings;
    settings.Options = options;
    settings.DefaultFrame = 1;
    settings.DefaultLogo = {kLogoNone, kLogoBottomRight, true};
    return settings;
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
  std::vector<int> qualities_;
  int draws_ = 0;
  int failingDraw_ = 0;
  WriteFault fault_;
};

TEST(CheckRunPreconditions, CatalogueIsCheckedFirst) {
  EXPECT_EQ(CheckRunPreconditions(0, 0), RunPrecondition::kNoFrames);
  EXPECT_EQ(PreconditionMessage(RunPrecondition::kNoFrames), "无可用的边框效果！");
  EXPECT_EQ(CheckRunPreconditions(3, 0), RunPrecondition::kNoPhotos);
  EXPECT_EQ(PreconditionMessage(RunPrecondition::kNoPhotos), "请先在文件列表中添加你准备处理的文件!");
  EXPECT_EQ(CheckRunPreconditions(3, 2), RunPrecondition::kReady);
  EXPECT_TRUE(PreconditionMessage(RunPrecondition::kReady).empty());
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
    for (const ResizeFilter reFilter : {ResizeFilter::kPlainStretch, ResizeFilter::kLanczos3}) {
      o.ReFilter = reFilter;
      list_.Row(0).Entry = PhotoEntry{};
      list_.Row(0).FrameText.clear();
      list_.Row(1).Entry = PhotoEntry{};
      const RunSummary summary = Run(o);
      EXPECT_EQ(list_.Row(0).ResultText, "载入图片失败") << ext << static_cast<int>(reFilter);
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
  callbacks.askReplaceOriginal = [&](const std::string&) {
    ++questions;
    return OverwriteAnswer::No;
  };
  Run(o, 1, callbacks);
  EXPECT_EQ(questions, 1);
  EXPECT_EQ(outputs_[0], dir_.File("photos/a_(001).JPG"));
  EXPECT_EQ(ReadBytes(photo), original);
}

TEST_F(BatchRunTest, AnOriginalPhotoIsReplacedOnlyWhenTheQuestionForOriginalsSaysSo) {
  // Beside the photos, without the suffix, in the photos' own type: a.JPG would become a.JPG.
  struct Case {
    OverwriteAnswer plainAnswer;     // the answer to every plain conflict
    OverwriteAnswer originalAnswer;  // the answer to the question for originals
    bool withOriginalQuestion;
    bool replaced;
  };
  const Case cases[] = {
      {OverwriteAnswer::YesToAll, OverwriteAnswer::No, true, false},
      {OverwriteAnswer::YesToAll, OverwriteAnswer::Yes, false, false},  // nobody to ask: kept
      {OverwriteAnswer::Yes, OverwriteAnswer::Yes, true, true},
  };
  for (const Case& c : cases) {
    list_.Clear();
    fs::remove_all(dir_.File("photos"));
    fs::create_directories(dir_.File("photos"));
    const std::string photo = Photo("a.JPG", 32, 32);
    Photo("b.jpg", 32, 32);
    WriteBytes(dir_.File("photos/b.JPG"), {'o', 'l', 'd'});  // an old output, not a listed photo
    const Bytes original = ReadBytes(photo);
    std::vector<std::string> plain;
    std::vector<std::string> originals;
    RunCallbacks callbacks;
    callbacks.askOverwrite = [&](const std::string& name) {
      plain.push_back(name);
      return c.plainAnswer;
    };
    if (c.withOriginalQuestion) {
      callbacks.askReplaceOriginal = [&](const std::string& name) {
        originals.push_back(name);
        return c.originalAnswer;
      };
    }
    // b.jpg first, so that its "全是" is given before a.JPG comes.
    std::swap(list_.Row(0), list_.Row(1));
    const RunSummary summary = Run(Options(".JPG", ""), 1, callbacks);
    EXPECT_EQ(summary.failed, 0);
    EXPECT_EQ(plain, std::vector<std::string>{"b.JPG"});
    EXPECT_EQ(originals,
              c.withOriginalQuestion ? std::vector<std::string>{"a.JPG"} : std::vector<std::string>{});
    EXPECT_NE(ReadBytes(dir_.File("photos/b.JPG")), (Bytes{'o', 'l', 'd'})) << "plain conflicts follow 全是";
    EXPECT_EQ(ReadBytes(photo) == original, !c.replaced);
    const PhotoRow& a = list_.Row(1);
    EXPECT_EQ(a.ResultText, "v");
    EXPECT_EQ(outputs_.back(), c.replaced ? photo : dir_.File("photos/a_(001).JPG"));
    outputs_.clear();
    EXPECT_EQ(a.ResultReason, c.replaced ? "" : std::string(kNoteOriginalKept));
  }
}

// A frame whose picture is gone fails the photo with that reason; the code for it once shared its
// number with a failed load, and such a row ended with no result and no reason at all.
TEST_F(BatchRunTest, AFrameWhosePictureIsGoneFailsThePhotoAndSaysWhy) {
  WriteText(skin_ + "Zz.INI",
            "[Skin]\nfile=absent.bmp\nupleft=10 10\n[Make]\npic_drawpt=10 10\nextraspace=20 20\n");
  Reload();
  ASSERT_EQ(catalogue_.Count(), 3u);
  ASSERT_EQ(catalogue_.Find(3)->DefFile, "Zz.INI");
  Photo("a.jpg", 32, 32);
  Photo("b.jpg", 32, 32);
  list_.Row(0).Entry = {true, 0, 3, kLogoNone, kLogoBottomRight, true};
  const RunSummary summary = Run(Options(".BMP"));
  EXPECT_EQ(summary.failed, 1);
  EXPECT_EQ(summary.saved, 1);
  EXPECT_EQ(list_.Row(0).ResultText, "处理图片失败");
  EXPECT_EQ(list_.Row(0).ResultReason, FailureReasonText(FailureReason::kFrameMissing));
  EXPECT_EQ(list_.Row(1).ResultText, "v");
}

TEST_F(BatchRunTest, EveryFailedRowSaysWhy) {
  // A logo far wider than a 1 x 1 photo.
  ASSERT_TRUE(WritePng(dir_.File("lib/Logo/wide.png"), PatternImage(40, 20)).ok());
  logos_.push_back({"wide", dir_.File("lib/Logo/wide.png")});
  Photo("a.jpg", 32, 32);
  fs::remove(Photo("gone.jpg", 32, 32));
  WriteText(dir_.File("photos/note.jpg"), "not a picture");
  list_.AddPhotoRow(dir_.File("photos/note.jpg"));
  Photo("tiny.jpg", 1, 1);
  Photo("full.jpg", 32, 32);
  for (int i = 0; i < list_.Count(); ++i)
    list_.Row(i).Entry = {true, 0, 1, i == 3 ? 1 : 0, 7, true};

  struct Expected {
    const char* result;
    FailureReason reason;
  };
  const Expected expected[] = {
      {"v", FailureReason::kNone},
      {"载入图片失败", FailureReason::kMissingFile},
      {"载入图片失败", FailureReason::kUnreadablePicture},
      {"处理图片失败", FailureReason::kLogoDoesNotFit},
      {"保存文件失败", FailureReason::kNoSpace},
  };
  BatchRun run(list_, library_, SettingsFor(Options(".BMP")), [](int n) { return n - 1; });
  RunCallbacks callbacks;
  callbacks.progress = [&](int position, int, const std::string&) {
    // The disk fills up just before full.jpg is written.
    run.SetWriteFault(position == 5 ? WriteFault{0, ENOSPC, false} : WriteFault{});
  };
  const RunSummary summary = run.Run(callbacks);
  EXPECT_EQ(summary.failed, 4);
  for (int i = 0; i < list_.Count(); ++i) {
    const PhotoRow& row = list_.Row(i);
    EXPECT_EQ(row.ResultText, expected[i].result) << "row " << i;
    EXPECT_EQ(run.ReasonOf(i), expected[i].reason) << "row " << i;
    EXPECT_EQ(row.ResultReason, FailureReasonText(expected[i].reason)) << "row " << i;
  }

  // A frame name too long for the file system in the output name.
  std::string gbk;
  for (int i = 0; i < 90; ++i)
    gbk += "\xB1\xDF";  // 边, three bytes in the name
  WriteText(skin_ + "Plain.KFX", "[Velt Info]\nDispName=" + gbk + "\n");
  Reload();
  list_.Clear();
  Photo("a.jpg", 32, 32);
  ExportOptions o = Options(".JPG");
  o.AppendStr = true;
  BatchRun named(list_, library_, SettingsFor(o), [](int n) { return n - 1; });
  named.Run({});
  EXPECT_EQ(list_.Row(0).ResultText, "保存文件失败");
  EXPECT_EQ(named.ReasonOf(0), FailureReason::kNameTooLong);

  // An output folder the user may not write to.
  fs::create_directories(dir_.File("locked"));
  const bool refused = RunsUnprivileged(dir_.Path().string(), [&] {
    fs::permissions(dir_.File("locked"), fs::perms::owner_read | fs::perms::owner_exec);
    list_.Clear();
    Photo("b.jpg", 32, 32);
    ExportOptions locked = Options(".BMP");
    locked.OutputFolder = dir_.File("locked/");
    BatchRun run(list_, library_, SettingsFor(locked), [](int n) { return n - 1; });
    run.Run({});
    return list_.Row(0).ResultText == kResultSaveFailed && run.ReasonOf(0) == FailureReason::kNoPermission &&
           list_.Row(0).ResultReason == "没有访问权限";
  });
  EXPECT_TRUE(refused);
}

TEST(TimeLeftText, EstimatesFromThePhotosDoneSoFar) {
  const struct {
    int done, count;
    int64_t elapsedMs;
    const char* text;
  } cases[] = {
      {0, 10, 0, ""},  // nothing to go by yet
      {10, 10, 5000, ""},
      {1, 10, 500, "预计还需5秒"},
      {2, 10, 100, "预计还需1秒"},
      {3, 10, 1001, "预计还需3秒"},  // 2.3357 s rounded up
      {1, 3, 45000, "预计还需1分30秒"},
      {1, 100, 60000, "预计还需1小时39分"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(TimeLeftText(c.done, c.count, c.elapsedMs), c.text) << c.done << "/" << c.count;
}

TEST(FailureReasons, WritesAreToldApartByTheSystemsError) {
  const std::pair<int, FailureReason> cases[] = {
      {ENOSPC, FailureReason::kNoSpace},           {EDQUOT, FailureReason::kNoSpace},
      {EACCES, FailureReason::kNoPermission},      {EROFS, FailureReason::kNoPermission},
      {ENAMETOOLONG, FailureReason::kNameTooLong}, {ENOENT, FailureReason::kFolderMissing},
      {EIO, FailureReason::kWriteFailed},          {0, FailureReason::kWriteFailed},
  };
  for (const auto& [error, reason] : cases)
    EXPECT_EQ(ReasonForWrite(error), reason) << error;
  std::set<std::string_view> texts;
  std::set<std::string_view> codes;
  for (int r = 1; r <= static_cast<int>(FailureReason::kWriteFailed); ++r) {
    texts.insert(FailureReasonText(static_cast<FailureReason>(r)));
    codes.insert(FailureReasonCode(static_cast<FailureReason>(r)));
  }
  EXPECT_EQ(texts.size(), static_cast<size_t>(FailureReason::kWriteFailed));
  EXPECT_EQ(codes.size(), texts.size());
  EXPECT_FALSE(texts.count(""));
  EXPECT_TRUE(FailureReasonText(FailureReason::kNone).empty());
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
  // A cancel is no failure: the rows it left are counted apart, and the summary says so.
  EXPECT_EQ(summary.failed, 0);
  EXPECT_EQ(summary.saved, 1);
  EXPECT_EQ(summary.notReached, 2);
  EXPECT_EQ(summary.message, "处理已取消, 已保存1个文件。");
  EXPECT_EQ(RunCountsText(summary.saved, summary.failed, summary.notReached), "已保存1个文件, 未处理2个。");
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
  const std::vector<std::string> results = {"v", "载入图片失败", "处理图片失败", "保存文件失败", "v"};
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

namespace ornalume {
namespace {

RasterImage Decoded(const std::string& path) {
  RasterImage picture;
  EXPECT_TRUE(DecodeImage(path, picture).ok()) << path;
  return picture;
}

// The lossless types written from rows as the photo decodes (the first photo: a JPEG photo that
// is not turned) and from the finished canvas (the second, turned) come out with the pixels of
// the BMP output of the same run, and the size limit leaves them whole.
TEST_F(BatchRunTest, LosslessTypesHoldTheComposedPixelsOnEitherRoad) {
  Photo("a.jpg", 530, 371, true);
  Photo("b.jpg", 97, 61, true);
  list_.Row(1).Entry = {true, 1, 1, LogoChoice{}};
  ExportOptions bmp = Options(".BMP", "bmp");
  Run(bmp);
  const RasterImage expected[] = {Decoded(outputs_[0]), Decoded(outputs_[1])};
  for (const char* ext : {".PNG", ".tif", ".webp"}) {
    SCOPED_TRACE(ext);
    outputs_.clear();
    qualities_.clear();
    ExportOptions options = Options(ext, std::string("out") + ext);
    options.WebPLossless = true;
    options.PNGLevel = 9;
    options.MaxSizeKB = 1;
    const RunSummary summary = Run(options);
    EXPECT_EQ(summary.failed, 0);
    for (int i = 0; i < 2; ++i) {
      EXPECT_EQ(fs::path(outputs_[i]).extension(), ext);
      EXPECT_EQ(MaxDifference(Decoded(outputs_[i]), expected[i]), 0) << i;
      EXPECT_EQ(qualities_[i], 0);
      EXPECT_EQ(list_.Row(i).Note, "");
    }
  }
}

// Under a size limit a lossy output takes the highest quality up to the chosen one whose file
// fits, encoded from the finished canvas: the file is the one the run writes at that quality
// without a limit. A photo that fits at no quality is written at the lowest, and says so.
TEST_F(BatchRunTest, SizeLimitChoosesTheQualityFromTheFinishedCanvas) {
  Photo("a.jpg", 400, 300, true);
  for (const char* ext : {".JPG", ".webp"}) {
    SCOPED_TRACE(ext);
    outputs_.clear();
    qualities_.clear();
    ExportOptions options = Options(ext, std::string("limited") + ext);
    options.JPEGQuality = 90;
    options.WebPQuality = 90;
    options.MaxSizeKB = 40;
    RunSummary summary = Run(options);
    ASSERT_EQ(summary.failed, 0);
    const int quality = qualities_[0];
    EXPECT_GT(quality, 1);
    EXPECT_LT(quality, 90);
    EXPECT_LE(fs::file_size(outputs_[0]), 40u * 1024);
    EXPECT_EQ(list_.Row(0).Note, "");
    const Bytes limited = ReadBytes(outputs_[0]);

    options = Options(ext, std::string("plain") + ext);
    options.JPEGQuality = options.WebPQuality = quality;
    Run(options);
    EXPECT_TRUE(ReadBytes(outputs_.back()) == limited);

    options = Options(ext, std::string("tiny") + ext);
    options.MaxSizeKB = 1;
    summary = Run(options);
    EXPECT_EQ(summary.failed, 0);
    EXPECT_EQ(list_.Row(0).ResultText, "v");
    EXPECT_EQ(list_.Row(0).Note, "已按最低质量保存, 仍超过 1 KB");
    EXPECT_EQ(qualities_.back(), 1);
    EXPECT_GT(fs::file_size(outputs_.back()), 1024u);
  }
}

// A photo wider than a WebP can be fails with that reason; the run goes on.
TEST_F(BatchRunTest, APictureTooLargeForItsOutputTypeFailsAsTooLarge) {
  Photo("wide.jpg", 16400, 8);
  Photo("small.jpg", 40, 30);
  const RunSummary summary = Run(Options(".webp"), kFrameNone);
  EXPECT_EQ(summary.failed, 1);
  EXPECT_EQ(list_.Row(0).ResultText, kResultSaveFailed);
  EXPECT_EQ(list_.Row(0).ResultReason, "图片像素过多, 无法处理");
  EXPECT_TRUE(outputs_[0].empty());
  EXPECT_EQ(list_.Row(1).ResultText, kResultSaved);
}

}  // namespace
}  // namespace ornalume
