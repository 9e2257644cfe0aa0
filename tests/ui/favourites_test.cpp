// SPDX-License-Identifier: MIT
#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <fstream>
#include <sstream>

#include "app/recent_list.h"
#include "ui/rename_dialog.h"
#include "window_fixture.h"

namespace ornalume::test {
namespace {

// Reads the whole file as bytes, so a test can look for a key such as Love=1 in a frame's side
// file.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Runs fill on the rename dialog once it is up.
void WhenRenameDialogOpens(std::function<void(TFrmOrnalume_Rename*)> fill) {
  // The rename dialog is modal and blocks inside the window's click handler, so this parentless
  // timer polls every 10 ms from within the dialog's own event loop. It is stopped before fill
  // runs, so fill runs once, and deleteLater frees it.
  auto* timer = new QTimer;
  timer->setInterval(10);
  QObject::connect(timer, &QTimer::timeout, [timer, fill] {
    if (auto* dialog = qobject_cast<TFrmOrnalume_Rename*>(QApplication::activeModalWidget())) {
      timer->stop();
      timer->deleteLater();
      fill(dialog);
    }
  });
  timer->start();
}

// Toggling twice checks both directions: the "** " prefix appears and goes, a.KFX records Love=1
// then Love=0, and the node keeps its index under its parent each time.
TEST_F(WindowTest, FavouriteToggleWritesTheSideFileAndKeepsTheNodesPlace) {
  Open();
  ChooseNode("a");
  QTreeWidgetItem* node = Tree()->currentItem();
  const int place = node->parent()->indexOfChild(node);
  window->PopupMenu_Frame_LoveClick();
  EXPECT_EQ(node->text(0), "** a");
  EXPECT_TRUE(window->Catalogue().At(1).Love);
  EXPECT_NE(ReadFile(SkinFolder() + "a.KFX").find("Love=1"), std::string::npos);
  EXPECT_EQ(node->parent()->indexOfChild(node), place);
  EXPECT_TRUE(Tree()->DrawnAsFavourite(Tree()->indexFromItem(node)));

  window->PopupMenu_Frame_LoveClick();
  EXPECT_EQ(node->text(0), "a");
  EXPECT_NE(ReadFile(SkinFolder() + "a.KFX").find("Love=0"), std::string::npos);
  EXPECT_EQ(node->parent()->indexOfChild(node), place);

  ChooseNode("(无)");  // not a frame: nothing happens
  window->PopupMenu_Frame_LoveClick();
  EXPECT_EQ(Node("(无)")->text(0), "(无)");
}

TEST_F(WindowTest, AnUnwritableSideFileIsReportedAndTheChangeStays) {
  Open();
  // With the skin folder gone the side file cannot be written, yet the favourite mark is expected
  // to stay in the tree.
  QDir(QString::fromStdString(SkinFolder())).removeRecursively();
  ChooseNode("B");
  MessageBoxCatcher catcher;
  // Emitting the action's signal goes through its connection, as a menu click would, rather than
  // calling the slot directly.
  emit Find<QAction>("PopupMenu_Frame_Love")->triggered();
  EXPECT_EQ(catcher.text.toStdString(), "Unable to write to " + SkinFolder() + "B.KFX");
  EXPECT_EQ(Tree()->currentItem()->text(0), "** B");
}

TEST_F(WindowTest, RenameTrimsStoresAndRemembersTheName) {
  Open();
  AddThree();  // row 0 uses the favourite C
  ChooseNode("** C");
  WhenRenameDialogOpens([](TFrmOrnalume_Rename* dialog) {
    EXPECT_EQ(dialog->NewName()->currentText(), "C");  // starts from the current name, selected
    EXPECT_EQ(dialog->NewName()->lineEdit()->selectedText(), "C");
    dialog->NewName()->setEditText("  Walnut  ");
    dialog->OkButton()->click();
  });
  // Returns only after the dialog closes; by then the polled fill has typed the padded name and
  // pressed OK.
  window->PopupMenu_Frame_RenameClick();
  EXPECT_EQ(window->Catalogue().At(2).DispName, "Walnut");
  EXPECT_EQ(Tree()->currentItem()->text(0), "** Walnut");
  EXPECT_NE(ReadFile(SkinFolder() + "C.KFX").find("DispName=Walnut"), std::string::npos);
  EXPECT_EQ(settings->ReadString("", "RecentName01", ""), "Walnut");
  EXPECT_EQ(List()->topLevelItem(0)->text(2), "C");  // the column keeps the old name until rewritten
  // The one catalogue, which the preview and a batch run read, holds the new name.
  EXPECT_EQ(&window->Catalogue(), &frames);
}

// A name of only spaces is refused while the dialog stays open, and after cancel no side file or
// recent name exists.
TEST_F(WindowTest, RenameCancelOrEmptyNameChangesNothing) {
  Open();
  ChooseNode("a");
  WhenRenameDialogOpens([](TFrmOrnalume_Rename* dialog) {
    dialog->NewName()->setEditText("   ");
    MessageBoxCatcher catcher;
    dialog->OkButton()->click();  // refused, the dialog stays
    EXPECT_EQ(catcher.caption, "提 示");
    EXPECT_EQ(catcher.text, "边框新名称不能为空!");
    EXPECT_TRUE(dialog->isVisible());
    dialog->CancelButton()->click();
  });
  window->PopupMenu_Frame_RenameClick();
  EXPECT_EQ(window->Catalogue().At(1).DispName, "a");
  // Cancelling writes no side file, so a.KFX must still be missing.
  EXPECT_FALSE(QFile::exists(QString::fromStdString(SkinFolder() + "a.KFX")));
  EXPECT_EQ(settings->ReadString("", "RecentName01", "none"), "none");
}

// The dialog opens on the newest recent name, here "Older".
TEST_F(WindowTest, RenameDialogLayoutAndEnter) {
  Open();
  settings->WriteString("", "RecentName01", "Older");
  TFrmOrnalume_Rename dialog(*settings);
  EXPECT_EQ(dialog.windowTitle(), "重命名边框名称");
  EXPECT_EQ(dialog.size(), QSize(317, 74));
  EXPECT_EQ(dialog.OkButton()->geometry(), QRect(89, 46, 65, 22));
  EXPECT_EQ(dialog.CancelButton()->geometry(), QRect(162, 46, 65, 22));
  EXPECT_EQ(dialog.NewName()->currentText(), "Older");  // the newest recent name
  dialog.NewName()->setEditText("older");
  // Enter in the line edit accepts like OK. "older" becomes RecentName01 and "Older" moves to
  // RecentName02, because names that differ only in case count as different.
  emit dialog.NewName()->lineEdit()->returnPressed();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(settings->ReadString("", "RecentName01", ""), "older");
  EXPECT_EQ(settings->ReadString("", "RecentName02", ""), "Older");  // case makes it another name
}

}  // namespace
}  // namespace ornalume::test
