// SPDX-License-Identifier: MIT
// Several photos at once in the photo list, and the thumbnails of the list and the frame tree, on
// the real engine.
#include <QMessageBox>
#include <QSignalSpy>
#include <QTest>
#include <algorithm>
#include <chrono>

#include "engine_window_fixture.h"
#include "modal_driver.h"
#include "ui/thumbnail_loader.h"

namespace ornalume::test {
namespace {

namespace fs = std::filesystem;

void PickInList(QComboBox* box, int steps) {
  box->showPopup();
  for (int i = 0; i < std::abs(steps); ++i) {
    QTest::keyClick(box->view(), steps > 0 ? Qt::Key_Down : Qt::Key_Up);
  }
  QTest::keyClick(box->view(), Qt::Key_Return);
}

class PhotoListSelectionTest : public EngineWindowTest {
 protected:
  void ClickRow(int row, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    List()->scrollToItem(List()->topLevelItem(row));
    QTest::mouseClick(List()->viewport(), Qt::LeftButton, modifiers,
                      List()->visualItemRect(List()->topLevelItem(row)).center());
  }
  void AddPhotos(std::initializer_list<const char*> names) {
    QStringList paths;
    for (const char* name : names) {
      paths << QString::fromStdString(WritePhoto(name, 320, 240));
    }
    window->AppendFiles(paths);
  }
  QString FrameColumn(int row) const { return List()->topLevelItem(row)->text(2); }
  // The size of the picture in the row's thumbnail box (the rest of the box is clear).
  QSize ThumbnailShown(int row) const {
    const QImage box = List()->topLevelItem(row)->icon(kThumbnailColumn).pixmap(QSize(48, 36)).toImage();
    QRect drawn;
    for (int y = 0; y < box.height(); ++y) {
      for (int x = 0; x < box.width(); ++x) {
        if (qAlpha(box.pixel(x, y)) != 0) {
          drawn |= QRect(x, y, 1, 1);
        }
      }
    }
    return drawn.size();
  }
  // Waits for the thumbnails of every row, by the loader's signal.
  void WaitForPhotoThumbnails() {
    QSignalSpy ready(&window->Thumbnails(), &ThumbnailLoader::PhotoThumbnailReady);
    const auto missing = [this] {
      for (const PhotoRow& row : window->Photos().Rows()) {
        if (window->Thumbnails().PhotoThumbnail(row.Id) == nullptr) {
          return true;
        }
      }
      return false;
    };
    while (missing()) {
      ASSERT_TRUE(ready.wait(10000)) << "a thumbnail never came";
    }
  }
};

TEST_F(PhotoListSelectionTest, ChoicesReachEverySelectedPhoto) {
  AddPhotos({"a.jpg", "b.jpg", "c.jpg"});
  ASSERT_EQ(window->SelectedRow(), 0);
  ClickRow(2, Qt::ShiftModifier);
  EXPECT_EQ(window->SelectedRows(), (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(window->SelectedRow(), 2) << "the row clicked last is the one shown";
  ASSERT_TRUE(window->PhotoLoaded());

  // Not the frame the tree starts on, which the shown rows took already.
  const FrameRef wood = RefOf("Wood01.INI");
  ASSERT_NE(wood, window->CurrentFrameRef());
  ChooseRef(wood);
  const QString woodName = QString::fromStdString(catalogue.Find(wood)->DispName);
  for (int row = 0; row < 3; ++row) {
    EXPECT_EQ(Entry(row).Frame, wood) << row;
    EXPECT_EQ(FrameColumn(row), woodName) << row;
  }
  PickInList(Combo("ComboBox_CurrentLogoName"), 1);
  PickInList(Combo("ComboBox_CurrentLogoPos"), -2);
  PickInList(Combo("ComboBox_RotateIndex"), 1);
  for (int row = 0; row < 3; ++row) {
    EXPECT_TRUE(Entry(row).HasSettings) << row;
    EXPECT_EQ(Entry(row).Logo.LogoIndex, Combo("ComboBox_CurrentLogoName")->currentIndex()) << row;
    EXPECT_EQ(Entry(row).Logo.LogoPos, 5) << row;
    EXPECT_EQ(Entry(row).RotateIndex, 1) << row;
  }

  // Ctrl takes row 1 out: the next choice leaves it as it was.
  ClickRow(1, Qt::ControlModifier);
  EXPECT_EQ(window->SelectedRows(), (std::vector<int>{0, 2}));
  const FrameRef gold = RefOf("Gold.INI");
  ChooseRef(gold);
  EXPECT_EQ(Entry(0).Frame, gold);
  EXPECT_EQ(Entry(1).Frame, wood);
  EXPECT_EQ(Entry(2).Frame, gold);
  // The tree's root takes the settings of every selected photo away.
  ChooseRef(kFrameUnassigned);
  EXPECT_FALSE(Entry(0).HasSettings);
  EXPECT_TRUE(Entry(1).HasSettings);
  EXPECT_FALSE(Entry(2).HasSettings);

  // A plain click selects one row again, and the next choice reaches that one only.
  ClickRow(1);
  EXPECT_EQ(window->SelectedRows(), (std::vector<int>{1}));
  ChooseRef(gold);
  EXPECT_EQ(Entry(1).Frame, gold);
  EXPECT_FALSE(Entry(0).HasSettings);
}

TEST_F(PhotoListSelectionTest, DeleteRemovesTheSelectedRows) {
  AddPhotos({"a.jpg", "b.jpg", "c.jpg", "d.jpg"});
  ClickRow(1);
  ClickRow(3, Qt::ControlModifier);
  QTest::keyClick(List(), Qt::Key_Delete);
  ASSERT_EQ(window->Photos().Count(), 2);
  EXPECT_EQ(window->Photos().Row(0).FileName, "a.jpg");
  EXPECT_EQ(window->Photos().Row(1).FileName, "c.jpg");
  EXPECT_EQ(List()->topLevelItemCount(), 2);
  EXPECT_EQ(List()->topLevelItem(1)->text(1), "c.jpg");
  // The row where the first removed one was is selected and shown.
  EXPECT_EQ(window->SelectedRows(), (std::vector<int>{1}));
  EXPECT_TRUE(window->PhotoLoaded());
  EXPECT_EQ(Pane("Info_ImageFileIndex"), "2/2");
  // The thumbnails of the rows that went are no longer wanted.
  EXPECT_EQ(window->Thumbnails().PhotoIds().size(), 2u);

  // The remove button does the same; Delete with nothing selected does nothing.
  ClickRow(0);
  ClickRow(1, Qt::ShiftModifier);
  Find<QPushButton>("Button_RemoveFile")->click();
  EXPECT_TRUE(window->Photos().Empty());
  QTest::keyClick(List(), Qt::Key_Delete);
  EXPECT_TRUE(window->Photos().Empty());
}

TEST_F(PhotoListSelectionTest, ClearingAsksOnlyWhenAChoiceWasMadeByHand) {
  std::vector<QMessageBox::StandardButton> answers;
  int asked = 0;
  QString question;
  const testing::ModalDriver<QMessageBox> driver([&](QMessageBox* box) {
    ++asked;
    question = box->text();
    const QMessageBox::StandardButton answer = answers.empty() ? QMessageBox::No : answers.front();
    if (!answers.empty()) {
      answers.erase(answers.begin());
    }
    box->button(answer)->click();
  });
  auto* clear = Find<QPushButton>("Button_ClearFileList");

  AddPhotos({"a.jpg", "b.jpg"});
  ClickRow(1);  // seen, taking the defaults: nothing chosen
  clear->click();
  EXPECT_EQ(asked, 0);
  EXPECT_TRUE(window->Photos().Empty());

  AddPhotos({"a.jpg", "b.jpg"});
  PickInList(Combo("ComboBox_RotateIndex"), 2);
  answers = {QMessageBox::No};
  clear->click();
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(question, "列表中有手动设置的选项, 确定清空吗?");
  EXPECT_EQ(window->Photos().Count(), 2) << "No keeps the list";
  EXPECT_EQ(Entry(0).RotateIndex, 2);
  answers = {QMessageBox::Yes};
  clear->click();
  EXPECT_EQ(asked, 2);
  EXPECT_TRUE(window->Photos().Empty());
}

TEST_F(PhotoListSelectionTest, ThumbnailsArriveInTheBackgroundAndFollowTheRotation) {
  const std::string tall = WritePhoto("tall.jpg", 300, 400);
  AddPhotos({"a.jpg"});
  window->AppendFiles({QString::fromStdString(tall)});
  // The add returned before any thumbnail was made: they come from the loader's thread.
  EXPECT_TRUE(List()->topLevelItem(0)->icon(kThumbnailColumn).isNull());
  EXPECT_TRUE(List()->topLevelItem(1)->icon(kThumbnailColumn).isNull());
  WaitForPhotoThumbnails();
  EXPECT_EQ(ThumbnailShown(0), QSize(48, 36));
  EXPECT_EQ(ThumbnailShown(1), QSize(27, 36));
  // The thumbnail shows the ramp of the photo: dark on the left, bright blue-green on the right.
  const QImage shown = List()->topLevelItem(0)->icon(kThumbnailColumn).pixmap(QSize(48, 36)).toImage();
  EXPECT_LT(qBlue(shown.pixel(2, 18)), qBlue(shown.pixel(45, 18)));

  ClickRow(0);
  PickInList(Combo("ComboBox_RotateIndex"), 1);
  EXPECT_EQ(ThumbnailShown(0), QSize(27, 36)) << "turned as the output will be";
  EXPECT_EQ(ThumbnailShown(1), QSize(27, 36));

  // The hint on the thumbnail says what the photo gets.
  const QRect rect = List()->visualItemRect(List()->topLevelItem(0));
  const QString hint = List()->HintAt(QPoint(5, rect.center().y()));
  EXPECT_TRUE(hint.startsWith("a.jpg\n边框: ")) << hint.toStdString();
  EXPECT_TRUE(hint.endsWith("旋转: 顺90度")) << hint.toStdString();
  EXPECT_EQ(List()->HintAt(QPoint(5, List()->visualItemRect(List()->topLevelItem(1)).center().y())),
            "tall.jpg\n未设置: 处理时取缺省设置");

  // A row that goes before its thumbnail came gets none, and nothing is asked for it again.
  const std::string late = WritePhoto("late.jpg", 320, 240);
  QSignalSpy ready(&window->Thumbnails(), &ThumbnailLoader::PhotoThumbnailReady);
  window->AppendFiles({QString::fromStdString(late)});
  const uint64_t lateId = window->Photos().Row(2).Id;
  window->SelectRow(2);  // no events run in between: the thumbnail cannot have come yet
  window->Button_RemoveFileClick();
  AddPhotos({"after.jpg"});
  WaitForPhotoThumbnails();
  for (const QList<QVariant>& signal : ready) {
    EXPECT_NE(signal.at(0).toULongLong(), lateId);
  }
  EXPECT_EQ(window->Thumbnails().PhotoThumbnail(lateId), nullptr);

  // Rows a job file brings come without AddPhotoRow; their thumbnails are asked for all the same.
  const std::string job = temp.Folder() + "list.ornalume";
  ASSERT_EQ(window->SaveJob(job), "");
  ASSERT_EQ(window->OpenJob(job).error, "");
  ASSERT_EQ(window->Photos().Count(), 3);
  EXPECT_EQ(window->Thumbnails().PhotoIds().size(), 3u);
  WaitForPhotoThumbnails();
  EXPECT_EQ(ThumbnailShown(1), QSize(27, 36));
}

// A window over a copy of the sample library, whose definitions the test may edit.
class FrameThumbnailWindowTest : public EngineWindowTest {
 protected:
  void SetUp() override {
    copy = temp.Folder() + "lib/";
    fs::create_directories(copy);
    fs::copy(exe + "Skin", copy + "Skin", fs::copy_options::recursive);
    fs::copy(exe + "Logo", copy + "Logo", fs::copy_options::recursive);
    Open(copy);
  }
  QTreeWidgetItem* NodeOfFile(const std::string& defFile) const { return NodeOf(RefOf(defFile)); }
  QImage IconOfNode(const QTreeWidgetItem* node) const {
    return node->icon(0).pixmap(QSize(ThumbnailLoader::kFrameWidth, ThumbnailLoader::kFrameHeight)).toImage();
  }
  bool AllDrawn() const {
    if (window->Thumbnails().Frame("") == nullptr) {
      return false;
    }
    return std::all_of(catalogue.Entries().begin(), catalogue.Entries().end(), [this](const FrameSkin& skin) {
      return window->Thumbnails().Frame(skin.DefFile) != nullptr;
    });
  }
  std::string copy;
};

TEST_F(FrameThumbnailWindowTest, EveryFrameIsDrawnAndRedrawnWhenItsDefinitionChanges) {
  QSignalSpy ready(&window->Thumbnails(), &ThumbnailLoader::FrameThumbnailReady);
  while (!AllDrawn()) {
    ASSERT_TRUE(ready.wait(20000)) << "the frame thumbnails never came";
  }
  QTreeWidgetItem* root = Tree()->topLevelItem(0);
  for (int i = 0; i < root->childCount(); ++i) {
    EXPECT_FALSE(root->child(i)->icon(0).isNull()) << root->child(i)->text(0).toStdString();
  }
  const QImage before = IconOfNode(NodeOfFile("Gold.INI"));
  const QImage wood = IconOfNode(NodeOfFile("Wood01.INI"));

  // The gold frame now takes the wood picture: the watcher sees the file change and the loader
  // draws it again, that one only.
  ready.clear();
  const std::string path = copy + "Skin/Gold.INI";
  std::string text;
  {
    std::ifstream in(path, std::ios::binary);
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  const size_t at = text.find("gold.png");
  ASSERT_NE(at, std::string::npos);
  text.replace(at, 8, "wood.bmp");
  const auto stamp = fs::last_write_time(path);
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
  fs::last_write_time(path, stamp + std::chrono::seconds(1));
  while (std::none_of(ready.begin(), ready.end(),
                      [](const QList<QVariant>& s) { return s.at(0).toString() == "Gold.INI"; })) {
    ASSERT_TRUE(ready.wait(20000)) << "the changed frame was not drawn again";
  }
  for (const QList<QVariant>& signal : ready) {
    EXPECT_EQ(signal.at(0).toString(), "Gold.INI");
  }
  const QImage after = IconOfNode(NodeOfFile("Gold.INI"));
  EXPECT_NE(after, before);
  EXPECT_EQ(IconOfNode(NodeOfFile("Wood01.INI")), wood);
  EXPECT_FALSE(window->Thumbnails().FrameCache().NeedsDrawing("Gold.INI"));
}

}  // namespace
}  // namespace ornalume::test
