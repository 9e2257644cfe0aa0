// SPDX-License-Identifier: MIT
// The batch run started from the main window, over the real engine and the sample library that
// the build places beside the tests.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTreeWidget>
#include <filesystem>
#include <fstream>

#include "app/settings_store.h"
#include "compose/codec/image_writer.h"
#include "export/batch_run.h"
#include "export/engine_preview.h"
#include "export/run_setup.h"
#include "library/frame_catalogue.h"
#include "modal_driver.h"
#include "platform/collation.h"
#include "platform/paths.h"
#include "run_window_fixture.h"
#include "support/temp_folder.h"
#include "ui/batch_run_controller.h"
#include "ui/export_options_dialog.h"
#include "ui/main_window.h"
#include "ui/overwrite_question.h"
#include "ui/photo_list_widget.h"
#include "ui/progress_dialog.h"
#include "ui/run_summary_dialog.h"

namespace ornalume {
namespace {

namespace fs = std::filesystem;
using testing::ModalDriver;

// The catalogue check and the photo check each end the start with one message and no options
// dialog; the frameless window also has no photos, so its frame message shows which check comes
// first.
TEST(RunWindow, PreconditionsStopBeforeTheOptionsDialog) {
  {
    // Passing false skips LoadFrames, so the catalogue is empty while the logos are still loaded.
    RunWindow f(false);
    f.Start();
    EXPECT_EQ(f.messages, std::vector<QString>{QString::fromUtf8(kMessageNoFrames.data())})
        << "the catalogue is checked first";
  }
  // The inner scope has already destroyed the frameless window; this one has frames but no photos
  // appended.
  RunWindow f;
  f.Start();
  EXPECT_EQ(f.messages, std::vector<QString>{QString::fromUtf8(kMessageNoPhotos.data())});
  // optionsShown is raised only inside the driver's callback, so zero means the options dialog
  // never opened.
  EXPECT_EQ(f.optionsShown, 0);
}

// Rejecting the options dialog must leave both the old result texts and the rows' settings as they
// were.
TEST(RunWindow, CancellingTheOptionsChangesNothing) {
  RunWindow f;
  f.window->AppendFiles(
      {QString::fromStdString(f.AddPhoto("a.jpg")), QString::fromStdString(f.AddPhoto("b.jpg"))});
  // A result left over from earlier, which a cancelled start must not clear.
  f.window->Photos().Row(1).ResultText = "v";
  ModalDriver<TFrmOrnalume_ProcOptions> cancel([](TFrmOrnalume_ProcOptions* dialog) { dialog->reject(); });
  // The slot is called directly; with the dialog rejected no run begins, so there is nothing to
  // wait for.
  f.window->Button_StartOperateClick();
  EXPECT_EQ(cancel.Count(), 1);
  // Row 0 stays empty and row 1 keeps its "v", so nothing was reset either.
  EXPECT_EQ(f.Results(), (std::vector<std::string>{"", "v"}));
  // Row 1 was never shown, so only a confirmed start could have given it settings.
  EXPECT_FALSE(f.window->Photos().Row(1).Entry.HasSettings);
  EXPECT_TRUE(f.messages.empty());
}

// A file that cannot be decoded fails only its own row; the other rows are written and the run
// still ends with a summary, not a message.
TEST(RunWindow, RunWritesEveryReadablePhotoAndReportsTheUnreadableOne) {
  RunWindow f;
  // Plain text under a .jpg name, so it exists but fails to load.
  std::ofstream(f.temp.Folder() + "note.jpg") << "not a picture";
  f.window->AppendFiles({QString::fromStdString(f.AddPhoto("a.jpg")),
                         QString::fromStdString(f.AddPhoto("b.jpg")),
                         QString::fromStdString(f.temp.Folder() + "note.jpg"),
                         QString::fromStdString(f.AddPhoto("c.jpg", 480, 360))});
  // The selection made before the run is checked again afterwards, once the run is done.
  f.window->SelectRow(1);
  ASSERT_EQ(f.window->SelectedRow(), 1);

  f.Start();

  EXPECT_EQ(f.optionsShown, 1);
  // Rows keep their list order, so the failed row is third and the later photo is still processed.
  EXPECT_EQ(f.Results(), (std::vector<std::string>{"v", "v", "载入图片失败", "v"}));
  EXPECT_EQ(f.ShownResult(2), "载入图片失败");
  EXPECT_EQ(f.ShownResult(3), "v");
  // Start sets only the folder, so the extension comes from the dialog's default choice.
  for (const char* name : {"a.BMP", "b.BMP", "c.BMP"}) {
    EXPECT_TRUE(fs::is_regular_file(f.out + name)) << name;
  }
  EXPECT_FALSE(fs::exists(f.out + "note.BMP"));
  EXPECT_TRUE(f.messages.empty());
  // The failure shows in the summary only; messages stays empty, so no separate message box was
  // raised.
  EXPECT_EQ(f.Summaries(), std::vector<std::string>{std::string(kMessageSomeFailed)});
  // Every photo got the tree's frame and shows its name; the window is as before the run.
  for (int row = 0; row < 4; ++row) {
    // The unreadable row is skipped because it never loaded, so it has no frame to check.
    if (row == 2) {
      continue;
    }
    const PhotoRow& r = f.window->Photos().Row(row);
    EXPECT_TRUE(r.Entry.HasSettings);
    // Entry.Frame must resolve in the catalogue, and the row's frame column shows that frame's
    // display name.
    const FrameSkin* frame = f.library.Catalogue.Find(r.Entry.Frame);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(r.FrameText, frame->DispName);
  }
  EXPECT_FALSE(f.run->Progress().isVisible());
  // The maximum counts all four rows, the failed one included.
  EXPECT_EQ(f.run->Progress().Maximum(), 4);
  EXPECT_EQ(f.window->SelectedRow(), 1);
  EXPECT_TRUE(f.window->PhotoLoaded());
  EXPECT_TRUE(f.window->findChild<QWidget*>("Image_Preview")->isVisible());
  EXPECT_FALSE(f.run->Running());
  // RecordingEngine starts at -1 and stores the last filter the preview received, so this is the
  // value left on the preview once the run ends.
  EXPECT_EQ(f.engine->filter, 1) << "the run's filter stays with the preview";
}

// Each case answers the questions in order; a "to all" answer ends the questions, and closing the
// dialog acts like No.
TEST(RunWindow, OverwriteQuestionAnswersDecideEachConflict) {
  // The first four values index the buttons array below; kClose is handled apart from it.
  enum Reply { kYes, kNo, kNoToAll, kYesToAll, kClose };
  struct Case {
    std::vector<Reply> replies;  // one per question asked
    std::vector<bool> overwritten;
  };
  // For example {kNo, kYesToAll}: a is kept and gets a numbered copy, then b and c are overwritten
  // with no third question, giving {false, true, true}.
  const Case cases[] = {
      {{kYes, kNo, kYes}, {true, false, true}},
      {{kNoToAll}, {false, false, false}},
      {{kNo, kYesToAll}, {false, true, true}},
      {{kClose, kClose, kClose}, {false, false, false}},
  };
  for (const Case& c : cases) {
    RunWindow f;
    const char* names[] = {"a", "b", "c"};
    // Each case uses a new window and temp folder, so the conflicting files are written fresh
    // every time.
    fs::create_directories(f.out);
    for (const char* name : names) {
      f.window->AppendFiles({QString::fromStdString(f.AddPhoto(std::string(name) + ".jpg"))});
      // A one-byte placeholder, so a size above 1 later proves the file was replaced by an image.
      std::ofstream(f.out + name + ".BMP") << "x";
    }
    std::vector<QString> asked;
    std::vector<bool> progressShownAfter;
    // Only positions after the first photo are recorded, since by then each one follows a
    // question.
    QObject::connect(&f.run->Progress(), &ProcessHintDialog::positionChanged, [&](int position) {
      if (position > 1) {
        progressShownAfter.push_back(f.run->Progress().isVisible());
      }
    });
    ModalDriver<ConfimOverwriteDlg> answer([&](ConfimOverwriteDlg* dialog) {
      // The question is modal while the run waits, and the progress must be hidden while it is
      // asked.
      EXPECT_FALSE(f.run->Progress().isVisible()) << "the progress steps aside for the question";
      asked.push_back(dialog->MessageText());
      const size_t i = asked.size() - 1;
      // ASSERT_LT inside the lambda returns only from the lambda, so a surplus question skips its
      // click instead of indexing past replies.
      ASSERT_LT(i, c.replies.size());
      const char* buttons[] = {"Button_Yes", "Button_No", "Button_NoToAll", "Button_YesToAll"};
      if (c.replies[i] == kClose) {
        // Closing the dialog answers nothing; case four expects each such photo to be kept with a
        // numbered copy.
        dialog->reject();
      } else {
        dialog->findChild<QPushButton*>(buttons[c.replies[i]])->click();
      }
    });
    f.Start();

    // The count of questions shows that a "to all" answer stopped the later ones.
    ASSERT_EQ(asked.size(), c.replies.size());
    EXPECT_EQ(asked[0], "文件[a.BMP]已经存在, 是否覆盖?");
    EXPECT_EQ(f.Results(), (std::vector<std::string>{"v", "v", "v"}));
    for (size_t i = 0; i < 3; ++i) {
      const std::string plain = f.out + names[i] + ".BMP";
      // A kept file makes the run write its output under the name with a "_(001)" suffix instead.
      const std::string numbered = f.out + names[i] + "_(001).BMP";
      EXPECT_EQ(fs::file_size(plain) > 1, c.overwritten[i]) << names[i];
      EXPECT_EQ(fs::exists(numbered), !c.overwritten[i]) << names[i];
    }
    // Positions 2 and 3 each come once, and each finds the progress shown again.
    EXPECT_EQ(progressShownAfter, std::vector<bool>(2, true)) << "the progress comes back after a question";
    EXPECT_TRUE(f.messages.empty());
  }
}

// The worker checks for cancel between composing and saving, so a photo that is already composed
// is still not written.
TEST(RunWindow, CancelStopsBeforeTheNextComposedPhotoIsSaved) {
  RunWindow f;
  for (const char* name : {"a.jpg", "b.jpg", "c.jpg", "d.jpg"}) {
    f.window->AppendFiles({QString::fromStdString(f.AddPhoto(name))});
  }
  ProcessHintDialog& progress = f.run->Progress();
  // The run does not wait for the window to show each photo, so a click is seen whenever the
  // worker next looks. Here the worker itself sees the cancel once the first photo is on disk:
  // the second, composed meanwhile, is the one the cancel must keep from being saved.
  f.run->SetCancelSource([&] { return progress.CancelRequested() || fs::exists(f.out + "a.BMP"); });
  QObject::connect(&progress, &ProcessHintDialog::positionChanged, [&](int position) {
    if (position == 2) {
      progress.findChild<QPushButton*>("Button_Cancel")->click();
    }
  });
  f.Start();

  // Only the first row finished; the cancelled and unprocessed rows keep empty results.
  EXPECT_EQ(f.Results(), (std::vector<std::string>{"v", "", "", ""}));
  EXPECT_TRUE(fs::exists(f.out + "a.BMP"));
  EXPECT_FALSE(fs::exists(f.out + "b.BMP"));
  EXPECT_TRUE(f.window->Photos().Row(1).Entry.HasSettings) << "the composed photo keeps what the run gave it";
  EXPECT_FALSE(f.window->Photos().Row(2).Entry.HasSettings);
  // A cancel is no failure: the summary says the run was cancelled and how far it came.
  EXPECT_TRUE(f.messages.empty());
  ASSERT_EQ(f.reports.size(), 1u);
  // The counts give one saved file and three left undone, as the cancel came after the first save.
  EXPECT_EQ(f.reports[0].message, "处理已取消, 已保存1个文件。");
  EXPECT_EQ(f.reports[0].counts, "已保存1个文件, 未处理3个。");
  EXPECT_TRUE(f.reports[0].failures.empty());
  EXPECT_TRUE(f.window->findChild<QWidget*>("Image_Preview")->isVisible());

  // The next run starts with a clear flag.
  QObject::disconnect(&progress, &ProcessHintDialog::positionChanged, nullptr, nullptr);
  f.run->SetCancelSource([&] { return progress.CancelRequested(); });
  // An empty output folder means the second run meets no overwrite questions.
  fs::remove_all(f.out);
  f.Start();
  EXPECT_EQ(f.Results(), (std::vector<std::string>{"v", "v", "v", "v"}));
  EXPECT_TRUE(f.messages.empty());
  // All four rows succeed, which shows that the cancel from the first run was not carried over.
  EXPECT_EQ(f.Summaries().back(), "处理完成, 已保存4个文件。");
}

// Reads the whole file in binary mode so the bytes can be compared exactly.
std::vector<char> FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The photo a.JPG is its own output under StartBeside, which writes beside each photo with no
// suffix.
TEST(RunWindow, AnOriginalPhotoIsNeverReplacedByEnterOrByYesToAll) {
  RunWindow f;
  // c.jpg's output c.JPG is an old output; a.JPG's output is the photo itself.
  const std::string c = f.AddPhoto("c.jpg");
  const std::string a = f.AddPhoto("a.JPG");
  // An earlier output that an ordinary conflict question may replace.
  std::ofstream(f.temp.Folder() + "c.JPG") << "old";
  f.window->AppendFiles({QString::fromStdString(c), QString::fromStdString(a)});
  const std::vector<char> original = FileBytes(a);
  std::vector<QString> asked;
  ModalDriver<ConfimOverwriteDlg> answer([&](ConfimOverwriteDlg* dialog) {
    asked.push_back(dialog->MessageText());
    if (asked.size() == 1) {
      // Yes is the default only for an ordinary conflict; YesToAll is clicked here so that the
      // next question tests the original.
      EXPECT_TRUE(dialog->findChild<QPushButton*>("Button_Yes")->isDefault());
      dialog->findChild<QPushButton*>("Button_YesToAll")->click();
    } else {
      // YesToAll does not cover an original photo: it is still asked about, with No as the
      // default.
      EXPECT_TRUE(dialog->findChild<QPushButton*>("Button_No")->isDefault())
          << "否 is the default for an original";
      // Return triggers the default button, so this answers No.
      QTest::keyClick(dialog, Qt::Key_Return);
    }
  });
  f.StartBeside();

  EXPECT_EQ(asked, (std::vector<QString>{"文件[c.JPG]已经存在, 是否覆盖?",
                                         "文件[a.JPG]是列表中的原始照片, 覆盖后将无法恢复, 是否覆盖?"}));
  // The photo is byte for byte as before the run.
  EXPECT_EQ(FileBytes(a), original);
  EXPECT_NE(FileBytes(f.temp.Folder() + "c.JPG"), std::vector<char>({'o', 'l', 'd'}));
  // With the original kept, its output was written under the numbered name.
  EXPECT_TRUE(fs::is_regular_file(f.temp.Folder() + "a_(001).JPG"));
  EXPECT_EQ(f.Results(), (std::vector<std::string>{"v", "v"}));
  // The row says where its output went instead.
  auto* list = f.window->findChild<PhotoListWidget*>("ListView_FileList");
  // Column 3 is the result column; the hint is read at the centre of row 1's cell.
  const QRect cell = list->visualRect(list->model()->index(1, 3));
  EXPECT_EQ(list->HintAt(cell.center()), QString::fromUtf8(kNoteOriginalKept.data()));
}

TEST(RunWindow, FailedRowsSayWhyInTheirHintAndInTheSummary) {
  RunWindow f;
  const std::string good = f.AddPhoto("good.jpg");
  const std::string tiny = f.AddPhoto("tiny.jpg", 1, 1);
  // gone.jpg is listed but never created, so loading it fails.
  f.window->AppendFiles({QString::fromStdString(good), QString::fromStdString(f.temp.Folder() + "gone.jpg"),
                         QString::fromStdString(tiny)});
  // The tiny photo carries a logo far larger than itself.
  f.window->Photos().Row(2).Entry = PhotoEntry{true, 0, 1, 1, 7, true};
  f.Start();

  // The missing file fails at loading and the tiny photo fails at processing, so the two failures
  // get different result texts.
  EXPECT_EQ(f.Results(), (std::vector<std::string>{"v", "载入图片失败", "处理图片失败"}));
  auto* list = f.window->findChild<PhotoListWidget*>("ListView_FileList");
  const auto hint = [list](int row) {
    return list->HintAt(list->visualRect(list->model()->index(row, 3)).center());
  };
  // A row that succeeded has no hint.
  EXPECT_EQ(hint(0), "");
  EXPECT_EQ(hint(1), "载入图片失败: 文件不存在");
  EXPECT_EQ(hint(2), "处理图片失败: 照片太小, 放不下Logo");
  ASSERT_EQ(f.reports.size(), 1u);
  const RunReport& report = f.reports[0];
  EXPECT_EQ(report.message, kMessageSomeFailed);
  EXPECT_EQ(report.counts, "已保存1个文件, 失败2个。");
  ASSERT_EQ(report.failures.size(), 2u);
  // Failure records keep the list order and the photo's full path.
  EXPECT_EQ(report.failures[0].path, f.temp.Folder() + "gone.jpg");
  EXPECT_EQ(report.failures[0].reason, "文件不存在");
  EXPECT_EQ(report.failures[1].reason, "照片太小, 放不下Logo");
  // The single output folder is listed once.
  EXPECT_EQ(report.outputFolders, std::vector<std::string>{f.out});
}

// The summary dialog is built straight from a report, and the open callback stands in for opening
// a folder.
TEST(RunSummaryDialog, ShowsTheDetailsAndOpensTheOutputFolder) {
  RunReport report;
  report.message = std::string(kMessageSomeFailed);
  report.counts = "已保存1个文件, 失败1个。";
  report.anyFailed = true;
  report.failures = {{1, "/p/gone.jpg", "载入图片失败", "文件不存在"}};
  report.outputFolders = {"/p/out/"};
  std::vector<QString> opened;
  // The callback only records the folder it would open.
  RunSummaryDialog dialog(report, [&](const QString& folder) { opened.push_back(folder); });
  dialog.show();
  EXPECT_EQ(dialog.windowTitle(), "提 示");
  EXPECT_EQ(dialog.Message(), QString::fromUtf8(kMessageSomeFailed.data()));
  EXPECT_EQ(dialog.Counts(), "已保存1个文件, 失败1个。");
  ASSERT_TRUE(dialog.Details()->isVisible());
  ASSERT_EQ(dialog.Details()->topLevelItemCount(), 1);
  const QTreeWidgetItem* line = dialog.Details()->topLevelItem(0);
  // The three detail columns are the path, the result text and the reason.
  EXPECT_EQ(QStringList({line->text(0), line->text(1), line->text(2)}),
            QStringList({"/p/gone.jpg", "载入图片失败", "文件不存在"}));
  dialog.OpenFolderButton()->click();
  // With one output folder, the button opens exactly that one.
  EXPECT_EQ(opened, std::vector<QString>{"/p/out/"});

  // Nothing failed, nothing written: no details, and no folder to open.
  RunSummaryDialog empty(
      RunReport{"处理已取消, 已保存0个文件。", "已保存0个文件, 未处理2个。", true, false, {}, {}},
      [&](const QString& folder) { opened.push_back(folder); });
  // With no failures and no output folders, the details stay hidden and the open button is
  // disabled.
  empty.show();
  EXPECT_FALSE(empty.Details()->isVisible());
  EXPECT_FALSE(empty.OpenFolderButton()->isEnabled());
}

// The progress dialog keeps a fixed width even for a long name, and its cancel button stays within
// its bounds.
TEST(RunWindow, TheProgressKeepsItsWidthAndTellsHowFarTheRunIs) {
  RunWindow f;
  // The name is long enough that it must be elided to fit kWidth.
  const std::string longName = std::string(60, 'x') + "_the_end.jpg";
  for (const std::string& name : {std::string("a.jpg"), longName, std::string("c.jpg")}) {
    f.window->AppendFiles({QString::fromStdString(f.AddPhoto(name))});
  }
  ProcessHintDialog& progress = f.run->Progress();
  struct Seen {
    int width;
    QString shown, whole, count;
    bool cancelReachable;
  };
  std::vector<Seen> seen;
  QObject::connect(&progress, &ProcessHintDialog::positionChanged, [&](int position) {
    // Skipping position 0 leaves one entry per photo.
    if (position == 0) {
      return;  // the run being set up
    }
    // Only the layouts: the run's next reports wait behind this one, in order.
    QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    auto* cancel = progress.findChild<QPushButton*>("Button_Cancel");
    const QRect inside = progress.rect();
    // The cancel button's rectangle, mapped into the dialog, must lie inside the dialog's own
    // rect.
    seen.push_back({progress.width(), progress.ShownFileName(), progress.FileName(), progress.CountText(),
                    inside.contains(QRect(cancel->mapTo(&progress, QPoint(0, 0)), cancel->size()))});
  });
  f.Start();

  ASSERT_EQ(seen.size(), 3u);
  for (const Seen& s : seen) {
    EXPECT_EQ(s.width, ProcessHintDialog::kWidth);
    EXPECT_TRUE(s.cancelReachable);
  }
  EXPECT_EQ(seen[1].whole.toStdString(), longName);
  // The shown name keeps its start and its end, joined by an ellipsis.
  EXPECT_TRUE(seen[1].shown.startsWith("xxx")) << seen[1].shown.toStdString();
  EXPECT_TRUE(seen[1].shown.endsWith("the_end.jpg")) << "the middle gives way, the end stays";
  EXPECT_TRUE(seen[1].shown.contains(QChar(0x2026)));
  EXPECT_EQ(seen[0].shown, "a.jpg");
  // The count reads as the photo number over the total.
  EXPECT_EQ(seen[0].count, "1/3");
  EXPECT_EQ(seen[2].count, "3/3");
}

// The estimate appears only once at least one photo has taken measurable time.
TEST(ProgressDialog, TimeLeftFollowsThePhotosDone) {
  ProcessHintDialog progress;
  progress.SetMaximum(4);
  progress.ShowProgress();
  progress.SetPosition(1);
  EXPECT_EQ(progress.TimeLeft(), "") << "nothing to go by before the first photo is done";
  // A short wait so that some elapsed time lies between the first and second photo.
  QTest::qWait(30);
  progress.SetPosition(2);
  EXPECT_TRUE(progress.TimeLeft().startsWith("预计还需")) << progress.TimeLeft().toStdString();
  progress.SetMaximum(2);
  // Setting a new maximum clears the count text left from the earlier positions.
  EXPECT_EQ(progress.CountText(), "") << "a new run starts afresh";
  progress.CloseProgress();
}

// Random assignment fills only rows without settings, and it leaves the selection and preview
// alone.
TEST(RunWindow, RandomAssignmentLeavesPhotosWithSettingsAlone) {
  RunWindow f;
  f.window->AppendFiles(
      {QString::fromStdString(f.AddPhoto("a.jpg")), QString::fromStdString(f.AddPhoto("b.jpg")),
       QString::fromStdString(f.AddPhoto("c.jpg")), QString::fromStdString(f.AddPhoto("d.jpg"))});
  PhotoList& photos = f.window->Photos();
  // Row 0 was shown, so it has the tree's frame; row 3 got settings with no frame chosen.
  ASSERT_TRUE(photos.Row(0).Entry.HasSettings);
  const PhotoRow shown = photos.Row(0);
  // A row with settings but kFrameUnassigned as its frame must still be skipped.
  photos.Row(3).Entry = PhotoEntry{true, 2, kFrameUnassigned, 0, 3, false};
  // A result text that the assignment must not clear.
  photos.Row(2).ResultText = "v";

  f.window->findChild<QPushButton*>("Button_Random")->click();

  // Both rows that already had settings keep their frame, text and rotation.
  EXPECT_EQ(photos.Row(0).Entry.Frame, shown.Entry.Frame);
  EXPECT_EQ(photos.Row(0).FrameText, shown.FrameText);
  EXPECT_EQ(photos.Row(3).Entry.Frame, kFrameUnassigned);
  EXPECT_EQ(photos.Row(3).Entry.RotateIndex, 2);
  const LogoChoice logo = f.window->DefaultLogo();
  // Rows 1 and 2 had no settings, so each gets a catalogue frame, no rotation and the window's
  // default logo.
  for (int row : {1, 2}) {
    const PhotoRow& r = photos.Row(row);
    ASSERT_TRUE(r.Entry.HasSettings);
    const FrameSkin* frame = f.library.Catalogue.Find(r.Entry.Frame);
    ASSERT_NE(frame, nullptr) << "a catalogue frame, never \"(无)\"";
    EXPECT_EQ(r.FrameText, frame->DispName);
    EXPECT_EQ(r.Entry.RotateIndex, 0);
    EXPECT_EQ(r.Entry.Logo, logo);
    // Column 2 of the list shows the same frame text as the row.
    EXPECT_EQ(f.window->findChild<QTreeWidget*>("ListView_FileList")->topLevelItem(row)->text(2),
              QString::fromStdString(r.FrameText));
  }
  EXPECT_EQ(photos.Row(2).ResultText, "v");
  EXPECT_TRUE(f.window->PhotoLoaded());
  EXPECT_EQ(f.window->SelectedRow(), 0);
}

}  // namespace
// The click returns at once while the run goes on, a second start is ignored, and destroying the
// window stops the worker.
TEST(RunWindow, TheRunIsAJobThatLeavesTheWindowToItsEvents) {
  RunWindow f;
  for (const char* name : {"a.jpg", "b.jpg", "c.jpg"}) {
    f.window->AppendFiles({QString::fromStdString(f.AddPhoto(name))});
  }
  // The driver is set up here instead of in Start, so the test can act while the run is still
  // going.
  testing::ModalDriver<TFrmOrnalume_ProcOptions> options([&f](TFrmOrnalume_ProcOptions* dialog) {
    ++f.optionsShown;
    dialog->findChild<QComboBox*>("ComboBox_NewFileSavePath")->setEditText(QString::fromStdString(f.out));
    dialog->Button_OKClick();
  });
  // The spy exists before the click, so a run that ends quickly is still counted.
  QSignalSpy finished(f.run, &BatchRunController::runFinished);
  auto* start = f.window->findChild<QPushButton*>("Button_StartOperate");
  start->click();
  // The click comes back while the run goes on: its rows arrive through the window's events.
  EXPECT_TRUE(f.run->Running());
  // Rows change only as the window handles the worker's events, and none have been handled yet.
  EXPECT_EQ(f.Results(), (std::vector<std::string>{"", "", ""}));
  EXPECT_TRUE(f.run->Progress().isVisible());
  // optionsShown would rise if this second start opened the dialog again.
  f.window->Button_StartOperateClick();
  EXPECT_EQ(f.optionsShown, 1) << "a second start during the run is ignored";
  ASSERT_TRUE(finished.wait(120000));
  EXPECT_FALSE(f.run->Running());
  EXPECT_EQ(f.Results(), (std::vector<std::string>{"v", "v", "v"}));
  EXPECT_EQ(f.Summaries(), std::vector<std::string>{"处理完成, 已保存3个文件。"});

  // A window closed during a run stops it and waits for its worker; nothing is left behind.
  fs::remove_all(f.out);
  // The driver is still alive, so this start opens and confirms the dialog too.
  start->click();
  ASSERT_TRUE(f.run->Running());
  // Destroying the window while the run is on must stop it and wait for the worker.
  f.window.reset();
  QTest::qWait(50);
  // Only full output names may stay in the folder; any other name counts as a file left half
  // written.
  if (fs::exists(f.out)) {
    for (const auto& file : fs::directory_iterator(f.out)) {
      const std::string name = file.path().filename().string();
      EXPECT_TRUE(name == "a.BMP" || name == "b.BMP" || name == "c.BMP") << "a file half written: " << name;
    }
  }
}

}  // namespace ornalume
