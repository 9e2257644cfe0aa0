// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTest>
#include <filesystem>
#include <fstream>

#include "app/settings_store.h"
#include "modal_driver.h"
#include "support/temp_folder.h"
#include "ui/export_options_dialog.h"
#include "ui/ui_style.h"

namespace ornalume {
namespace {

namespace fs = std::filesystem;

// Each test owns a fixture whose store file sits in a fresh temporary folder, so stored values
// start empty. Later dialogs in the same test see what earlier ones wrote. Texts the dialog would
// show are collected in messages instead of popping up boxes, and listed holds the photo paths
// passed in as inputs of the run.
struct DialogFixture {
  testing::TempFolder temp;
  TZTRegistryControl store{temp.Folder() + "settings.reg"};
  std::vector<QString> messages;
  std::vector<std::string> listed;

  // The caller owns the returned dialog, which is bound to the fixture's store and list. The
  // message callback captures this, so the fixture must outlive every dialog it opens.
  std::unique_ptr<TFrmOrnalume_ProcOptions> Open() {
    auto dialog = std::make_unique<TFrmOrnalume_ProcOptions>(
        store, nullptr, listed, [this](QWidget*, const QString& text) { messages.push_back(text); });
    // Showing the dialog is needed for the isVisible checks on its children to mean anything.
    dialog->show();
    return dialog;
  }
};

// A missing name records a non-fatal failure naming the child, and the null pointer is still
// returned.
template <typename T>
T* Find(QWidget* dialog, const char* name) {
  T* widget = dialog->findChild<T*>(QString::fromLatin1(name));
  EXPECT_NE(widget, nullptr) << name;
  return widget;
}

// setCurrentIndex alone never emits activated, which Qt keeps for user choices, so the helper
// emits it to run the dialog's handlers as a real pick would.
void Pick(QComboBox* box, int index) {
  box->setCurrentIndex(index);
  emit box->activated(index);
}

// An empty store gives .BMP output, JPEG quality 95 (hidden while BMP has none), a new output
// folder and resizing off with 800×600. All resize controls are disabled and drawn with the
// disabled fill.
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
  // The recycle choice is only offered once the delete box is checked.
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

  // Checking the delete box enables the recycle choice.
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
  // Each change is written to the store at once, not only on OK.
  EXPECT_EQ(f.store.ReadInteger("", "ExtIndex", -1), 2);

  // Typing in the folder field unchecks the delete box too.
  del->click();
  ASSERT_TRUE(del->isChecked());
  // keyClicks sends real key events, so the edit handlers see typing just as from a user.
  QTest::keyClicks(Find<QComboBox>(d, "ComboBox_NewFileSavePath")->lineEdit(), "/x");
  EXPECT_FALSE(del->isChecked());

  auto* quality = Find<QScrollBar>(d, "ScrollBar_JPEGFileSaveQuality");
  // setValue emits valueChanged, so the label, the tooltip and the store follow without an extra
  // emit.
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
  // Aspect 1 leaves only the height editable, aspect 2 both, and aspect 0 only the width. Each
  // pick is stored as AspectType.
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
  // The default of true makes this pass only if false was actually written.
  EXPECT_FALSE(f.store.ReadBool("", "ReSize", true));
}

// OK with a path of blanks only, or with a folder that cannot be created beneath a plain file,
// reports exactly one message through the callback. The dialog stays open, unaccepted, with the
// text as typed.
TEST(OptionsDialog, OkValidatesTheFolderAndStaysOpenOnEachMessage) {
  DialogFixture f;
  // A regular file, so that creating a folder under it must fail.
  std::ofstream(f.temp.Folder() + "plain-file") << "x";
  struct Case {
    std::string path;
    const char* message;
  };
  for (const Case& c :
       {Case{"   ", "请输入新文件保存的路径!"},
        Case{f.temp.Folder() + "plain-file/sub", "创建新文件保存路径失败, 请检查路径名是否正确!"}}) {
    // Each case opens a new dialog and starts from an empty message list.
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

// Return in the folder field acts as OK. With BMP output and deletion on, old.bmp is counted
// despite its lower-case extension. listed.BMP is left out as an input, and keep.jpg is another
// type. So the question names 1 file, and after Yes only old.bmp is gone.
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
  QString asked;
  {
    // The driver answers Yes to the confirmation while the dialog waits in it. The block ends
    // after the key click returns, so the driver's timer stops before the results are read.
    testing::ModalDriver<QMessageBox> yes([&](QMessageBox* box) {
      asked = box->text();
      box->findChild<QPushButton*>("Button_Yes")->click();
    });
    QTest::keyClick(path->lineEdit(), Qt::Key_Return);
  }

  EXPECT_EQ(asked, QString::fromStdString("将永久删除文件夹[" + out +
                                          "/]中的1个BMP文件, 删除后无法恢复, 是否继续?"));
  EXPECT_TRUE(f.messages.empty());
  EXPECT_EQ(dialog->result(), QDialog::Accepted);
  EXPECT_FALSE(fs::exists(out + "/old.bmp"));
  EXPECT_TRUE(fs::exists(out + "/listed.BMP")) << "a listed photo is an input of the run";
  EXPECT_TRUE(fs::exists(out + "/keep.jpg"));
  // The chosen folder is returned with a trailing slash, and TargetCleared records that the
  // clean-up ran.
  const ExportOptions options = dialog->Snapshot();
  EXPECT_EQ(options.OutputFolder, out + "/");
  EXPECT_TRUE(options.TargetCleared);
  // The folder becomes the first history entry, which the next opening shows.
  EXPECT_EQ(f.store.ReadString("", "FileSavePath01", ""), out + "/");

  // The next opening shows the folder from the history and starts with the delete box clear.
  auto again = f.Open();
  EXPECT_EQ(Find<QComboBox>(again.get(), "ComboBox_NewFileSavePath")->currentText().toStdString(), out + "/");
  EXPECT_FALSE(Find<QCheckBox>(again.get(), "CheckBox_DelAllSameTypeFile")->isChecked());
}

// JPG output with recycling on counts a.jpg, b.JPG and c.jpg, giving 3. The confirmation's default
// button is No. Pressing Return takes it, so every file stays and the dialog remains open,
// unaccepted.
TEST(OptionsDialog, TheCleanUpAsksOnceAndNoKeepsEveryFile) {
  DialogFixture f;
  const std::string out = f.temp.Folder() + "out";
  fs::create_directories(out);
  for (const char* name : {"a.jpg", "b.JPG", "c.jpg", "keep.bmp"}) {
    std::ofstream(out + "/" + name) << "x";
  }
  auto dialog = f.Open();
  Pick(Find<QComboBox>(dialog.get(), "ComboBox_NewFileExt"), 0);
  Find<QComboBox>(dialog.get(), "ComboBox_NewFileSavePath")->setEditText(QString::fromStdString(out));
  Find<QCheckBox>(dialog.get(), "CheckBox_DelAllSameTypeFile")->click();
  Find<QCheckBox>(dialog.get(), "CheckBox_MoveToRecy")->click();
  std::vector<QString> asked;
  {
    testing::ModalDriver<QMessageBox> enter([&](QMessageBox* box) {
      asked.push_back(box->text());
      EXPECT_EQ(box->defaultButton(), box->findChild<QPushButton*>("Button_No"));
      // Return triggers the box's default button.
      QTest::keyClick(box, Qt::Key_Return);  // the default answer keeps the files
    });
    dialog->Button_OKClick();
  }
  EXPECT_EQ(asked, std::vector<QString>{QString::fromStdString("将把文件夹[" + out +
                                                               "/]中的3个JPG文件移到回收站, 是否继续?")});
  EXPECT_TRUE(f.messages.empty());
  EXPECT_TRUE(dialog->isVisible()) << "the options stay open to be changed";
  EXPECT_NE(dialog->result(), QDialog::Accepted);
  for (const char* name : {"a.jpg", "b.JPG", "c.jpg", "keep.bmp"}) {
    EXPECT_TRUE(fs::exists(out + "/" + name)) << name;
  }

  // Nothing of the type there: nothing to ask.
  for (const char* name : {"a.jpg", "b.JPG", "c.jpg"}) {
    fs::remove(out + "/" + name);
  }
  // This driver would reject any box that appeared, so the test cannot hang, and Count shows that
  // none did.
  testing::ModalDriver<QMessageBox> none([&](QMessageBox* box) { box->reject(); });
  dialog->Button_OKClick();
  EXPECT_EQ(none.Count(), 0);
  EXPECT_EQ(dialog->result(), QDialog::Accepted);
}

// What the user sees: the fill drawn inside a spin box's field, and where the lower group sits.
TEST(OptionsDialog, SwitchedControlsShowTheirStateAndTheLayoutStaysPut) {
  // The fill is sampled from a grabbed image 4 pixels in from the left, at mid-height, so the
  // check covers what the style paints and not only the palette.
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
  // The top of the resize group in dialog coordinates while BMP is chosen; every other type must
  // leave it here.
  const int bmpTop = sizes->mapTo(d, QPoint(0, 0)).y();
  // .JPG shows the quality number; the other types their own settings in the same room.
  for (int index : {0, 4, 7, 8, 10, 12}) {
    Pick(Find<QComboBox>(d, "ComboBox_NewFileExt"), index);
    // Lets the layout settle after the type's settings panel changes.
    QApplication::processEvents();
    EXPECT_EQ(sizes->mapTo(d, QPoint(0, 0)).y(), bmpTop) << index;
  }
}

// Each type keeps its own settings and stored keys: WebP has quality with a lossless switch, PNG a
// compression level, and AVIF quality plus speed. TIF, like BMP, has nothing to set.
TEST(OptionsDialog, EachTypeShowsItsSettingsAndStoresThem) {
  DialogFixture f;
  auto dialog = f.Open();
  QWidget* d = dialog.get();
  auto* ext = Find<QComboBox>(d, "ComboBox_NewFileExt");
  auto* group = Find<QGroupBox>(d, "GroupBox_JPEGQuality");
  auto* quality = Find<QScrollBar>(d, "ScrollBar_JPEGFileSaveQuality");
  auto* lossless = Find<QCheckBox>(d, "CheckBox_Lossless");
  auto* level = Find<QSpinBox>(d, "SpinEdit_PngLevel");
  auto* speed = Find<QSpinBox>(d, "SpinEdit_AvifSpeed");
  auto* limit = Find<QCheckBox>(d, "CheckBox_LimitSize");
  auto* maxSize = Find<QSpinBox>(d, "SpinEdit_MaxSizeKB");
  EXPECT_EQ(ext->count(), 14);
  EXPECT_EQ(ext->itemText(4), ".PNG");
  EXPECT_EQ(ext->itemText(13), ".jxl");

  Pick(ext, 7);  // .webp
  EXPECT_EQ(group->title(), "WebP文件保存质量");
  EXPECT_TRUE(lossless->isVisible());
  EXPECT_FALSE(level->isVisible());
  // WebP starts at 90 and AVIF at 60, each apart from JPEG's 95, because every type stores its own
  // quality.
  EXPECT_EQ(quality->value(), 90);
  quality->setValue(72);
  EXPECT_EQ(f.store.ReadInteger("", "WebPQuality", -1), 72);
  EXPECT_TRUE(limit->isEnabled());
  limit->click();
  maxSize->setValue(250);
  EXPECT_TRUE(f.store.ReadBool("", "LimitSize", false));
  EXPECT_EQ(f.store.ReadInteger("", "MaxSizeKB", -1), 250);
  lossless->click();
  // Lossless makes quality and the size limit pointless, so both are disabled and the limit's
  // tooltip says why.
  EXPECT_FALSE(quality->isEnabled());
  EXPECT_FALSE(limit->isEnabled());
  EXPECT_EQ(limit->toolTip(), "无损格式不受大小限制");
  EXPECT_TRUE(f.store.ReadBool("", "WebPLossless", false));

  Pick(ext, 4);  // .PNG
  EXPECT_EQ(group->title(), "PNG文件压缩级别");
  EXPECT_TRUE(level->isVisible());
  EXPECT_FALSE(quality->isVisible());
  EXPECT_FALSE(lossless->isVisible());
  level->setValue(9);
  EXPECT_EQ(f.store.ReadInteger("", "PNGLevel", -1), 9);

  Pick(ext, 8);  // .AVIF
  EXPECT_TRUE(speed->isVisible());
  EXPECT_TRUE(quality->isEnabled());
  EXPECT_EQ(quality->value(), 60);
  speed->setValue(4);
  EXPECT_EQ(f.store.ReadInteger("", "AVIFSpeed", -1), 4);
  // The 250 KB set under WebP still applies to AVIF: 250 × 1024 = 256000 bytes.
  EXPECT_EQ(dialog->Snapshot().MaxBytes(), 250u * 1024);

  Pick(ext, 10);  // .TIF: nothing to set, as BMP
  EXPECT_FALSE(group->isEnabled());
  EXPECT_EQ(Find<QCheckBox>(d, "CheckBox_DelAllSameTypeFile")->text(), "操作前移除目的路径下的所有TIF文件");
}

}  // namespace
}  // namespace ornalume

namespace ornalume {
namespace {

// The first dialog is destroyed at the end of its block before the store is read, so the check
// holds whether values are written on change or on close. A new dialog must then show them again.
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
