// SPDX-License-Identifier: MIT
// The batch run started from the main window, over the real engine and the sample library that
// the build places beside the tests.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QPushButton>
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
#include "ui/progress_dialog.h"

namespace ornalume {
namespace {

namespace fs = std::filesystem;
using testing::ModalDriver;

TEST(RunWindow, PreconditionsStopBeforeTheOptionsDialog) {
  {
    RunWindow f(false);
    f.Start();
    EXPECT_EQ(f.messages, std::vector<QString>{QString::fromUtf8(kMessageNoFrames.data())})
        << "the catalogue is checked first";
  }
  RunWindow f;
  f.Start();
  EXPECT_EQ(f.messages, std::vector<QString>{QString::fromUtf8(kMessageNoPhotos.data())});
  EXPECT_EQ(f.optionsShown, 0);
}

TEST(RunWindow, CancellingTheOptionsChangesNothing) {
  RunWindow f;
  f.window->AppendFiles(
      {QString::fromStdString(f.AddPhoto("a.jpg")), QString::fromStdString(f.AddPhoto("b.jpg"))});
  f.window->Photos().Row(1).ResultText = "v";
  ModalDriver<TFrmOrnalume_ProcOptions> cancel([](TFrmOrnalume_ProcOptions* dialog) { dialog->reject(); });
  f.window->Button_StartOperateClick();
  EXPECT_EQ(cancel.Count(), 1);
  EXPECT_EQ(f.Results(), (std::vector<std::string>{"", "v"}));
  EXPECT_FALSE(f.window->Photos().Row(1).Entry.HasSettings);
  EXPECT_TRUE(f.messages.empty());
}

TEST(RunWindow, RunWritesEveryReadablePhotoAndReportsTheUnreadableOne) {
  RunWindow f;
  std::ofstream(f.temp.Folder() + "note.jpg") << "not a picture";
  f.window->AppendFiles({QString::fromStdString(f.AddPhoto("a.jpg")),
                         QString::fromStdString(f.AddPhoto("b.jpg")),
                         QString::fromStdString(f.temp.Folder() + "note.jpg"),
                         QString::fromStdString(f.AddPhoto("c.jpg", 480, 360))});
  f.window->SelectRow(1);
  ASSERT_EQ(f.window->SelectedRow(), 1);

  f.Start();

  EXPECT_EQ(f.optionsShown, 1);
  EXPECT_EQ(f.Results(), (std::vector<std::string>{"v", "v", "载入图片失败", "v"}));
  EXPECT_EQ(f.ShownResult(2), "载入图片失败");
  EXPECT_EQ(f.ShownResult(3), "v");
  for (const char* name : {"a.BMP", "b.BMP", "c.BMP"}) {
    EXPECT_TRUE(fs::is_regular_file(f.out + name)) << name;
  }
  EXPECT_FALSE(fs::exists(f.out + "note.BMP"));
  EXPECT_EQ(f.messages, std::vector<QString>{QString::fromUtf8(kMessageSomeFailed.data())});
  // Every photo got the tree's frame and shows its name; the window is as before the run.
  for (int row = 0; row < 4; ++row) {
    if (row == 2) {
      continue;
    }
    const PhotoRow& r = f.window->Photos().Row(row);
    EXPECT_TRUE(r.Entry.HasSettings);
    const FrameSkin* frame = f.library.Catalogue.Find(r.Entry.Frame);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(r.FrameText, frame->DispName);
  }
  EXPECT_FALSE(f.run->Progress().isVisible());
  EXPECT_EQ(f.run->Progress().Maximum(), 4);
  EXPECT_EQ(f.window->SelectedRow(), 1);
  EXPECT_TRUE(f.window->PhotoLoaded());
  EXPECT_TRUE(f.window->findChild<QWidget*>("Image_Preview")->isVisible());
  EXPECT_FALSE(f.run->Running());
  EXPECT_EQ(f.engine->filter, 1) << "the run's filter stays with the preview";
}

TEST(RunWindow, OverwriteQuestionAnswersDecideEachConflict) {
  enum Reply { kYes, kNo, kNoToAll, kYesToAll, kClose };
  struct Case {
    std::vector<Reply> replies;  // one per question asked
    std::vector<bool> overwritten;
  };
  const Case cases[] = {
      {{kYes, kNo, kYes}, {true, false, true}},
      {{kNoToAll}, {false, false, false}},
      {{kNo, kYesToAll}, {false, true, true}},
      {{kClose, kClose, kClose}, {false, false, false}},
  };
  for (const Case& c : cases) {
    RunWindow f;
    const char* names[] = {"a", "b", "c"};
    fs::create_directories(f.out);
    for (const char* name : names) {
      f.window->AppendFiles({QString::fromStdString(f.AddPhoto(std::string(name) + ".jpg"))});
      std::ofstream(f.out + name + ".BMP") << "x";
    }
    std::vector<QString> asked;
    std::vector<bool> progressShownAfter;
    QObject::connect(&f.run->Progress(), &ProcessHintDialog::positionChanged, [&](int position) {
      if (position > 1) {
        progressShownAfter.push_back(f.run->Progress().isVisible());
      }
    });
    ModalDriver<ConfimOverwriteDlg> answer([&](ConfimOverwriteDlg* dialog) {
      EXPECT_FALSE(f.run->Progress().isVisible()) << "the progress steps aside for the question";
      asked.push_back(dialog->MessageText());
      const size_t i = asked.size() - 1;
      ASSERT_LT(i, c.replies.size());
      const char* buttons[] = {"Button_Yes", "Button_No", "Button_NoToAll", "Button_YesToAll"};
      if (c.replies[i] == kClose) {
        dialog->reject();
      } else {
        dialog->findChild<QPushButton*>(buttons[c.replies[i]])->click();
      }
    });
    f.Start();

    ASSERT_EQ(asked.size(), c.replies.size());
    EXPECT_EQ(asked[0], "文件[a.BMP]已经存在, 是否覆盖?");
    EXPECT_EQ(f.Results(), (std::vector<std::string>{"v", "v", "v"}));
    for (size_t i = 0; i < 3; ++i) {
      const std::string plain = f.out + names[i] + ".BMP";
      const std::string numbered = f.out + names[i] + "_(001).BMP";
      EXPECT_EQ(fs::file_size(plain) > 1, c.overwritten[i]) << names[i];
      EXPECT_EQ(fs::exists(numbered), !c.overwritten[i]) << names[i];
    }
    EXPECT_EQ(progressShownAfter, std::vector<bool>(2, true)) << "the progress comes back after a question";
    EXPECT_TRUE(f.messages.empty());
  }
}

TEST(RunWindow, CancelStopsBeforeTheNextComposedPhotoIsSaved) {
  RunWindow f;
  for (const char* name : {"a.jpg", "b.jpg", "c.jpg", "d.jpg"}) {
    f.window->AppendFiles({QString::fromStdString(f.AddPhoto(name))});
  }
  ProcessHintDialog& progress = f.run->Progress();
  QObject::connect(&progress, &ProcessHintDialog::positionChanged, [&](int position) {
    if (position == 2) {
      progress.findChild<QPushButton*>("Button_Cancel")->click();
    }
  });
  f.Start();

  EXPECT_EQ(f.Results(), (std::vector<std::string>{"v", "", "", ""}));
  EXPECT_TRUE(fs::exists(f.out + "a.BMP"));
  EXPECT_FALSE(fs::exists(f.out + "b.BMP"));
  EXPECT_TRUE(f.window->Photos().Row(1).Entry.HasSettings) << "the composed photo keeps what the run gave it";
  EXPECT_FALSE(f.window->Photos().Row(2).Entry.HasSettings);
  EXPECT_EQ(f.messages, std::vector<QString>{QString::fromUtf8(kMessageSomeFailed.data())});
  EXPECT_TRUE(f.window->findChild<QWidget*>("Image_Preview")->isVisible());

  // The next run starts with a clear flag.
  f.messages.clear();
  QObject::disconnect(&progress, &ProcessHintDialog::positionChanged, nullptr, nullptr);
  fs::remove_all(f.out);
  f.Start();
  EXPECT_EQ(f.Results(), (std::vector<std::string>{"v", "v", "v", "v"}));
  EXPECT_TRUE(f.messages.empty());
}

TEST(RunWindow, RandomAssignmentLeavesPhotosWithSettingsAlone) {
  RunWindow f;
  f.window->AppendFiles(
      {QString::fromStdString(f.AddPhoto("a.jpg")), QString::fromStdString(f.AddPhoto("b.jpg")),
       QString::fromStdString(f.AddPhoto("c.jpg")), QString::fromStdString(f.AddPhoto("d.jpg"))});
  PhotoList& photos = f.window->Photos();
  // Row 0 was shown, so it has the tree's frame; row 3 got settings with no frame chosen.
  ASSERT_TRUE(photos.Row(0).Entry.HasSettings);
  const PhotoRow shown = photos.Row(0);
  photos.Row(3).Entry = PhotoEntry{true, 2, kFrameUnassigned, 0, 3, false};
  photos.Row(2).ResultText = "v";

  f.window->findChild<QPushButton*>("Button_Random")->click();

  EXPECT_EQ(photos.Row(0).Entry.Frame, shown.Entry.Frame);
  EXPECT_EQ(photos.Row(0).FrameText, shown.FrameText);
  EXPECT_EQ(photos.Row(3).Entry.Frame, kFrameUnassigned);
  EXPECT_EQ(photos.Row(3).Entry.RotateIndex, 2);
  const LogoChoice logo = f.window->DefaultLogo();
  for (int row : {1, 2}) {
    const PhotoRow& r = photos.Row(row);
    ASSERT_TRUE(r.Entry.HasSettings);
    const FrameSkin* frame = f.library.Catalogue.Find(r.Entry.Frame);
    ASSERT_NE(frame, nullptr) << "a catalogue frame, never \"(无)\"";
    EXPECT_EQ(r.FrameText, frame->DispName);
    EXPECT_EQ(r.Entry.RotateIndex, 0);
    EXPECT_EQ(r.Entry.Logo, logo);
    EXPECT_EQ(f.window->findChild<QTreeWidget*>("ListView_FileList")->topLevelItem(row)->text(2),
              QString::fromStdString(r.FrameText));
  }
  EXPECT_EQ(photos.Row(2).ResultText, "v");
  EXPECT_TRUE(f.window->PhotoLoaded());
  EXPECT_EQ(f.window->SelectedRow(), 0);
}

}  // namespace
}  // namespace ornalume
