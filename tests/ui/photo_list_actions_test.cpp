// SPDX-License-Identifier: MIT
#include <QSplitter>
#include <QTest>

#include "ui/ui_style.h"
#include "window_fixture.h"

namespace ornalume::test {
namespace {

// The first of three added photos is selected, loaded and rendered once with frame 3. The index
// pane reads 1/3, and the folder of the added files is stored with a trailing slash. The
// drop-downs that needed a photo become enabled with the input fill.
TEST_F(WindowTest, AddingPhotosSelectsTheFirstAndRendersIt) {
  Open();
  AddThree();
  EXPECT_EQ(window->SelectedRow(), 0);
  EXPECT_TRUE(window->PhotoLoaded());
  EXPECT_EQ(pipe->loaded_path, "/p/a.jpg");
  ASSERT_EQ(pipe->renders.size(), 1u);
  EXPECT_EQ(pipe->renders[0].frame, 3);  // the tree's first frame, the favourite C
  EXPECT_FALSE(Preview()->IsBlank());
  EXPECT_EQ(Preview()->Picture().size(), QSize(840, 640));
  EXPECT_EQ(Pane("Info_ImageFileIndex"), "1/3");
  EXPECT_EQ(Pane("Info_ImageResolution"), "800x600x16M");
  EXPECT_EQ(settings->ReadString("", "AddFilePath", ""), "/p/");
  EXPECT_EQ(List()->topLevelItem(0)->text(2), "C");  // the frame column, without the marker
  for (const char* name : {"ComboBox_RotateIndex", "ComboBox_DefaultLogoPos", "ComboBox_CurrentLogoName"}) {
    EXPECT_TRUE(Combo(name)->isEnabled()) << name;
    EXPECT_EQ(ControlFillColour(Combo(name)), InputFillColour()) << name;
  }

  // Adding while a row is selected keeps that row and does not reload it: loads stays 1 and only
  // the total in the index pane grows.
  window->AppendFiles({"/p/d.jpg"});
  EXPECT_EQ(window->SelectedRow(), 0);  // adding more keeps the selection
  EXPECT_EQ(Pane("Info_ImageFileIndex"), "1/4");
  EXPECT_EQ(pipe->loads, 1);
  EXPECT_EQ(window->Photos().Count(), 4);
}

// Logo index 0 is the no-logo entry. Its position drop-down and on-photo box stay disabled, but
// the name drop-down remains usable so another logo can be picked.
TEST_F(WindowTest, PositionControlsStayOffWhileTheirLogoIsNone) {
  settings->WriteInteger("", "Logo", 0);
  Open();
  AddThree();
  EXPECT_TRUE(Combo("ComboBox_DefaultLogoName")->isEnabled());
  EXPECT_FALSE(Combo("ComboBox_DefaultLogoPos")->isEnabled());
  EXPECT_EQ(ControlFillColour(Combo("ComboBox_DefaultLogoPos")), DisabledFillColour());
  EXPECT_FALSE(Find<QCheckBox>("CheckBox_CurrentLogoInPic")->isEnabled());
}

// A row's first selection copies the current frame and the default logo settings into it. Later
// changes made while it is selected go to that row alone. When it is selected again, its own
// values come back and are used for the render.
TEST_F(WindowTest, FirstSelectionTakesDefaultsLaterSelectionRestoresOwnSettings) {
  Open();
  AddThree();
  EXPECT_TRUE(Entry(0).HasSettings);
  EXPECT_EQ(Entry(0).Frame, 3);
  EXPECT_EQ(Entry(0).Logo.LogoIndex, 1);
  EXPECT_EQ(Entry(0).Logo.LogoPos, 7);
  EXPECT_TRUE(Entry(0).Logo.LogoInPic);

  ChooseNode("a");  // for the selected photo
  EXPECT_EQ(Entry(0).Frame, 2);
  EXPECT_EQ(List()->topLevelItem(0)->text(2), "a");
  Combo("ComboBox_CurrentLogoPos")->setCurrentIndex(0);
  // setCurrentIndex does not emit activated, so it is emitted here to run the change handler.
  emit Combo("ComboBox_CurrentLogoPos")->activated(0);
  EXPECT_EQ(Entry(0).Logo.LogoPos, 0);

  // The tree and the defaults move on while no row is selected; row 0 keeps its own.
  List()->clearSelection();
  ChooseNode("B");
  Combo("ComboBox_DefaultLogoPos")->setCurrentIndex(3);
  emit Combo("ComboBox_DefaultLogoPos")->activated(3);
  EXPECT_EQ(Entry(0).Frame, 2);
  EXPECT_EQ(Entry(0).Logo.LogoPos, 0);
  window->SelectRow(1);
  EXPECT_EQ(Entry(1).Frame, 1);
  EXPECT_EQ(Entry(1).Logo.LogoPos, 3);
  EXPECT_FALSE(Entry(2).HasSettings);

  window->SelectRow(0);
  EXPECT_EQ(window->CurrentFrameRef(), 2);
  EXPECT_EQ(Combo("ComboBox_CurrentLogoPos")->currentIndex(), 0);
  EXPECT_EQ(pipe->renders.back().frame, 2);
  EXPECT_EQ(pipe->renders.back().pos, 0);
}

// "(无)" sets kFrameNone but keeps the logo. The root sets kFrameUnassigned, clears HasSettings and
// empties the frame column. The root choice renders twice: first the bare photo, then the usual
// render.
TEST_F(WindowTest, ChoosingNoneOrTheRootForTheSelectedPhoto) {
  Open();
  AddThree();
  ChooseNode("(无)");
  EXPECT_EQ(Entry(0).Frame, kFrameNone);
  EXPECT_EQ(pipe->renders.back().frame, kFrameNone);
  EXPECT_EQ(pipe->renders.back().logo, 1);  // the logo stays
  EXPECT_EQ(List()->topLevelItem(0)->text(2), "(无)");

  const size_t before = pipe->renders.size();
  ChooseNode("边框列表");
  EXPECT_EQ(window->CurrentFrameRef(), kFrameUnassigned);
  EXPECT_EQ(Entry(0).Frame, kFrameUnassigned);
  EXPECT_FALSE(Entry(0).HasSettings);
  EXPECT_EQ(List()->topLevelItem(0)->text(2), "");
  EXPECT_EQ(pipe->renders.size(), before + 2);  // the bare photo, then the usual render
  EXPECT_EQ(pipe->renders.back().frame, kFrameUnassigned);
}

TEST_F(WindowTest, RootChosenWhenTheFrameIsAlreadyUnassignedRendersOnce) {
  Open();
  AddThree();
  // Builds a row that has its own settings yet an unassigned frame, so choosing the root changes
  // nothing about the frame.
  Entry(1).HasSettings = true;  // a photo whose own frame is unassigned
  Entry(1).Frame = kFrameUnassigned;
  Entry(1).Logo.LogoIndex = 1;
  Entry(1).Logo.LogoPos = 7;
  window->SelectRow(1);
  ASSERT_EQ(window->CurrentFrameRef(), kFrameUnassigned);
  const size_t before = pipe->renders.size();
  // The handler is called directly with the root item; the bare render is skipped and only one
  // render follows.
  window->TreeView_FrameEffectChange(Tree()->topLevelItem(0));
  EXPECT_EQ(pipe->renders.size(), before + 1);
}

// A default logo change is stored and copied to the current-logo drop-down and to the selected
// row, then rendered. setChecked emits toggled, so the on-photo box needs no extra emit.
TEST_F(WindowTest, DefaultLogoChangeReachesTheSelectedPhoto) {
  Open();
  AddThree();
  auto* name = Combo("ComboBox_DefaultLogoName");
  name->setCurrentIndex(2);
  emit name->activated(2);
  EXPECT_EQ(settings->ReadInteger("", "Logo", -1), 2);
  EXPECT_EQ(Combo("ComboBox_CurrentLogoName")->currentIndex(), 2);
  EXPECT_EQ(Entry(0).Logo.LogoIndex, 2);
  EXPECT_EQ(pipe->renders.back().logo, 2);

  auto* onPic = Find<QCheckBox>("CheckBox_DefaultLogoInPic");
  onPic->setChecked(false);
  EXPECT_FALSE(settings->ReadBool("", "OnPic", true));
  EXPECT_FALSE(Entry(0).Logo.LogoInPic);
  EXPECT_FALSE(pipe->renders.back().onPhoto);
}

// A new rotation reloads the photo, so loads goes to 2. Rotation 1 swaps 800x600 to 600x800. Row 1
// shows its own rotation 0, and returning to row 0 restores 1.
TEST_F(WindowTest, RotationChangeReloadsAndFailureKeepsTheOldRotation) {
  Open();
  AddThree();
  auto* rotate = Combo("ComboBox_RotateIndex");
  rotate->setCurrentIndex(1);
  window->ComboBox_RotateIndexChange();
  EXPECT_EQ(pipe->loads, 2);
  EXPECT_EQ(pipe->loaded_rotation, 1);
  EXPECT_EQ(Entry(0).RotateIndex, 1);
  EXPECT_EQ(Pane("Info_ImageResolution"), "600x800x16M");

  window->SelectRow(1);
  EXPECT_EQ(rotate->currentIndex(), 0);
  window->SelectRow(0);  // its own rotation comes back and the photo is decoded again
  EXPECT_EQ(rotate->currentIndex(), 1);
  EXPECT_EQ(pipe->loaded_rotation, 1);

  // Once the path is gone from pipe->photos, the next load of it fails. The row keeps rotation 1,
  // nothing stays loaded and the pane shows the failure text.
  pipe->photos.erase("/p/a.jpg");
  rotate->setCurrentIndex(2);
  window->ComboBox_RotateIndexChange();
  EXPECT_EQ(Entry(0).RotateIndex, 1);
  EXPECT_FALSE(window->PhotoLoaded());
  EXPECT_TRUE(Preview()->IsBlank());
  EXPECT_EQ(Pane("Info_ImageResolution"), "载入文件失败");
}

// A photo that cannot be loaded gets no settings, blanks the preview and disables rotation. The
// index pane still moves to 2/2.
TEST_F(WindowTest, UnreadablePhotoKeepsNoSettingsAndBlanks) {
  Open();
  window->AppendFiles({"/p/a.jpg", "/p/missing.jpg"});
  window->SelectRow(1);
  EXPECT_FALSE(window->PhotoLoaded());
  EXPECT_FALSE(Entry(1).HasSettings);
  EXPECT_TRUE(Preview()->IsBlank());
  EXPECT_EQ(Pane("Info_ImageResolution"), "载入文件失败");
  EXPECT_EQ(Pane("Info_ImageFileIndex"), "2/2");
  EXPECT_FALSE(Combo("ComboBox_RotateIndex")->isEnabled());
}

TEST_F(WindowTest, SamePathTwiceOnlyMovesTheIndexPane) {
  Open();
  // Only a hand-off file at start-up lists a photo twice now; adding skips the second.
  window->AddPhotoRow("/p/a.jpg");
  window->AddPhotoRow("/p/a.jpg");
  window->SelectRow(0);
  const size_t renders = pipe->renders.size();
  // Both rows share one path, so switching to row 1 neither renders nor stores settings; only the
  // index pane changes.
  window->SelectRow(1);
  EXPECT_EQ(Pane("Info_ImageFileIndex"), "2/2");
  EXPECT_FALSE(Entry(1).HasSettings);
  EXPECT_EQ(pipe->renders.size(), renders);
}

// "/p/b.jpg" is already listed, "/p/./a.jpg" names the same file as "/p/a.jpg", and the second
// "/p/c.jpg" repeats one from the same batch, so 3 are skipped. The notice stays in the file-name
// pane until the next addition.
TEST_F(WindowTest, AddingAPhotoAlreadyListedSkipsItAndSaysSo) {
  Open();
  window->AppendFiles({"/p/a.jpg", "/p/b.jpg"});
  EXPECT_EQ(Pane("Info_FileName"), "");
  window->AppendFiles({"/p/b.jpg", "/p/c.jpg", "/p/./a.jpg", "/p/c.jpg"});
  std::vector<std::string> paths;
  for (const PhotoRow& row : window->Photos().Rows()) {
    paths.push_back(row.FullPath());
  }
  EXPECT_EQ(paths, (std::vector<std::string>{"/p/a.jpg", "/p/b.jpg", "/p/c.jpg"}));
  EXPECT_EQ(List()->topLevelItemCount(), 3);
  EXPECT_EQ(Pane("Info_FileName"), "已跳过3个已在列表中的照片");
  EXPECT_EQ(Pane("Info_ImageFileIndex"), "1/3");
  window->AppendFiles({"/p/d.jpg"});
  EXPECT_EQ(Pane("Info_FileName"), "") << "the word goes with the next addition";
}

// Removing with nothing selected shows an error box. Removing the last row selects the new last
// one and loads it. Removing another row keeps the same index, which now holds the next photo.
// Removing the final row blanks everything.
TEST_F(WindowTest, RemovingRows) {
  Open();
  {
    MessageBoxCatcher catcher;  // nothing selected yet
    window->Button_RemoveFileClick();
    EXPECT_EQ(catcher.caption, "错误");
    EXPECT_EQ(catcher.text, "请先在文件列表区选定需要移除的文件!");
  }
  AddThree();
  window->SelectRow(2);
  window->Button_RemoveFileClick();
  EXPECT_EQ(window->Photos().Count(), 2);
  EXPECT_EQ(window->SelectedRow(), 1);
  EXPECT_EQ(pipe->loaded_path, "/p/b.jpg");
  EXPECT_EQ(Pane("Info_ImageFileIndex"), "2/2");

  window->SelectRow(0);
  window->Button_RemoveFileClick();
  EXPECT_EQ(window->SelectedRow(), 0);  // the same index, now b
  EXPECT_EQ(List()->topLevelItem(0)->text(1), "b.jpg");
  window->Button_RemoveFileClick();
  EXPECT_EQ(List()->topLevelItemCount(), 0);
  EXPECT_FALSE(window->PhotoLoaded());
  EXPECT_TRUE(Preview()->IsBlank());
  EXPECT_EQ(Pane("Info_ImageFileIndex"), "0/0");
  EXPECT_EQ(Pane("Info_ImageResolution"), "");
}

// Compacting drops rows whose result is kResultSaved. A selected row that survives keeps its photo
// at its new index; a removed selected row passes the selection to the next survivor. With no
// selection, or nothing left, the selection stays at -1.
TEST_F(WindowTest, CompactingKeepsOrMovesTheSelection) {
  struct Case {
    const char* name;
    std::vector<bool> saved;
    int selected;
    int expectRows;
    int expectSelected;
    const char* expectFile;
  };
  const Case cases[] = {
      {"A saved, C selected", {true, false, false}, 2, 2, 1, "c.jpg"},
      {"B selected and saved", {false, true, false}, 1, 2, 1, "c.jpg"},
      {"all saved", {true, true, true}, 0, 0, -1, nullptr},
      {"nothing selected", {true, false, false}, -1, 2, -1, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Open();
    AddThree();
    for (size_t i = 0; i < c.saved.size(); ++i) {
      if (c.saved[i]) {
        window->Photos().Row(static_cast<int>(i)).ResultText = std::string(kResultSaved);
      }
    }
    if (c.selected < 0) {
      List()->clearSelection();
    } else {
      window->SelectRow(c.selected);
    }
    window->Button_CompactFileListClick();
    EXPECT_EQ(List()->topLevelItemCount(), c.expectRows);
    EXPECT_EQ(window->SelectedRow(), c.expectSelected);
    if (c.expectFile != nullptr) {
      EXPECT_EQ(pipe->loaded_path, std::string("/p/") + c.expectFile);
      EXPECT_TRUE(window->PhotoLoaded());
    } else {
      EXPECT_TRUE(Preview()->IsBlank());
    }
    // The index pane shows selected + 1 over the row count, so no selection with two rows reads
    // "0/2".
    EXPECT_EQ(Pane("Info_ImageFileIndex"), QString::fromStdString(std::to_string(c.expectSelected + 1) + "/" +
                                                                  std::to_string(c.expectRows)));
  }
}

TEST_F(WindowTest, ClearingEmptiesListAndPreview) {
  Open();
  AddThree();
  window->Button_ClearFileListClick();
  EXPECT_EQ(List()->topLevelItemCount(), 0);
  EXPECT_TRUE(window->Photos().Empty());
  EXPECT_TRUE(Preview()->IsBlank());
  EXPECT_EQ(Pane("Info_ImageFileIndex"), "0/0");
  EXPECT_FALSE(Combo("ComboBox_RotateIndex")->isEnabled());
}

// Next-photo does nothing with fewer than two rows. From the last row it wraps to the first and
// scrolls the list so that row is visible.
TEST_F(WindowTest, NextPhotoWrapsAroundAndScrollsIntoView) {
  Open();
  window->AppendFiles({"/p/a.jpg"});
  window->Button_NextPicClick();  // fewer than two rows: nothing
  EXPECT_EQ(window->SelectedRow(), 0);
  QStringList many;
  for (int i = 0; i < 60; ++i) {
    many << "/p/b.jpg";
  }
  window->AppendFiles(many);
  window->SelectRow(60);
  List()->scrollToBottom();
  window->Button_NextPicClick();
  EXPECT_EQ(window->SelectedRow(), 0);
  EXPECT_EQ(List()->FirstVisibleRow(), 0);
  window->Button_NextPicClick();
  EXPECT_EQ(window->SelectedRow(), 1);
  EXPECT_TRUE(Find<QPushButton>("Button_NextPic")->isEnabled());
}

TEST_F(WindowTest, ClickingBelowTheRowsLeavesNoPhotoShown) {
  Open();
  AddThree();
  // Room below the three rows, whose thumbnails make them taller than the pane's first height.
  auto* splitter = Find<QSplitter>("SplitterPanel_Main");
  // The upper pane is raised to 300 pixels so there is empty room below the three rows.
  splitter->setSizes({300, splitter->height() - 300});
  QApplication::processEvents();
  const QPoint below(20, List()->viewport()->height() - 5);
  // Makes sure the click really lands below every row.
  ASSERT_EQ(List()->itemAt(below), nullptr);
  QTest::mouseClick(List()->viewport(), Qt::LeftButton, Qt::NoModifier, below);
  EXPECT_EQ(window->SelectedRow(), -1);
  EXPECT_FALSE(window->PhotoLoaded());
  EXPECT_TRUE(Preview()->IsBlank());
  // Clicking empty space clears the selection and the preview, while the total in the index pane
  // stays.
  EXPECT_EQ(Pane("Info_ImageFileIndex"), "0/3");
  QTest::mouseClick(List()->viewport(), Qt::LeftButton, Qt::NoModifier,
                    List()->visualItemRect(List()->topLevelItem(1)).center());
  EXPECT_EQ(window->SelectedRow(), 1);
  EXPECT_TRUE(window->PhotoLoaded());
}

// The thumbnail column comes first on screen, so each x offset starts after its width. The path
// column hints the folder, the name column the file name, and the result column the failure text.
// A saved result, or a point with no row, gives an empty hint.
TEST_F(WindowTest, HoverHintsFollowTheColumns) {
  Open();
  window->AppendFiles({"/p/a.jpg", "/p/b.jpg"});
  window->Photos().Row(0).ResultText = std::string(kResultSaveFailed);
  window->Photos().Row(1).ResultText = std::string(kResultSaved);
  const int y0 = List()->visualItemRect(List()->topLevelItem(0)).center().y();
  const int y1 = List()->visualItemRect(List()->topLevelItem(1)).center().y();
  // The thumbnails come first on screen.
  const int left = List()->columnWidth(kThumbnailColumn);
  // The result column starts after the thumbnail, path, name and frame columns; 5 pixels more
  // lands inside it.
  const int resultX = left + List()->columnWidth(0) + List()->columnWidth(1) + List()->columnWidth(2) + 5;
  EXPECT_EQ(List()->HintAt(QPoint(left + 5, y0)), "/p/");
  EXPECT_EQ(List()->HintAt(QPoint(left + List()->columnWidth(0) + 5, y0)), "a.jpg");
  EXPECT_EQ(List()->HintAt(QPoint(resultX, y0)), "保存文件失败");
  EXPECT_EQ(List()->HintAt(QPoint(resultX, y1)), "");
  EXPECT_EQ(List()->HintAt(QPoint(5, List()->viewport()->height() - 2)), "");  // no row there
}

}  // namespace
}  // namespace ornalume::test
