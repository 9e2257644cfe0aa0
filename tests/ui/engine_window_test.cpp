// SPDX-License-Identifier: MIT
// The window over the real engine and the sample library that the build places beside the tests.
#include "engine_window_fixture.h"
#include "modal_driver.h"

#include <QMessageBox>
#include <QMimeData>
#include <QSplitter>
#include <QTest>

#include "app/photo_look_settings.h"
#include "compose/codec/image_reader.h"
#include "compose/placement.h"
#include "export/batch_run.h"
#include "export/true_preview.h"
#include "ui/ui_style.h"

namespace ornalume::test {
namespace {

TEST_F(EngineWindowTest, SelectingAPhotoShowsItFramedAndRotationReloads) {
  const std::string photo = WritePhoto("wide.jpg", 400, 300);
  window->AppendFiles({QString::fromStdString(photo)});

  ASSERT_TRUE(window->PhotoLoaded());
  const FrameSkin* frame = catalogue.Find(window->CurrentFrameRef());
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(Preview()->Picture().size(),
            QSize(400 + frame->ExtraSpace.first, 300 + frame->ExtraSpace.second));
  EXPECT_EQ(Pane("Info_ImageResolution"), "400x300x16M");
  EXPECT_EQ(Pane("Info_ImageFileIndex"), "1/1");

  Combo("ComboBox_RotateIndex")->setCurrentIndex(1);
  window->ComboBox_RotateIndexChange();
  EXPECT_EQ(Entry(0).RotateIndex, 1);
  EXPECT_EQ(Preview()->Picture().size(),
            QSize(300 + frame->ExtraSpace.first, 400 + frame->ExtraSpace.second));
  EXPECT_EQ(Pane("Info_ImageResolution"), "300x400x16M");
}

// The run writes, for every photo, what the preview showed for it last.
TEST_F(EngineWindowTest, ChoicesMadeAfterTheRootReachTheExport) {
  window->AppendFiles({QString::fromStdString(WritePhoto("a.jpg", 320, 200)),
                       QString::fromStdString(WritePhoto("b.jpg", 300, 240))});
  const FrameRef wood = RefOf("Wood01.INI");
  const FrameRef gold = RefOf("Gold.INI");
  ASSERT_NE(wood, gold);

  // a: the root first, then a frame, a rotation and a logo move.
  ChooseRef(kFrameUnassigned);
  EXPECT_FALSE(Entry(0).HasSettings);
  ChooseRef(wood);
  EXPECT_TRUE(Entry(0).HasSettings);
  Combo("ComboBox_RotateIndex")->setCurrentIndex(1);
  window->ComboBox_RotateIndexChange();
  Combo("ComboBox_CurrentLogoPos")->setCurrentIndex(0);
  window->ComboBox_CurrentLogoPosChange();
  const QImage shownA = Preview()->Picture();
  EXPECT_EQ(List()->topLevelItem(0)->text(2), QString::fromStdString(catalogue.Find(wood)->DispName));

  // b: the root, then only a rotation; the run draws its frame and keeps its rotation.
  window->SelectRow(1);
  ChooseRef(kFrameUnassigned);
  Combo("ComboBox_RotateIndex")->setCurrentIndex(1);
  window->ComboBox_RotateIndexChange();
  EXPECT_TRUE(Entry(1).HasSettings);
  EXPECT_EQ(Entry(1).Frame, kFrameUnassigned);

  // The tree moves on while no photo is selected; neither photo follows it.
  List()->clearSelection();
  ChooseRef(gold);
  window->SelectRow(0);
  ASSERT_EQ(Preview()->Picture(), shownA) << "selecting the photo again shows the same";
  EXPECT_EQ(Entry(0).Frame, wood);
  EXPECT_EQ(Entry(0).RotateIndex, 1);
  EXPECT_EQ(Entry(0).Logo.LogoPos, 0);

  ExportOptions options;
  options.OutputFolder = temp.Folder() + "out/";
  options.OutputExt = ".BMP";
  options.KeepSize = false;
  std::filesystem::create_directories(options.OutputFolder);
  RunSettings settings;
  settings.Options = options;
  settings.DefaultFrame = window->CurrentFrameRef();
  settings.DefaultLogo = window->DefaultLogo();
  BatchRun run(
      window->Photos(), library.View(), settings, [](int) { return 0; }, 1);
  run.Run({});
  RasterImage written;
  ASSERT_TRUE(DecodeImage(run.OutputPathOf(0), written).ok());
  EXPECT_EQ(ToQImage(written), shownA);
  ASSERT_TRUE(DecodeImage(run.OutputPathOf(1), written).ok());
  const FrameSkin& drawn = catalogue.At(0);  // the run's draw gives the first frame
  EXPECT_EQ(written.Width(), 240 + drawn.ExtraSpace.first);
  EXPECT_EQ(written.Height(), 300 + drawn.ExtraSpace.second);
}

TEST_F(EngineWindowTest, WithoutALoadedPhotoAFrameChoiceShowsNothing) {
  const std::string bad = temp.Folder() + "broken.jpg";
  std::ofstream(bad) << "not a picture";
  window->AppendFiles(
      {QString::fromStdString(WritePhoto("good.jpg", 200, 150)), QString::fromStdString(bad)});
  ASSERT_FALSE(Preview()->IsBlank());

  window->SelectRow(1);
  ASSERT_FALSE(window->PhotoLoaded());
  const FrameRef gold = RefOf("Gold.INI");
  for (FrameRef ref : {gold, kFrameUnassigned, kFrameNone}) {
    ChooseRef(ref);
    EXPECT_TRUE(Preview()->IsBlank()) << ref;
  }
  ChooseRef(gold);
  EXPECT_EQ(Entry(1).Frame, gold) << "the choice is stored";
  EXPECT_FALSE(Entry(1).HasSettings);

  {
    // The good photo keeps the frame it was shown with, no longer the tree's: clearing asks.
    const testing::ModalDriver<QMessageBox> yes(
        [](QMessageBox* box) { box->button(QMessageBox::Yes)->click(); });
    window->Button_ClearFileListClick();
  }
  for (FrameRef ref : {kFrameUnassigned, gold}) {
    ChooseRef(ref);
    EXPECT_TRUE(Preview()->IsBlank()) << ref;
  }
}

TEST_F(EngineWindowTest, AClickOnTheHighlightedFrameGivesItToTheSelectedPhoto) {
  window->AppendFiles({QString::fromStdString(WritePhoto("a.jpg", 200, 150)),
                       QString::fromStdString(WritePhoto("b.jpg", 200, 150))});
  const FrameRef first = Entry(0).Frame;
  const FrameRef wood = RefOf("Wood01.INI");
  ASSERT_NE(first, wood);
  window->SelectRow(1);
  auto clickNode = [this](FrameRef ref) {
    QTest::mouseClick(Tree()->viewport(), Qt::LeftButton, Qt::NoModifier,
                      Tree()->visualItemRect(NodeOf(ref)).center());
  };
  clickNode(wood);
  EXPECT_EQ(Entry(1).Frame, wood);

  window->SelectRow(0);  // its own frame comes back; the tree keeps wood highlighted
  ASSERT_EQ(window->CurrentFrameRef(), first);
  ASSERT_EQ(Tree()->currentItem(), NodeOf(wood));
  clickNode(wood);
  EXPECT_EQ(Entry(0).Frame, wood);
  EXPECT_EQ(window->CurrentFrameRef(), wood);
  EXPECT_EQ(List()->topLevelItem(0)->text(2), QString::fromStdString(catalogue.Find(wood)->DispName));
  const FrameSkin* skin = catalogue.Find(wood);
  EXPECT_EQ(Preview()->Picture().size(), QSize(200 + skin->ExtraSpace.first, 150 + skin->ExtraSpace.second));
}

TEST_F(EngineWindowTest, NextPhotoKeepsTheKeyboardFocus) {
  window->AppendFiles({QString::fromStdString(WritePhoto("a.jpg", 120, 90)),
                       QString::fromStdString(WritePhoto("b.jpg", 120, 90)),
                       QString::fromStdString(WritePhoto("c.jpg", 120, 90))});
  auto* next = Find<QPushButton>("Button_NextPic");
  next->setFocus();
  for (int expected : {1, 2}) {
    // Space goes to whatever holds the focus, as a user's key press does.
    QTest::keyClick(window->focusWidget(), Qt::Key_Space);
    EXPECT_EQ(window->SelectedRow(), expected);
    EXPECT_EQ(window->focusWidget(), next);
    EXPECT_TRUE(next->isEnabled());
  }
}

// Opens the drop-down's list and picks the item `steps` rows below (negative: above) the one shown.
void PickInList(QComboBox* box, int steps) {
  box->showPopup();
  for (int i = 0; i < std::abs(steps); ++i) {
    QTest::keyClick(box->view(), steps > 0 ? Qt::Key_Down : Qt::Key_Up);
  }
  QTest::keyClick(box->view(), Qt::Key_Return);
}

TEST_F(EngineWindowTest, PickingTheDefaultLogoAlreadyShownChangesNothing) {
  window->AppendFiles({QString::fromStdString(WritePhoto("a.jpg", 300, 200))});
  auto* ownPos = Combo("ComboBox_CurrentLogoPos");
  PickInList(ownPos, -7);  // the photo's own position: top left
  ASSERT_EQ(Entry(0).Logo.LogoPos, 0);
  auto* ownName = Combo("ComboBox_CurrentLogoName");
  PickInList(ownName, 1);
  ASSERT_EQ(Entry(0).Logo.LogoIndex, 2);

  for (const char* box : {"ComboBox_DefaultLogoName", "ComboBox_DefaultLogoPos"}) {
    SCOPED_TRACE(box);
    PickInList(Combo(box), 0);
    EXPECT_EQ(store.ReadInteger("", "Logo", -9), -9);
    EXPECT_EQ(store.ReadInteger("", "LogoPos", -9), -9);
    EXPECT_EQ(Entry(0).Logo.LogoPos, 0);
    EXPECT_EQ(Entry(0).Logo.LogoIndex, 2);
  }
  PickInList(Combo("ComboBox_DefaultLogoPos"), -1);  // a real change still counts
  EXPECT_EQ(store.ReadInteger("", "LogoPos", -9), 6);
  EXPECT_EQ(Entry(0).Logo.LogoPos, 6);
}

TEST_F(EngineWindowTest, PositionControlsFollowTheLogoChoice) {
  store.WriteInteger("", "Logo", 0);
  Open();
  window->AppendFiles({QString::fromStdString(WritePhoto("a.jpg", 300, 200))});
  auto positionShown = [this](const char* pos, const char* inPic) {
    const bool on = Combo(pos)->isEnabled();
    EXPECT_EQ(Find<QCheckBox>(inPic)->isEnabled(), on) << inPic;
    EXPECT_EQ(ControlFillColour(Combo(pos)), on ? InputFillColour() : DisabledFillColour()) << pos;
    return on;
  };
  auto defaultShown = [&] { return positionShown("ComboBox_DefaultLogoPos", "CheckBox_DefaultLogoInPic"); };
  auto ownShown = [&] { return positionShown("ComboBox_CurrentLogoPos", "CheckBox_CurrentLogoInPic"); };
  EXPECT_FALSE(defaultShown());
  EXPECT_FALSE(ownShown());

  PickInList(Combo("ComboBox_DefaultLogoName"), 1);  // a logo as the default reaches the photo too
  EXPECT_TRUE(defaultShown());
  EXPECT_TRUE(ownShown());
  PickInList(Combo("ComboBox_CurrentLogoName"), -1);  // "无" for the photo only
  EXPECT_TRUE(defaultShown());
  EXPECT_FALSE(ownShown());

  {
    const testing::ModalDriver<QMessageBox> yes(
        [](QMessageBox* box) { box->button(QMessageBox::Yes)->click(); });
    window->Button_ClearFileListClick();  // no photo: all off
  }
  EXPECT_FALSE(defaultShown());
  EXPECT_FALSE(ownShown());
}

TEST_F(EngineWindowTest, DraggingTheSplitterFitsThePreviewAgain) {
  window->AppendFiles({QString::fromStdString(WritePhoto("big.jpg", 1600, 1200))});
  const QSize canvas = Preview()->Picture().size();
  auto fitted = [&] {
    return FitPreviewZoom(canvas.width(), canvas.height(), Preview()->width(), Preview()->height());
  };
  const double before = Preview()->Zoom();
  ASSERT_EQ(before, fitted());

  auto* splitter = Find<QSplitter>("SplitterPanel_Main");
  QWidget* bar = splitter->handle(1);
  const QPoint from = bar->mapToGlobal(bar->rect().center());
  QTest::mousePress(bar, Qt::LeftButton, Qt::NoModifier, bar->mapFromGlobal(from));
  QTest::mouseMove(bar, bar->mapFromGlobal(from + QPoint(0, 200)));
  EXPECT_LT(Preview()->Zoom(), before) << "fitted during the drag";
  EXPECT_EQ(Preview()->Zoom(), fitted());
  QTest::mouseRelease(bar, Qt::LeftButton, Qt::NoModifier, bar->mapFromGlobal(from + QPoint(0, 200)));
  EXPECT_EQ(Preview()->Picture().size(), canvas);
  EXPECT_EQ(store.ReadInteger("", "TPHeight", 0), splitter->sizes().value(0));
}

// Drops the paths on the window as a file manager does, with the modifiers held.
void Drop(QWidget* window, const std::vector<std::string>& paths, Qt::KeyboardModifiers modifiers = {}) {
  QMimeData data;
  QList<QUrl> urls;
  for (const std::string& path : paths) {
    urls << QUrl::fromLocalFile(QString::fromStdString(path));
  }
  data.setUrls(urls);
  const QPointF at(window->width() / 2, window->height() / 2);
  QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, modifiers);
  QApplication::sendEvent(window, &enter);
  ASSERT_TRUE(enter.isAccepted());
  QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, modifiers);
  QApplication::sendEvent(window, &drop);
}

TEST_F(EngineWindowTest, DroppedPhotosAndFoldersAreAddedLikeTheAddDialogAddsThem) {
  const std::string folder = temp.Folder() + "trip/";
  WritePhoto("trip/b.jpg", 160, 120);
  WritePhoto("trip/A.jpg", 200, 100);
  WritePhoto("trip/day2/c.jpg", 120, 90);
  std::ofstream(folder + "list.txt") << "not a photo";
  const std::string single = WritePhoto("single.jpg", 100, 100);

  Drop(window.get(), {folder, single});
  QStringList names;
  for (const PhotoRow& row : window->Photos().Rows()) {
    names << QString::fromStdString(row.FileName);
  }
  EXPECT_EQ(names, QStringList({"A.jpg", "b.jpg", "single.jpg"}));
  EXPECT_EQ(window->SelectedRow(), 0) << "the first one is selected in an empty list";
  EXPECT_TRUE(window->PhotoLoaded());
  EXPECT_EQ(Pane("Info_ImageResolution"), "200x100x16M");

  window->SelectRow(1);
  Drop(window.get(), {folder}, Qt::ShiftModifier);  // Shift: the subfolders too
  // The folder's own photos are listed already: only the subfolder's photo is new.
  EXPECT_EQ(window->Photos().Count(), 4);
  EXPECT_EQ(window->Photos().Row(3).FileName, "c.jpg");
  EXPECT_EQ(Pane("Info_FileName"), "已跳过2个已在列表中的照片");
  EXPECT_EQ(window->SelectedRow(), 1) << "the selection stays";
  EXPECT_EQ(Pane("Info_ImageFileIndex"), "2/4");
}

// A phone photo stored on its side shows upright, and the true preview that replaces the quick
// picture is the batch run's composition of the row, fitted to the view.
TEST_F(EngineWindowTest, TruePreviewIsTheRunsOutputOfTheUprightPhoto) {
  const std::string flat = WritePhoto("flat.jpg", 1600, 1200);
  // Our writer stores every Orientation as 1, so the camera's value (6) is put in by hand.
  std::ifstream in(flat, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const QByteArray app1 = QByteArray::fromHex(
      "ffe10022457869660000"
      "4d4d002a00000008"
      "0001"
      "011200030000000100060000"
      "00000000");
  const std::string photo = temp.Folder() + "phone.jpg";
  std::ofstream(photo, std::ios::binary) << bytes.substr(0, 2) << app1.toStdString() << bytes.substr(2);
  store.WriteInteger("", "LogoScale", 10);
  Open();
  window->AppendFiles({QString::fromStdString(photo)});
  ASSERT_TRUE(window->PhotoLoaded());
  EXPECT_EQ(Pane("Info_ImageResolution"), "1200x1600x16M");
  const FrameSkin* frame = catalogue.Find(window->CurrentFrameRef());
  ASSERT_NE(frame, nullptr);
  // The quick picture: the half-size decode, upright, framed at the frame's full pixel size.
  EXPECT_EQ(Preview()->Picture().size(),
            QSize(600 + frame->ExtraSpace.first, 800 + frame->ExtraSpace.second));

  engine->WaitForTruePreview();
  QApplication::processEvents();

  PhotoList rows = window->Photos();
  BatchRun run(rows, library.View(), ReadRunSettings(store, static_cast<int>(library.Logos.size())),
               [](int) { return 0; });
  ASSERT_EQ(run.ProcessPhoto(0), PhotoOutcome::kComposed);
  RasterImage expected;
  ASSERT_TRUE(FitToView(run.Canvas(), Preview()->width(), Preview()->height(), expected, 1));
  EXPECT_EQ(Preview()->Picture(), ToQImage(expected));
  EXPECT_EQ(Preview()->Zoom(), 100.0);
  EXPECT_EQ(Pane("Info_ImageResolution"), "1200x1600x16M");
}

}  // namespace
}  // namespace ornalume::test
