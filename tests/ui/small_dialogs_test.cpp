// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <filesystem>

#include "modal_driver.h"
#include "support/temp_folder.h"
#include "ui/overwrite_question.h"
#include "ui/progress_dialog.h"
#include "ui/select_path_dialog.h"

namespace ornalume {
namespace {

// Captions are collected in the order of the names given, and the on-screen check below compares
// only the first and the last of them, Yes and YesToAll.
TEST(OverwriteQuestion, ButtonsInOrderAndClosingMeansNo) {
  ConfimOverwriteDlg dialog;
  EXPECT_EQ(dialog.windowTitle(), "确认覆盖");
  QStringList captions;
  for (const char* name : {"Button_Yes", "Button_No", "Button_NoToAll", "Button_YesToAll"}) {
    captions << dialog.findChild<QPushButton*>(name)->text();
  }
  EXPECT_EQ(captions, (QStringList{"是", "否", "全否", "全是"}));
  const auto* first = dialog.findChild<QPushButton*>("Button_Yes");
  const auto* last = dialog.findChild<QPushButton*>("Button_YesToAll");

  // The callback acts while Ask is running, because Ask only returns after the Escape press, and
  // it has to report that press as No.
  testing::ModalDriver<ConfimOverwriteDlg> close([&](ConfimOverwriteDlg* d) {
    EXPECT_LT(first->x(), last->x());
    QTest::keyClick(d, Qt::Key_Escape);
  });
  EXPECT_EQ(dialog.Ask("x.JPG"), OverwriteAnswer::No);
  // The message is read after Ask returns and carries the file name exactly as it was given, with
  // its case kept.
  EXPECT_EQ(dialog.MessageText(), "文件[x.JPG]已经存在, 是否覆盖?");
}

TEST(ProgressDialog, StaysUpLongEnoughAndShowingClearsCancel) {
  ProcessHintDialog progress;
  EXPECT_EQ(progress.windowTitle(), "添加边框");
  EXPECT_FALSE(progress.windowFlags() & Qt::WindowCloseButtonHint);
  EXPECT_TRUE(progress.windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_EQ(progress.findChild<QLabel*>("Label_Line1")->text(), "正在处理文件：");

  // Escape counts as the Cancel button: it sets the request flag but leaves the window up. Each
  // ShowProgress starts again with the flag cleared.
  progress.ShowProgress();
  QTest::keyClick(&progress, Qt::Key_Escape);
  EXPECT_TRUE(progress.CancelRequested()) << "Esc is the Cancel button";
  EXPECT_TRUE(progress.isVisible()) << "only the run closes it";
  progress.ShowProgress();
  EXPECT_FALSE(progress.CancelRequested());
  progress.findChild<QPushButton*>("Button_Cancel")->click();
  EXPECT_TRUE(progress.CancelRequested());

  // A short run does not flicker: the window stays its minimum time, without holding the caller.
  QElapsedTimer clock;
  progress.ShowProgress();
  clock.start();
  qint64 closedAfter = -1;
  // CloseProgress returns at once while the window is still up. The callback runs later from the
  // event loop, once kMinimumShownMs have passed, measured here from just after ShowProgress.
  progress.CloseProgress([&] { closedAfter = clock.elapsed(); });
  EXPECT_TRUE(progress.isVisible());
  EXPECT_EQ(closedAfter, -1);
  // Waits at most 200 × 10 ms = 2 s for the callback. The 5 ms margin in the check below allows
  // for timer rounding.
  for (int i = 0; i < 200 && closedAfter < 0; ++i) {
    QTest::qWait(10);
  }
  EXPECT_GE(closedAfter, ProcessHintDialog::kMinimumShownMs - 5);
  EXPECT_FALSE(progress.isVisible());
  bool closedAtOnce = false;
  // When the window is already hidden, the callback runs inside the call itself.
  progress.CloseProgress([&] { closedAtOnce = true; });
  EXPECT_TRUE(closedAtOnce) << "a hidden window does not wait";
}

TEST(FolderPicker, SelectsAnExistingFolderAndKeepsItsSelectionOtherwise) {
  testing::TempFolder temp;
  const std::string folder = temp.Folder() + "pick";
  std::filesystem::create_directories(folder);
  TFrmSelectPathForm picker;
  EXPECT_EQ(picker.windowTitle(), "选择文件夹");
  auto* ok = picker.findChild<QPushButton*>("Button_OK");

  // Surrounding spaces are trimmed. ChosenFolder ends with a slash, while the path label shows the
  // folder without one.
  picker.SetInitialFolder("  " + folder + "  ");
  EXPECT_EQ(picker.ChosenFolder(), folder + "/");
  EXPECT_EQ(picker.findChild<QLabel*>("Label_Path")->text().toStdString(), folder);
  EXPECT_TRUE(ok->isEnabled());

  // A folder that does not exist is not selected, so the earlier choice stays and OK stays
  // enabled, even after a refresh.
  picker.SetInitialFolder(temp.Folder() + "missing");
  EXPECT_EQ(picker.ChosenFolder(), folder + "/");
  picker.Button_RefreshClick();
  EXPECT_EQ(picker.ChosenFolder(), folder + "/") << "a refresh selects the same folder again";
  EXPECT_TRUE(ok->isEnabled());
}

}  // namespace
}  // namespace ornalume
