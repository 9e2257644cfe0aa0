// SPDX-License-Identifier: MIT
#include <QAction>
#include <QGroupBox>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QStatusBar>
#include <QTest>

#include "app/window_rules.h"
#include "ui/error_report.h"
#include "ui/photo_open_dialog.h"
#include "ui/ui_style.h"
#include "window_fixture.h"

namespace ornalume::test {
namespace {

constexpr const char* kDropDowns[] = {"ComboBox_RotateIndex", "ComboBox_DefaultLogoName",
                                      "ComboBox_CurrentLogoName", "ComboBox_DefaultLogoPos",
                                      "ComboBox_CurrentLogoPos"};

// With no photos added, the index pane reads 0/0 and the preview is blank. All five drop-downs in
// kDropDowns and both on-photo boxes are disabled, yet ControlsReady already holds. The default
// logo, position and rotation choices come from an empty settings store.
TEST_F(WindowTest, StartsEmptyWithPhotoControlsGreyed) {
  Open();
  EXPECT_EQ(window->windowTitle(), "VeltOrnalume v1.1");
  EXPECT_EQ(Pane("Info_ImageFileIndex"), "0/0");
  EXPECT_EQ(Pane("Info_ImageResolution"), "");
  EXPECT_EQ(Pane("Info_FileName"), "");
  EXPECT_TRUE(Preview()->IsBlank());
  EXPECT_FALSE(window->PhotoLoaded());
  EXPECT_TRUE(window->ControlsReady());
  // A disabled control must also look disabled, so each drop-down is checked both for isEnabled
  // and for the fill colour the style paints.
  for (const char* name : kDropDowns) {
    EXPECT_FALSE(Combo(name)->isEnabled()) << name;
    EXPECT_EQ(ControlFillColour(Combo(name)), DisabledFillColour()) << name;
  }
  EXPECT_FALSE(Find<QCheckBox>("CheckBox_DefaultLogoInPic")->isEnabled());
  EXPECT_FALSE(Find<QCheckBox>("CheckBox_CurrentLogoInPic")->isEnabled());
  // First run: the first logo after "无", bottom right, on the photo.
  EXPECT_EQ(Combo("ComboBox_DefaultLogoName")->currentText(), "Alpha");
  EXPECT_EQ(Combo("ComboBox_DefaultLogoPos")->currentText(), "右下");
  EXPECT_TRUE(Find<QCheckBox>("CheckBox_DefaultLogoInPic")->isChecked());
  EXPECT_EQ(Combo("ComboBox_RotateIndex")->currentText(), "不旋转");
}

// Checks the texts users read, the fixed sizes and the colours set through style sheets, all
// looked up by object name.
TEST_F(WindowTest, ControlsAndCaptionsCarryTheirNames) {
  Open();
  const std::pair<const char*, const char*> buttons[] = {
      {"Button_AppendFile", "添加"},       {"Button_RemoveFile", "去除"}, {"Button_CompactFileList", "精简"},
      {"Button_ClearFileList", "清空"},    {"Button_NextPic", "下图"},    {"Button_Random", "随机指派"},
      {"Button_StartOperate", "开始处理"}, {"Button_Exit", "退　　出"},   {"Button_About", "关　　于"}};
  // The captions are narrow UTF-8 literals, so they are converted with fromUtf8 before being
  // compared with the QString the button returns.
  for (const auto& [name, caption] : buttons) {
    EXPECT_EQ(Find<QPushButton>(name)->text(), QString::fromUtf8(caption)) << name;
  }
  EXPECT_EQ(Find<QPushButton>("Button_Random")->toolTip(), "对没有设置的照片随机指派边框效果");
  EXPECT_EQ(Find<QLabel>("Info_ImageResolution")->toolTip(), "整幅照片的尺寸及颜色深度");
  EXPECT_EQ(Find<QLabel>("Info_ImageFileIndex")->toolTip(), "当前处理的文件序号/总文件数");
  EXPECT_EQ(Find<QStatusBar>("RzStatusBar1")->height(), 27);
  const QTreeWidgetItem* header = List()->headerItem();
  EXPECT_EQ(header->text(0), "      路径名");
  EXPECT_EQ(header->text(1), "         文 件 名");
  EXPECT_EQ(header->text(2), "边框名称");
  EXPECT_EQ(header->text(3), "处理结果");
  EXPECT_EQ(List()->columnWidth(0), 135);
  EXPECT_EQ(List()->palette().color(QPalette::Base), InputFillColour());
  EXPECT_EQ(Find<QGroupBox>("GroupBox_DefaultLogo")->title(), "缺省Logo设置");
  EXPECT_EQ(Find<QGroupBox>("GroupBox_CurrentLogo")->title(), "当前照片Logo设置");
  EXPECT_TRUE(Find<QGroupBox>("GroupBox_CurrentLogo")->styleSheet().contains("rgb(63,162,175)"));
  EXPECT_TRUE(Find<QPushButton>("Button_About")->styleSheet().contains("rgb(227,222,198)"));
  EXPECT_TRUE(Find<QPushButton>("Button_About")->styleSheet().contains("rgb(0,174,225)"));
  EXPECT_TRUE(Find<QPushButton>("Button_About")->styleSheet().contains("rgb(146,208,216)"));
  // The lambda runs at once so the popup's action texts, kept in menu order, can be held in a
  // const list.
  const QStringList menu = [&] {
    QStringList texts;
    for (QAction* a : Find<QMenu>("PopupMenu_Frame")->actions()) {
      texts << a->text();
    }
    return texts;
  }();
  EXPECT_EQ(menu, QStringList({"下幅图片", "设置为\"我的最爱\"", "重命名边框名称"}));
}

// Grows the window by the difference between 1000 and the current viewport width, so the list's
// viewport ends up exactly 1000 pixels wide. The name and frame columns then get 320 each, while
// the path column keeps its fixed 135.
TEST_F(WindowTest, FileNameAndFrameColumnsTakeAThirdOfTheList) {
  Open();
  const int inner = List()->viewport()->width();
  window->resize(window->width() + 1000 - inner, window->height());
  // Lets the resize and the list's column relayout run before anything is measured.
  QApplication::processEvents();
  // If the window could not reach the wanted width, the column widths would mean nothing, so the
  // test stops here.
  ASSERT_EQ(List()->viewport()->width(), 1000);
  EXPECT_EQ(List()->columnWidth(1), 320);
  EXPECT_EQ(List()->columnWidth(2), 320);
  EXPECT_EQ(List()->columnWidth(0), 135);
}

// Drags the splitter bar by the offsets in turn, each from where the press began (the bar moves
// under the mouse, so every point is taken from the screen), then lets go unless told to hold it.
QPoint DragBar(QSplitter* splitter, std::initializer_list<int> offsets, bool release = true) {
  // In a QSplitter, handle 0 is never shown, so handle 1 is the bar between the upper and lower
  // panes.
  QWidget* bar = splitter->handle(1);
  const QPoint from = bar->mapToGlobal(bar->rect().center());
  QTest::mousePress(bar, Qt::LeftButton, Qt::NoModifier, bar->mapFromGlobal(from));
  QPoint at = from;
  for (int dy : offsets) {
    // Each offset counts from the press point, not from the previous move, so {40, 80, 120} ends
    // 120 pixels below where the drag began.
    at = from + QPoint(0, dy);
    QTest::mouseMove(bar, bar->mapFromGlobal(at));
  }
  if (release) {
    QTest::mouseRelease(bar, Qt::LeftButton, Qt::NoModifier, bar->mapFromGlobal(at));
  }
  // Returns the last point so that a drag held with release=false can later be ended there through
  // ReleaseBar.
  return at;
}

// Ends a drag that DragBar left held, releasing at the given screen point.
void ReleaseBar(QSplitter* splitter, QPoint at) {
  QTest::mouseRelease(splitter->handle(1), Qt::LeftButton, Qt::NoModifier,
                      splitter->handle(1)->mapFromGlobal(at));
}

// A stored height of 10 opens as 74, so 74 is the lower bound. A held upward drag leaves the pane
// at 74 and the store at 10. Releasing writes 74. Dragging 120 down and releasing then gives and
// stores 194.
TEST_F(WindowTest, UpperPaneHeightIsClampedAndStoredWhenTheDragEnds) {
  settings->WriteInteger("", "TPHeight", 10);
  Open();
  auto* splitter = Find<QSplitter>("SplitterPanel_Main");
  // The stored 10 is below the minimum, so the pane opens at 74.
  EXPECT_EQ(splitter->sizes().value(0), 74);

  QPoint at = DragBar(splitter, {-10, -30}, false);
  EXPECT_EQ(splitter->sizes().value(0), 74) << "snaps back while dragged";
  EXPECT_EQ(settings->ReadInteger("", "TPHeight", 0), 10) << "nothing stored during the drag";
  ReleaseBar(splitter, at);
  // The release writes the clamped height even though it equals what was shown from the start.
  EXPECT_EQ(settings->ReadInteger("", "TPHeight", 0), 74);

  const int limit = window->WorkAreaHeight() - kLowerPaneReserve;
  // The second drag only lands at 74 + 120 if that stays under the limit; otherwise the clamp
  // would change the expected size.
  ASSERT_GT(limit, 74 + 120);
  at = DragBar(splitter, {40, 80, 120}, false);
  EXPECT_EQ(settings->ReadInteger("", "TPHeight", 0), 74);
  ReleaseBar(splitter, at);
  EXPECT_EQ(splitter->sizes().value(0), 74 + 120);
  EXPECT_EQ(settings->ReadInteger("", "TPHeight", 0), 74 + 120);  // stored also when it fits
}

// A stored height far above the work area is cut to the work-area height minus kLowerPaneReserve,
// and never to less than 1.
TEST_F(WindowTest, StoredPaneHeightAboveTheWorkAreaIsCut) {
  settings->WriteInteger("", "TPHeight", 100000);
  Open();
  const int limit = window->WorkAreaHeight() - kLowerPaneReserve;
  EXPECT_EQ(Find<QSplitter>("SplitterPanel_Main")->sizes().value(0), std::max(limit, 1));
}

// Under the root node, "(无)" comes first, then the favourite marked "** C", then the rest. Here
// "a" sorts before "B", which a case-sensitive comparison would reverse.
TEST_F(WindowTest, TreeListsFavouritesFirstAndSelectsTheFirstFrame) {
  Open();
  QTreeWidgetItem* root = Tree()->topLevelItem(0);
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->text(0), "边框列表");
  QStringList texts;
  for (int i = 0; i < root->childCount(); ++i) {
    texts << root->child(i)->text(0);
  }
  EXPECT_EQ(texts, QStringList({"(无)", "** C", "a", "B"}));
  // The first frame after "(无)" becomes current; its reference is 3.
  EXPECT_EQ(Tree()->currentItem(), root->child(1));
  EXPECT_EQ(window->CurrentFrameRef(), 3);
  // Only the favourite row is drawn as a favourite; neither the plain frame nor "(无)" is.
  EXPECT_TRUE(Tree()->DrawnAsFavourite(Tree()->indexFromItem(root->child(1))));
  EXPECT_FALSE(Tree()->DrawnAsFavourite(Tree()->indexFromItem(root->child(2))));
  EXPECT_FALSE(Tree()->DrawnAsFavourite(Tree()->indexFromItem(root->child(0))));
}

// Open({}) gives an empty catalogue. Only "(无)" is left, nothing is current and the frame
// reference is kFrameUnassigned.
TEST_F(WindowTest, EmptyCatalogueGivesRootAndNoneOnly) {
  Open({});
  QTreeWidgetItem* root = Tree()->topLevelItem(0);
  ASSERT_EQ(root->childCount(), 1);
  EXPECT_EQ(root->child(0)->text(0), "(无)");
  EXPECT_EQ(Tree()->currentItem(), nullptr);
  EXPECT_EQ(window->CurrentFrameRef(), kFrameUnassigned);
}

// The popup's actions are refreshed each time PopupMenu_FramePopup runs. On a favourite, the
// toggle offers to remove the mark; on a plain frame, to add it. On "(无)" and the root, both frame
// actions are off, but next-photo stays on.
TEST_F(WindowTest, FrameMenuFollowsTheSelectedNode) {
  Open();
  auto* love = Find<QAction>("PopupMenu_Frame_Love");
  auto* rename = Find<QAction>("PopupMenu_Frame_Rename");
  ChooseNode("** C");
  window->PopupMenu_FramePopup();
  EXPECT_TRUE(love->isEnabled());
  EXPECT_EQ(love->text(), "取消\"我的最爱\"设置");
  ChooseNode("a");
  window->PopupMenu_FramePopup();
  EXPECT_EQ(love->text(), "设置为\"我的最爱\"");
  for (const char* plain : {"(无)", "边框列表"}) {
    ChooseNode(plain);
    window->PopupMenu_FramePopup();
    EXPECT_FALSE(love->isEnabled()) << plain;
    EXPECT_FALSE(rename->isEnabled()) << plain;
    EXPECT_TRUE(Find<QAction>("PopupMenu_Frame_NextPic")->isEnabled());
  }
}

// With no photo selected, choosing a node only moves CurrentFrameRef: "a" gives 2 and "(无)" gives
// kFrameNone. No render is asked of the pipe.
TEST_F(WindowTest, ChoosingAFrameWithoutASelectedPhotoOnlyMovesTheCurrentFrame) {
  Open();
  ChooseNode("a");
  EXPECT_EQ(window->CurrentFrameRef(), 2);
  ChooseNode("(无)");
  EXPECT_EQ(window->CurrentFrameRef(), kFrameNone);
  EXPECT_TRUE(pipe->renders.empty());
}

// A string stored where an integer is read shows the error text in a message box, but start-up
// goes on. The pane then takes the default height, clamped to the work area, and photos can still
// be added.
TEST_F(WindowTest, AStoredValueOfTheWrongTypeIsShownAndStartUpGoesOn) {
  settings->WriteString("", "TPHeight", "tall");
  MessageBoxCatcher catcher;
  Open();
  EXPECT_EQ(catcher.text, "Invalid data type for 'TPHeight'");
  EXPECT_TRUE(window->ControlsReady());
  // The expected height is computed from the window's own work area through the same two helpers,
  // so the check holds on any screen size.
  EXPECT_EQ(Find<QSplitter>("SplitterPanel_Main")->sizes().value(0),
            ClampUpperPaneHeight(DefaultUpperPaneHeight(window->WorkAreaHeight()), window->WorkAreaHeight()));
  window->AppendFiles({"/p/a.jpg"});
  EXPECT_TRUE(window->PhotoLoaded());
}

// The combined filter comes first. A pattern counts only when followed by a space or the closing
// parenthesis, so it must be a whole entry. Both letter cases are required.
TEST(PhotoOpenDialog, AllGraphicsFirstInEitherCase) {
  const QStringList filters = PhotoFileFilters();
  ASSERT_GT(filters.size(), 1);
  EXPECT_TRUE(filters.first().startsWith("All graphics ("));
  for (const char* pattern :
       {"*.jpg", "*.JPG", "*.tiff", "*.pcx", "*.emf", "*.pnm", "*.heic", "*.HEIF", "*.webp"}) {
    EXPECT_TRUE(filters.first().contains(QString::fromLatin1(pattern) + " ") ||
                filters.first().contains(QString::fromLatin1(pattern) + ")"))
        << pattern;
  }
}

// RunReportingErrors returns true when the callable returns normally. When it throws, it shows the
// exception's message in a box and returns false.
TEST(ErrorReport, ReturnsWhetherTheHandlerSucceeded) {
  EXPECT_TRUE(RunReportingErrors(nullptr, [] {}));
  MessageBoxCatcher catcher;
  EXPECT_FALSE(RunReportingErrors(nullptr, [] { throw std::runtime_error("Invalid data type for 'Logo'"); }));
  EXPECT_EQ(catcher.text, "Invalid data type for 'Logo'");
}

TEST(QtTexts, StandardButtonsSpeakChinese) {
  // Needs Qt's translations installed (the set-up script installs them).
  QMessageBox box(QMessageBox::Critical, "提 示", "x", QMessageBox::Ok | QMessageBox::Cancel);
  // Only passes when Qt loads its translations for the standard button texts.
  EXPECT_EQ(box.button(QMessageBox::Ok)->text(), "确定");
  EXPECT_EQ(box.button(QMessageBox::Cancel)->text(), "取消");
}

}  // namespace
}  // namespace ornalume::test
