// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QSpinBox>
#include <QTest>
#include <filesystem>
#include <fstream>

#include "app/settings_store.h"
#include "support/temp_folder.h"
#include "ui/export_options_dialog.h"
#include "ui/ui_style.h"

namespace ornalume {
namespace {

namespace fs = std::filesystem;

struct DialogFixture {
  testing::TempFolder temp;
  TZTRegistryControl store{temp.Folder() + "settings.reg"};
  std::vector<QString> messages;
  std::vector<std::string> listed;

  std::unique_ptr<TFrmOrnalume_ProcOptions> Open() {
    auto dialog = std::make_unique<TFrmOrnalume_ProcOptions>(
        store, nullptr, listed, [this](QWidget*, const QString& text) { messages.push_back(text); });
    dialog->show();
    return dialog;
  }
};

template <typename T>
T* Find(QWidget* dialog, const char* name) {
  T* widget = dialog->findChild<T*>(QString::fromLatin1(name));
  EXPECT_NE(widget, nullptr) << name;
  return widget;
}

void Pick(QComboBox* box, int index) {
  box->setCurrentIndex(index);
  emit box->activated(index);
}

TEST(OptionsDialog, FirstRunShowsTheDefaults) {
  DialogFixture f;
  auto dialog = f.Open();
  QWidget* d = dialog.get();
  EXPECT_EQ(d->windowTitle(), "图片导出处理");
  EXPECT_EQ(Find<QComboBox>(d, "ComboBox_NewFileExt")->currentText(), ".BMP");
  EXPECT_EQ(Find<QScrollBar>(d, "ScrollBar_JPEGFileSaveQuality")->value(), 95);
  EXPECT_FALSE(Find<QGroupBox>(d, "GroupBox_JPEGQuality")->isEnabled());
  EXPECT_FALSE(Find<QLabel>(d, "Label_JPEGFileSaveQuality")->isVisible());
  EXPECT_TRUE(Find<QCheckBox>(d, "CheckBox_UseNewPath")->isChecked());
  EXPECT_EQ(Find<QComboBox>(d, "ComboBox_NewFileSavePath")->currentText(), "");
  EXPECT_FALSE(Find<QCheckBox>(d, "CheckBox_AppendStr")->isChecked());
  auto* del = Find<QCheckBox>(d, "CheckBox_DelAllSameTypeFile");
  EXPECT_FALSE(del->isChecked());
  EXPECT_EQ(del->text(), "操作前移除目的路径下的所有BMP文件");
  auto* recy = Find<QCheckBox>(d, "CheckBox_MoveToRecy");
  EXPECT_FALSE(recy->isChecked());
  EXPECT_FALSE(recy->isEnabled());
  EXPECT_TRUE(Find<QCheckBox>(d, "CheckBox_ForceKeepSize")->isChecked());
  EXPECT_FALSE(Find<QCheckBox>(d, "CheckBox_Resize")->isChecked());
  for (const char* name : {"SpinEdit_NewWidth", "SpinEdit_NewHeight"}) {
    EXPECT_FALSE(Find<QSpinBox>(d, name)->isEnabled()) << name;
    EXPECT_EQ(ControlFillColour(Find<QSpinBox>(d, name)), DisabledFillColour()) << name;
  }
  EXPECT_EQ(Find<QSpinBox>(d, "SpinEdit_NewWidth")->value(), 800);
  EXPECT_EQ(Find<QSpinBox>(d, "SpinEdit_NewHeight")->value(), 600);
  auto* aspect = Find<QComboBox>(d, "ComboBox_KeepAspectType");
  auto* filter = Find<QComboBox>(d, "ComboBox_ResampleFilter");
  EXPECT_EQ(aspect->currentText(), "按宽度保持宽高比");
  EXPECT_EQ(filter->currentText(), "Lanczos3");
  EXPECT_FALSE(aspect->isEnabled());
  EXPECT_FALSE(filter->isEnabled());
  EXPECT_TRUE(Find<QCheckBox>(d, "CheckBox_OnlyZoomOut")->isChecked());
  EXPECT_FALSE(Find<QCheckBox>(d, "CheckBox_OnlyZoomOut")->isEnabled());
}

TEST(OptionsDialog, RulesFollowTheUsersChangesAndStoreThem) {
  DialogFixture f;
  auto dialog = f.Open();
  QWidget* d = dialog.get();
  auto* del = Find<QCheckBox>(d, "CheckBox_DelAllSameTypeFile");
  auto* recy = Find<QCheckBox>(d, "CheckBox_MoveToRecy");

  del->click();
  EXPECT_TRUE(recy->isEnabled());
  recy->click();
  // The output type switches the caption and always unchecks the delete box.
  Pick(Find<QComboBox>(d, "ComboBox_NewFileExt"), 2);
  EXPECT_EQ(del->text(), "操作前移除目的路径下的所有JPG文件");
  EXPECT_FALSE(del->isChecked());
  EXPECT_FALSE(recy->isEnabled());
  EXPECT_TRUE(recy->isChecked()) << "the recycle box keeps its state while disabled";
  EXPECT_TRUE(Find<QGroupBox>(d, "GroupBox_JPEGQuality")->isEnabled());
  EXPECT_TRUE(Find<QLabel>(d, "Label_JPEGFileSaveQuality")->isVisible());
  EXPECT_EQ(f.store.ReadInteger("", "ExtIndex", -1), 2);

  // Typing in the folder field unchecks the delete box too.
  del->click();
  ASSERT_TRUE(del->isChecked());
  QTest::keyClicks(Find<QComboBox>(d, "ComboBox_NewFileSavePath")->lineEdit(), "/x");
  EXPECT_FALSE(del->isChecked());

  auto* quality = Find<QScrollBar>(d, "ScrollBar_JPEGFileSaveQuality");
  quality->setValue(60);
  EXPECT_EQ(Find<QLabel>(d, "Label_JPEGFileSaveQuality")->text(), "60");
  EXPECT_EQ(quality->toolTip(), "60");
  EXPECT_EQ(f.store.ReadInteger("", "JPEGQuality", -1), 60);

  // Resize and aspect decide which spin boxes take input.
  auto* width = Find<QSpinBox>(d, "SpinEdit_NewWidth");
  auto* height = Find<QSpinBox>(d, "SpinEdit_NewHeight");
  auto* aspect = Find<QComboBox>(d, "ComboBox_KeepAspectType");
  Find<QCheckBox>(d, "CheckBox_Resize")->click();
  EXPECT_TRUE(aspect->isEnabled());
  EXPECT_EQ(ControlFillColour(aspect), InputFillColour());
  struct Case {
    int aspect;
    bool width;
    bool height;
  };
  for (const Case c : {Case{1, false, true}, Case{2, true, true}, Case{0, true, false}}) {
    Pick(aspect, c.aspect);
    EXPECT_EQ(width->isEnabled(), c.width) << c.aspect;
    EXPECT_EQ(height->isEnabled(), c.height) << c.aspect;
    EXPECT_EQ(f.store.ReadInteger("", "AspectType", -1), c.aspect);
  }
  Find<QCheckBox>(d, "CheckBox_Resize")->click();
  EXPECT_FALSE(width->isEnabled());
  EXPECT_FALSE(height->isEnabled());
  EXPECT_FALSE(aspect->isEnabled());
  EXPECT_FALSE(f.store.ReadBool("", "ReSize", true));
}

TEST(OptionsDialog, OkValidatesTheFolderAndStaysOpenOnEachMessage) {
  DialogFixture f;
  std::ofstream(f.temp.Folder() + "plain-file") << "x";
  struct Case {
    std::string path;
    const char* message;
  };
  for (const Case& c :
       {Case{"   ", "请输入新文件保存的路径!"},
        Case{f.temp.Folder() + "plain-file/sub", "创建新文件保存路径失败, 请检查路径名是否正确!"}}) {
    f.messages.clear();
    auto dialog = f.Open();
    auto* path = Find<QComboBox>(dialog.get(), "ComboBox_NewFileSavePath");
    path->setEditText(QString::fromStdString(c.path));
    dialog->Button_OKClick();
    ASSERT_EQ(f.messages.size(), 1u) << c.path;
    EXPECT_EQ(f.messages[0], c.message);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_NE(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(path->currentText().toStdString(), c.path) << "the input stays as typed";
  }
}

TEST(OptionsDialog, EnterInTheFolderFieldConfirmsAndCleansUp) {
  DialogFixture f;
  const std::string out = f.temp.Folder() + "out/new";
  fs::create_directories(out);
  for (const char* name : {"old.bmp", "listed.BMP", "keep.jpg"}) {
    std::ofstream(out + "/" + name) << "x";
  }
  f.listed = {out + "/listed.BMP"};
  auto dialog = f.Open();
  auto* path = Find<QComboBox>(dialog.get(), "ComboBox_NewFileSavePath");
  path->setEditText(QString::fromStdString(out));
  Find<QCheckBox>(dialog.get(), "CheckBox_DelAllSameTypeFile")->click();
  QTest::keyClick(path->lineEdit(), Qt::Key_Return);

  EXPECT_TRUE(f.messages.empty());
  EXPECT_EQ(dialog->result(), QDialog::Accepted);
  EXPECT_FALSE(fs::exists(out + "/old.bmp"));
  EXPECT_TRUE(fs::exists(out + "/listed.BMP")) << "a listed photo is an input of the run";
  EXPECT_TRUE(fs::exists(out + "/keep.jpg"));
  const ExportOptions options = dialog->Snapshot();
  EXPECT_EQ(options.OutputFolder, out + "/");
  EXPECT_TRUE(options.TargetCleared);
  EXPECT_EQ(f.store.ReadString("", "FileSavePath01", ""), out + "/");

  // The next opening shows the folder from the history and starts with the delete box clear.
  auto again = f.Open();
  EXPECT_EQ(Find<QComboBox>(again.get(), "ComboBox_NewFileSavePath")->currentText().toStdString(), out + "/");
  EXPECT_FALSE(Find<QCheckBox>(again.get(), "CheckBox_DelAllSameTypeFile")->isChecked());
}

// What the user sees: the fill drawn inside a spin box's field, and where the lower group sits.
TEST(OptionsDialog, SwitchedControlsShowTheirStateAndTheLayoutStaysPut) {
  DialogFixture f;
  auto dialog = f.Open();
  QWidget* d = dialog.get();
  auto* resize = Find<QCheckBox>(d, "CheckBox_Resize");
  auto* width = Find<QSpinBox>(d, "SpinEdit_NewWidth");
  auto drawnFill = [width] {
    const QImage shot = width->grab().toImage();
    return QColor(shot.pixel(4, shot.height() / 2));
  };
  EXPECT_EQ(drawnFill(), DisabledFillColour());
  resize->click();
  EXPECT_EQ(drawnFill(), InputFillColour());
  resize->click();
  EXPECT_EQ(drawnFill(), DisabledFillColour());

  auto* sizes = Find<QGroupBox>(d, "GroupBox_Resize");
  const int bmpTop = sizes->mapTo(d, QPoint(0, 0)).y();
  Pick(Find<QComboBox>(d, "ComboBox_NewFileExt"), 0);  // .JPG shows the quality number
  QApplication::processEvents();
  EXPECT_EQ(sizes->mapTo(d, QPoint(0, 0)).y(), bmpTop);
}

}  // namespace
}  // namespace ornalume

namespace ornalume {
namespace {

TEST(OptionsDialog, ColourAndMetadataChoicesAreStoredAndShownAgain) {
  DialogFixture f;
  {
    auto dialog = f.Open();
    EXPECT_FALSE(Find<QCheckBox>(dialog.get(), "CheckBox_KeepWideGamut")->isChecked());
    EXPECT_EQ(Find<QComboBox>(dialog.get(), "ComboBox_Metadata")->currentIndex(), 0);
    Find<QCheckBox>(dialog.get(), "CheckBox_KeepWideGamut")->setChecked(true);
    Pick(Find<QComboBox>(dialog.get(), "ComboBox_Metadata"), 1);
  }
  EXPECT_TRUE(f.store.ReadBool("", "KeepWideGamut", false));
  EXPECT_EQ(f.store.ReadInteger("", "MetadataMode", 0), 1);
  auto again = f.Open();
  EXPECT_TRUE(Find<QCheckBox>(again.get(), "CheckBox_KeepWideGamut")->isChecked());
  EXPECT_EQ(Find<QComboBox>(again.get(), "ComboBox_Metadata")->currentText(), "保留, 但去除位置信息");
}

}  // namespace
}  // namespace ornalume
