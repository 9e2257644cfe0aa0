// SPDX-License-Identifier: MIT
#include "ui/main_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>
#include <chrono>

#include "app/dropped_photos.h"
#include "app/window_rules.h"
#include "library/frame_catalogue.h"
#include "library/logo_library.h"
#include "ui/about_box.h"
#include "ui/choice_box.h"
#include "ui/engine_texts.h"
#include "ui/error_report.h"
#include "ui/frame_tree_widget.h"
#include "ui/interface_language.h"
#include "ui/photo_list_widget.h"
#include "ui/preview_view.h"
#include "ui/ui_style.h"
#include "ui/wait_cursor.h"

namespace ornalume {

namespace {

// Fixed width of the list's first column only; FormResize sizes columns 1 and 2, and column 3
// takes the rest.
constexpr int kFolderColumnWidth = 135;
// Width of the panel with the four list buttons; only when WindowsTranslated() is it widened, to
// the grid's minimum width if that is larger.
constexpr int kListButtonPanelWidth = 142;
// Width the left column is fixed to; under WindowsTranslated() it becomes the larger of this and
// the settings panel's minimum width plus the scroll bar and margins.
constexpr int kLeftColumnWidth = 188;
// Room for the logo groups, the logo size row, the text group and the rotation rows; the panel
// scrolls when the lower pane is too short for all of it, down to the height the logo groups and
// the rotation rows need, so that the lower pane still fits its reserve below the photo list.
constexpr int kLogoPanelHeight = 352;
// Lowest height of the logo settings scroll area; the tree above it, with a minimum of 24, gives
// way before this limit is reached.
constexpr int kLogoPanelMinHeight = 200;
// Fixed height of the bar under the preview that holds the action buttons and the true-preview
// check box.
constexpr int kPreviewButtonBarHeight = 28;
// Fixed height of the status bar built in BuildStatusBar.
constexpr int kStatusBarHeight = 27;

// Makes a flat button owned by parent, with its icon taken from the parent's style, so parent must
// not be null. ConnectHandlers looks buttons up by the object name given here, so a name changed
// here must also change there.
QPushButton* MakeButton(QWidget* parent, const char* name, const QString& caption, const QString& hint,
                        QStyle::StandardPixmap icon) {
  auto* button = new QPushButton(caption, parent);
  button->setObjectName(QString::fromLatin1(name));
  button->setToolTip(hint);
  button->setIcon(parent->style()->standardIcon(icon));
  MakeFlatButton(button);
  return button;
}

// Returns a ChoiceBox typed as a QComboBox. ConnectHandlers' onPick casts it back with
// qobject_cast to reach Picked, so any box handed to onPick must come from here.
QComboBox* MakeDropDown(QWidget* parent, const char* name) {
  auto* box = new ChoiceBox(parent);
  box->setObjectName(QString::fromLatin1(name));
  box->setFont(CjkFont(13));
  return box;
}

// A sunken label filled with the input colour; autoFillBackground is what makes the palette's
// Window colour be painted. A width of 0 or less leaves the width free, as the file name pane uses
// with stretch 1.
QLabel* MakeStatusPane(const char* name, int width, const QString& hint) {
  auto* pane = new QLabel;
  pane->setObjectName(QString::fromLatin1(name));
  pane->setToolTip(hint);
  pane->setFrameShape(QFrame::Panel);
  pane->setFrameShadow(QFrame::Sunken);
  pane->setAutoFillBackground(true);
  QPalette p = pane->palette();
  p.setColor(QPalette::Window, InputFillColour());
  pane->setPalette(p);
  if (width > 0) {
    pane->setFixedWidth(width);
  }
  return pane;
}

}  // namespace

// Every handler runs through RunReportingErrors with this window; FormCreate and FormShow rely on
// a reported failure letting the next step go on.
template <typename Handler>
void TFrmOrnalume_Main::Guarded(Handler handler) {
  RunReportingErrors(this, handler);
}

// settings and catalogue are held as references, and pipeline is taken over and may be null; the
// body below must run in the order shown.
TFrmOrnalume_Main::TFrmOrnalume_Main(TZTRegistryControl& settings, FrameCatalogue& catalogue,
                                     std::unique_ptr<PreviewPipeline> pipeline, std::string libraryFolder,
                                     std::vector<std::string> logoNames, QWidget* parent)
    : QMainWindow(parent),
      settings_(settings),
      catalogue_(catalogue),
      pipeline_(std::move(pipeline)),
      library_folder_(std::move(libraryFolder)) {
  setObjectName(QStringLiteral("TFrmOrnalume_Main"));
  // The title comes from kApplicationTitle, which carries the version.
  setWindowTitle(QString::fromUtf8(kApplicationTitle));
  // Only the system menu and the close box on the title bar.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowCloseButtonHint);
  // Widgets first, then connections (which look buttons up by name and use the member pointers),
  // then filling, so the fill already drives the connected handlers such as the logo position
  // enabling.
  BuildWindow();
  ConnectHandlers();
  FormCreate(logoNames);
  // Drops are accepted only once the list and the handlers exist.
  setAcceptDrops(true);
}

// The pipeline is reset in the body, so its worker is stopped before QMainWindow's destructor
// deletes the child widgets that ShowTruePreview draws into.
TFrmOrnalume_Main::~TFrmOrnalume_Main() {
  // The engine's true preview worker posts to this window: it is stopped while the window is whole.
  pipeline_.reset();
}

// Pane 0, the photo list, has stretch 0 and pane 1 has stretch 1, so a change of window height
// goes to the preview side; handle(1) is the bar between them that ConnectHandlers watches.
void TFrmOrnalume_Main::BuildWindow() {
  splitter_ = new QSplitter(Qt::Vertical, this);
  splitter_->setObjectName(QStringLiteral("SplitterPanel_Main"));
  splitter_->setChildrenCollapsible(false);
  splitter_->setHandleWidth(5);
  splitter_->addWidget(BuildUpperPane());
  splitter_->addWidget(BuildLowerPane());
  splitter_->setStretchFactor(0, 0);
  splitter_->setStretchFactor(1, 1);
  setCentralWidget(splitter_);
  BuildStatusBar();
}

// The photo list with its four button grid to the right; the list takes all spare width (stretch
// 1).
QWidget* TFrmOrnalume_Main::BuildUpperPane() {
  auto* pane = new QWidget;
  pane->setObjectName(QStringLiteral("Panel_Upper"));
  pane->setMinimumHeight(kMinUpperPaneHeight);
  auto* row = new QHBoxLayout(pane);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(2);

  list_ = new PhotoListWidget(pane);
  list_->setObjectName(QStringLiteral("ListView_FileList"));
  list_->setAccessibleName(tr("文件列表"));
  list_->setFont(CjkFont(13));
  // Columns: 0 folder, 1 file name, 2 frame name, 3 result; only 2 and 3 are centred.
  list_->setHeaderLabels({tr("      路径名"), tr("         文 件 名"), tr("边框名称"), tr("处理结果")});
  list_->headerItem()->setTextAlignment(2, Qt::AlignCenter);
  list_->headerItem()->setTextAlignment(3, Qt::AlignCenter);
  list_->setColumnWidth(0, kFolderColumnWidth);
  QPalette listPalette = list_->palette();
  listPalette.setColor(QPalette::Base, InputFillColour());
  list_->setPalette(listPalette);
  // The list asks the window for the hint of row r at horizontal position x; RowHint builds the
  // text.
  list_->SetHintSource([this](int r, int x) { return RowHint(r, x); });
  row->addWidget(list_, 1);

  // The grid is two by two, add/remove on top and compact/clear below; row 2 stretches so the
  // buttons stay at the top.
  auto* buttons = new QWidget(pane);
  buttons->setObjectName(QStringLiteral("Panel_ListButtons"));
  buttons->setFixedWidth(kListButtonPanelWidth);
  auto* grid = new QGridLayout(buttons);
  grid->setContentsMargins(4, 4, 4, 4);
  grid->setSpacing(4);
  auto* add = MakeButton(buttons, "Button_AppendFile", tr("添加"), tr("将一个新文件添加进文件列表"),
                         QStyle::SP_FileDialogNewFolder);
  auto* remove = MakeButton(buttons, "Button_RemoveFile", tr("去除"), tr("将一个文件从文件列表中移除"),
                            QStyle::SP_DialogDiscardButton);
  auto* compact = MakeButton(buttons, "Button_CompactFileList", tr("精简"),
                             tr("将已处理成功的文件从文件列表中移除"), QStyle::SP_DialogApplyButton);
  auto* clear =
      MakeButton(buttons, "Button_ClearFileList", tr("清空"), tr("将文件列表清空"), QStyle::SP_TrashIcon);
  grid->addWidget(add, 0, 0);
  grid->addWidget(remove, 0, 1);
  grid->addWidget(compact, 1, 0);
  grid->addWidget(clear, 1, 1);
  grid->setRowStretch(2, 1);
  // As the left column: translated captions widen the panel instead of being cut off.
  if (WindowsTranslated()) {
    buttons->setFixedWidth(std::max(kListButtonPanelWidth, grid->minimumSize().width()));
  }
  row->addWidget(buttons);
  return pane;
}

// The frame tree over a scrolling settings panel (two logo groups, logo size, text group,
// rotation, auto orientation); the column has a fixed width.
QWidget* TFrmOrnalume_Main::BuildLeftColumn() {
  auto* column = new QWidget;
  column->setObjectName(QStringLiteral("Panel_LeftColumn"));
  column->setFixedWidth(kLeftColumnWidth);
  auto* stack = new QVBoxLayout(column);
  stack->setContentsMargins(0, 0, 0, 0);
  stack->setSpacing(2);

  tree_ = new FrameTreeWidget(column);
  tree_->setObjectName(QStringLiteral("TreeView_FrameEffect"));
  tree_->setAccessibleName(tr("边框列表"));
  tree_->setFont(CjkFont(12));
  // A node counts as a favourite only when the catalogue finds its ref and that skin's Love is
  // set; an unknown ref gives false.
  tree_->SetFavouriteTest([this](FrameRef ref) {
    const FrameSkin* skin = catalogue_.Find(ref);
    return skin != nullptr && skin->Love;
  });
  // The tree gives way first when the lower pane is at its smallest, so the controls below stay whole.
  tree_->setMinimumHeight(24);
  stack->addWidget(tree_, 1);

  // The menu is owned by the tree and goes with it; its three actions are connected in
  // ConnectHandlers, where the next picture action shares Button_NextPicClick.
  frame_menu_ = new QMenu(tree_);
  frame_menu_->setObjectName(QStringLiteral("PopupMenu_Frame"));
  frame_menu_->setFont(CjkFont(15));
  menu_next_pic_ = frame_menu_->addAction(style()->standardIcon(QStyle::SP_ArrowForward), tr("下幅图片"));
  menu_next_pic_->setObjectName(QStringLiteral("PopupMenu_Frame_NextPic"));
  menu_love_ =
      frame_menu_->addAction(style()->standardIcon(QStyle::SP_DialogYesButton), tr("设置为\"我的最爱\""));
  menu_love_->setObjectName(QStringLiteral("PopupMenu_Frame_Love"));
  menu_rename_ =
      frame_menu_->addAction(style()->standardIcon(QStyle::SP_FileDialogDetailedView), tr("重命名边框名称"));
  menu_rename_->setObjectName(QStringLiteral("PopupMenu_Frame_Rename"));

  auto* panel = new QWidget(column);
  panel->setObjectName(QStringLiteral("Panel_LogoSettings"));
  // The panel keeps its full height inside the scroll area, which shows between
  // kLogoPanelMinHeight and kLogoPanelHeight of it and scrolls the rest.
  panel->setFixedHeight(kLogoPanelHeight);
  auto* panelLayout = new QVBoxLayout(panel);
  panelLayout->setContentsMargins(0, 0, 0, 0);
  panelLayout->setSpacing(1);

  const QString inPicHint = tr("勾选该项，Logo显示在图像上，\n去除勾选，Logo显示在边框上。");
  // Builds one captioned group: name drop-down spanning two columns on row 0, then position
  // drop-down and in-picture check box on row 1. The new controls are written back through the
  // reference parameters, so the member pointers are set when the call returns. Positions are
  // filled from kLogoPositionCaptions, and the check box starts checked.
  auto makeGroup = [&](const char* name, const QString& caption, const char* nameBox, const char* posBox,
                       const char* inPic, QComboBox*& nameOut, QComboBox*& posOut, QCheckBox*& inPicOut) {
    auto* group = new QGroupBox(caption, panel);
    group->setObjectName(QString::fromLatin1(name));
    QFont captionFont = CjkFont(13);
    captionFont.setBold(true);
    group->setFont(captionFont);
    MakeCaptionedGroup(group);
    auto* grid = new QGridLayout(group);
    grid->setContentsMargins(4, 6, 4, 2);
    grid->setHorizontalSpacing(3);
    grid->setVerticalSpacing(2);
    auto* nameLabel = new QLabel(tr("名称:"), group);
    auto* posLabel = new QLabel(tr("位置:"), group);
    nameOut = MakeDropDown(group, nameBox);
    posOut = MakeDropDown(group, posBox);
    for (const char* text : kLogoPositionCaptions) {
      posOut->addItem(ShownText(text));
    }
    inPicOut = new QCheckBox(tr("图像上"), group);
    inPicOut->setObjectName(QString::fromLatin1(inPic));
    inPicOut->setToolTip(inPicHint);
    inPicOut->setChecked(true);
    // Labels and the check box share the 13 point font the drop-downs got in MakeDropDown.
    for (QWidget* w : std::initializer_list<QWidget*>{nameLabel, posLabel, inPicOut}) {
      w->setFont(CjkFont(13));
    }
    grid->addWidget(nameLabel, 0, 0);
    grid->addWidget(nameOut, 0, 1, 1, 2);
    grid->addWidget(posLabel, 1, 0);
    grid->addWidget(posOut, 1, 1);
    grid->addWidget(inPicOut, 1, 2);
    grid->setColumnStretch(1, 1);
    panelLayout->addWidget(group);
  };
  makeGroup("GroupBox_DefaultLogo", tr("缺省Logo设置"), "ComboBox_DefaultLogoName", "ComboBox_DefaultLogoPos",
            "CheckBox_DefaultLogoInPic", default_logo_name_, default_logo_pos_, default_logo_in_pic_);
  makeGroup("GroupBox_CurrentLogo", tr("当前照片Logo设置"), "ComboBox_CurrentLogoName",
            "ComboBox_CurrentLogoPos", "CheckBox_CurrentLogoInPic", current_logo_name_, current_logo_pos_,
            current_logo_in_pic_);
  // The two groups hold the same three controls: each one's name says which group it serves.
  NameForAccessibility(default_logo_name_, tr("缺省Logo名称"));
  NameForAccessibility(default_logo_pos_, tr("缺省Logo位置"));
  default_logo_in_pic_->setAccessibleName(tr("缺省Logo放在图像上"));
  NameForAccessibility(current_logo_name_, tr("当前照片Logo名称"));
  NameForAccessibility(current_logo_pos_, tr("当前照片Logo位置"));
  current_logo_in_pic_->setAccessibleName(tr("当前照片Logo放在图像上"));
  panelLayout->addWidget(BuildTextGroup(panel));
  // The logo size belongs to the default logo: one setting for every photo.
  if (auto* defaultGrid = qobject_cast<QGridLayout*>(default_logo_name_->parentWidget()->layout())) {
    QWidget* group = default_logo_name_->parentWidget();
    auto* sizeLabel = new QLabel(tr("大小:"), group);
    sizeLabel->setFont(CjkFont(13));
    logo_scale_ = MakeDropDown(group, "ComboBox_LogoScale");
    NameForAccessibility(logo_scale_, tr("Logo大小"));
    logo_scale_->setToolTip(tr("Logo的宽度占照片宽度的比例；原始大小即Logo文件本身的尺寸"));
    // The item data is the percentage of the photo width, with 0 for the logo file's own size; for
    // example "15 %" carries 15.
    logo_scale_->addItem(tr("原始大小"), 0);
    for (int percent : {5, 10, 15, 20, 25, 30}) {
      logo_scale_->addItem(QStringLiteral("%1 %").arg(percent), percent);
    }
    defaultGrid->addWidget(sizeLabel, 2, 0);
    defaultGrid->addWidget(logo_scale_, 2, 1, 1, 2);
  }

  auto* rotateRow = new QHBoxLayout;
  rotateRow->setContentsMargins(2, 1, 0, 0);
  rotateRow->setSpacing(3);
  auto* rotateLabel = new QLabel(tr("旋转:"), panel);
  rotateLabel->setFont(CjkFont(13));
  rotate_index_ = MakeDropDown(panel, "ComboBox_RotateIndex");
  NameForAccessibility(rotate_index_, tr("旋转"));
  // QT_TR_NOOP only marks the texts; tr translates them as they are added. The item index is the
  // rotation: 0 none, 1 clockwise 90, 2 180, 3 anticlockwise 90, and FormShow starts at 0.
  for (const char* text :
       {QT_TR_NOOP("不旋转"), QT_TR_NOOP("顺90度"), QT_TR_NOOP("顺180度"), QT_TR_NOOP("逆90度")}) {
    rotate_index_->addItem(tr(text));
  }
  // The next picture button sits at the end of the rotation row; the tree's menu action calls the
  // same handler.
  next_pic_ =
      MakeButton(panel, "Button_NextPic", tr("下图"), tr("载入下幅照片进行设置"), QStyle::SP_ArrowForward);
  next_pic_->setFont(CjkFont(13));
  rotateRow->addWidget(rotateLabel);
  rotateRow->addWidget(rotate_index_, 1);
  rotateRow->addWidget(next_pic_);
  panelLayout->addLayout(rotateRow);
  // Starts checked, so the camera's recorded orientation is applied before the chosen rotation
  // unless the user turns it off.
  auto_orient_ = new QCheckBox(tr("按拍摄方向摆正"), panel);
  auto_orient_->setObjectName(QStringLiteral("CheckBox_AutoOrient"));
  auto_orient_->setFont(CjkFont(13));
  auto_orient_->setChecked(true);
  auto_orient_->setToolTip(tr("按相机记录的拍摄方向把照片摆正，再按\"旋转\"转动"));
  panelLayout->addWidget(auto_orient_);
  // No horizontal scrolling; widgetResizable makes the panel follow the area's width, and only the
  // height scrolls.
  auto* scroll = new QScrollArea(column);
  scroll->setObjectName(QStringLiteral("ScrollBox_LogoSettings"));
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  scroll->setWidgetResizable(true);
  scroll->setWidget(panel);
  scroll->verticalScrollBar()->setAccessibleName(tr("Logo与文字设置的滚动条"));
  scroll->horizontalScrollBar()->setAccessibleName(tr("Logo与文字设置的横向滚动条"));
  scroll->setMinimumHeight(kLogoPanelMinHeight);
  scroll->setMaximumHeight(kLogoPanelHeight);
  // Preferred against the tree's Ignored vertical policy, so the layout fills the scroll area
  // first and the tree gets what remains.
  scroll->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  // The tree takes what is left once the settings below it are whole.
  tree_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);
  stack->addWidget(scroll);
  // Translated captions, longer than the Chinese ones the width was drawn for, widen the column
  // rather than cut off the controls at its right edge.
  if (WindowsTranslated()) {
    // Example: a panel minimum of 230 plus a 17 pixel scroll bar and no margins gives 247, which
    // replaces 188.
    const QMargins margins = stack->contentsMargins();
    column->setFixedWidth(std::max(kLeftColumnWidth, panel->minimumSizeHint().width() +
                                                         scroll->verticalScrollBar()->sizeHint().width() +
                                                         margins.left() + margins.right()));
  }
  return column;
}

// The left column at its fixed width beside the preview side, which takes all spare width (stretch
// 1).
QWidget* TFrmOrnalume_Main::BuildLowerPane() {
  auto* pane = new QWidget;
  pane->setObjectName(QStringLiteral("Panel_Lower"));
  auto* row = new QHBoxLayout(pane);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(3);
  row->addWidget(BuildLeftColumn());

  auto* right = new QWidget(pane);
  right->setObjectName(QStringLiteral("Panel_Preview"));
  auto* stack = new QVBoxLayout(right);
  stack->setContentsMargins(0, 0, 0, 0);
  stack->setSpacing(2);
  preview_ = new PreviewView(right);
  preview_->setObjectName(QStringLiteral("Image_Preview"));
  stack->addWidget(preview_, 1);

  // Four buttons of at least 100 pixels, the job controls, a stretch, then the true-preview check
  // box at the right edge.
  auto* bar = new QWidget(right);
  bar->setObjectName(QStringLiteral("Panel_PreviewButtons"));
  bar->setFixedHeight(kPreviewButtonBarHeight);
  auto* buttons = new QHBoxLayout(bar);
  buttons->setContentsMargins(0, 1, 0, 1);
  buttons->setSpacing(6);
  auto* random = MakeButton(bar, "Button_Random", tr("随机指派"), tr("对没有设置的照片随机指派边框效果"),
                            QStyle::SP_BrowserReload);
  auto* start =
      MakeButton(bar, "Button_StartOperate", tr("开始处理"), tr("开始进行处理"), QStyle::SP_MediaPlay);
  auto* exitButton =
      MakeButton(bar, "Button_Exit", tr("退　　出"), tr("退出系统"), QStyle::SP_DialogCloseButton);
  auto* about = MakeButton(bar, "Button_About", tr("关　　于"), QString(), QStyle::SP_MessageBoxInformation);
  // Exit and About get the same minimum width as the action buttons so the row stays even.
  for (QPushButton* b : {random, start, exitButton, about}) {
    b->setMinimumWidth(100);
    buttons->addWidget(b);
  }
  buttons->addWidget(BuildJobControls(bar));
  buttons->addStretch(1);
  // Starts checked: the quick preview is shown first and then replaced by the engine's output.
  true_preview_ = new QCheckBox(tr("按输出效果预览"), bar);
  true_preview_->setObjectName(QStringLiteral("CheckBox_TruePreview"));
  true_preview_->setFont(CjkFont(13));
  true_preview_->setChecked(true);
  true_preview_->setToolTip(
      tr("先显示快速预览，随后换成按当前导出选项处理后的真实效果（边框与Logo的真实比例）"));
  buttons->addWidget(true_preview_);
  stack->addWidget(bar);
  row->addWidget(right, 1);
  return pane;
}

// Left to right: load meter, resolution, file index and file name, and only the name pane
// stretches; the size grip is off because the bar's height is fixed.
void TFrmOrnalume_Main::BuildStatusBar() {
  auto* bar = new QStatusBar(this);
  bar->setObjectName(QStringLiteral("RzStatusBar1"));
  bar->setFixedHeight(kStatusBarHeight);
  bar->setSizeGripEnabled(false);

  auto* meterFrame = new QFrame;
  meterFrame->setObjectName(QStringLiteral("Panel_ImageLoadIndicator"));
  meterFrame->setFrameShape(QFrame::Panel);
  meterFrame->setFrameShadow(QFrame::Sunken);
  meterFrame->setFixedWidth(91);
  auto* meterLayout = new QHBoxLayout(meterFrame);
  meterLayout->setContentsMargins(2, 2, 2, 2);
  load_indicator_ = new QProgressBar(meterFrame);
  load_indicator_->setObjectName(QStringLiteral("Info_ImageLoadIndicator"));
  load_indicator_->setAccessibleName(tr("图片载入进度"));
  // A percentage; FormShow puts it back to 0.
  load_indicator_->setRange(0, 100);
  load_indicator_->setValue(0);
  load_indicator_->setTextVisible(false);
  meterLayout->addWidget(load_indicator_);

  info_resolution_ = MakeStatusPane("Info_ImageResolution", 140, tr("整幅照片的尺寸及颜色深度"));
  info_file_index_ = MakeStatusPane("Info_ImageFileIndex", 110, tr("当前处理的文件序号/总文件数"));
  info_file_index_->setAlignment(Qt::AlignCenter);
  // Width 0 leaves it free; stretch 1 below gives it the rest of the bar.
  info_file_name_ = MakeStatusPane("Info_FileName", 0, QString());
  bar->addWidget(meterFrame);
  bar->addWidget(info_resolution_);
  bar->addWidget(info_file_index_);
  bar->addWidget(info_file_name_, 1);
  setStatusBar(bar);
}

// Each handler is wrapped in Guarded except the exit button, which quits the application directly,
// the context menu request and the logo position enabling.
void TFrmOrnalume_Main::ConnectHandlers() {
  // Fires on each step of a drag; the handler only clamps the height, and saving waits for the
  // release caught by eventFilter.
  connect(splitter_, &QSplitter::splitterMoved, this,
          [this] { Guarded([this] { SplitterPanel_MainSplitChange(); }); });
  // The bar's position is stored once the drag ends, not on every step of it.
  splitter_->handle(1)->installEventFilter(this);
  // The picture is fitted again whenever its pane changes size (splitter, window); it is not
  // decoded again for that.
  connect(preview_, &PreviewView::Resized, this, [this] { Guarded([this] { PreviewResized(); }); });
  // Each selected row carries one index per column; taking only column 0 calls SelectPhoto once
  // per row, for each newly selected row in turn.
  connect(list_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          [this](const QItemSelection& selected) {
            // A deselection on its own is no news; only a newly selected row is.
            for (const QModelIndex& index : selected.indexes()) {
              if (index.column() == 0) {
                Guarded([this, row = index.row()] { SelectPhoto(row); });
              }
            }
          });
  connect(list_, &PhotoListWidget::ListClicked, this,
          [this] { Guarded([this] { ListView_FileListClick(); }); });
  // findChild by the name MakeButton gave; a name that does not match returns null and the connect
  // fails.
  auto onClick = [this](const char* name, void (TFrmOrnalume_Main::*handler)()) {
    auto* button = findChild<QPushButton*>(QString::fromLatin1(name));
    connect(button, &QPushButton::clicked, this,
            [this, handler] { Guarded([this, handler] { (this->*handler)(); }); });
  };
  onClick("Button_AppendFile", &TFrmOrnalume_Main::Button_AppendFileClick);
  onClick("Button_RemoveFile", &TFrmOrnalume_Main::Button_RemoveFileClick);
  onClick("Button_CompactFileList", &TFrmOrnalume_Main::Button_CompactFileListClick);
  onClick("Button_ClearFileList", &TFrmOrnalume_Main::Button_ClearFileListClick);
  onClick("Button_NextPic", &TFrmOrnalume_Main::Button_NextPicClick);
  onClick("Button_About", &TFrmOrnalume_Main::Button_AboutClick);
  connect(findChild<QPushButton*>(QStringLiteral("Button_Random")), &QPushButton::clicked, this,
          [this] { Guarded([this] { Button_RandomClick(); }); });
  connect(findChild<QPushButton*>(QStringLiteral("Button_StartOperate")), &QPushButton::clicked, this,
          [this] { Guarded([this] { Button_StartOperateClick(); }); });
  // The quit goes straight to the application; closeEvent accepts without asking.
  connect(findChild<QPushButton*>(QStringLiteral("Button_Exit")), &QPushButton::clicked, qApp,
          &QApplication::quit);

  // The first argument of currentItemChanged is the new current node, which is the one handed on.
  connect(tree_, &QTreeWidget::currentItemChanged, this,
          [this](QTreeWidgetItem* node) { Guarded([this, node] { TreeView_FrameEffectChange(node); }); });
  // A click on the node that is already highlighted raises no change, yet it is a choice too.
  connect(tree_, &FrameTreeWidget::CurrentNodeClicked, this,
          [this](QTreeWidgetItem* node) { Guarded([this, node] { TreeView_FrameEffectChange(node); }); });
  // PopupMenu_FramePopup prepares the actions before the menu opens; pos is in viewport
  // coordinates, so it is mapped to the screen from the viewport.
  connect(tree_, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
    PopupMenu_FramePopup();
    frame_menu_->popup(tree_->viewport()->mapToGlobal(pos));
  });
  connect(menu_next_pic_, &QAction::triggered, this, [this] { Guarded([this] { Button_NextPicClick(); }); });
  connect(menu_love_, &QAction::triggered, this,
          [this] { Guarded([this] { PopupMenu_Frame_LoveClick(); }); });
  connect(menu_rename_, &QAction::triggered, this,
          [this] { Guarded([this] { PopupMenu_Frame_RenameClick(); }); });

  // A drop-down's change event comes from the user only, and only for another item than the one
  // shown; a check box's also from code.
  auto onPick = [this](QComboBox* box, void (TFrmOrnalume_Main::*handler)()) {
    connect(qobject_cast<ChoiceBox*>(box), &ChoiceBox::Picked, this,
            [this, handler] { Guarded([this, handler] { (this->*handler)(); }); });
  };
  onPick(current_logo_name_, &TFrmOrnalume_Main::ComboBox_CurrentLogoNameChange);
  onPick(current_logo_pos_, &TFrmOrnalume_Main::ComboBox_CurrentLogoPosChange);
  onPick(default_logo_name_, &TFrmOrnalume_Main::ComboBox_DefaultLogoNameChange);
  onPick(default_logo_pos_, &TFrmOrnalume_Main::ComboBox_DefaultLogoPosChange);
  onPick(rotate_index_, &TFrmOrnalume_Main::ComboBox_RotateIndexChange);
  // The position controls follow the logo choice of their group, whoever makes it.
  for (QComboBox* name : {default_logo_name_, current_logo_name_}) {
    connect(name, &QComboBox::currentIndexChanged, this,
            [this] { EnableLogoPositionControls(photo_loaded_); });
  }
  // toggled also fires on setChecked from code, so the handler runs when code changes the check
  // box too.
  connect(current_logo_in_pic_, &QCheckBox::toggled, this,
          [this] { Guarded([this] { CheckBox_CurrentLogoInPicClick(); }); });
  connect(default_logo_in_pic_, &QCheckBox::toggled, this,
          [this] { Guarded([this] { CheckBox_DefaultLogoInPicClick(); }); });
  onPick(logo_scale_, &TFrmOrnalume_Main::ComboBox_LogoScaleChange);
  connect(auto_orient_, &QCheckBox::toggled, this,
          [this] { Guarded([this] { CheckBox_AutoOrientClick(); }); });
  connect(true_preview_, &QCheckBox::toggled, this,
          [this] { Guarded([this] { CheckBox_TruePreviewClick(); }); });
  ConnectTextHandlers();
  // Without a pipeline no receiver is set and no true preview ever arrives.
  if (pipeline_) {
    // The result arrives on the engine's worker thread; the window takes it on its own.
    pipeline_->SetTruePreviewReceiver([this](TruePreviewResult result) {
      // The result is moved into a shared pointer, so the queued lambda carries it without copying
      // the result. Queued to this window, ShowTruePreview runs in the window's thread, and Qt
      // discards the call if the window is gone first.
      auto shared = std::make_shared<TruePreviewResult>(std::move(result));
      QMetaObject::invokeMethod(
          this, [this, shared] { ShowTruePreview(*shared); }, Qt::QueuedConnection);
    });
  }
}

// Runs once from the constructor; controls_ready_ stays false until FormShow has laid out the
// window.
void TFrmOrnalume_Main::FormCreate(const std::vector<std::string>& logoNames) {
  photo_loaded_ = false;
  SetPhotoControlsEnabled(false);
  controls_ready_ = false;
  // Seeded from the clock, so each run's random frame assignment differs.
  random_.seed(static_cast<std::mt19937::result_type>(
      std::chrono::high_resolution_clock::now().time_since_epoch().count()));
  // A stored value of the wrong type is reported; start-up goes on with what was filled.
  Guarded([&] { FillLogoControls(logoNames); });
  Guarded([this] { FillLookControls(); });
  Guarded([this] { FillTextControls(); });
  if (pipeline_) {
    // The engine gets the look only after all three fills, so it matches what the controls show.
    pipeline_->SetLook(Look());
  }
  skin_folder_ = SkinFolderOf(library_folder_);
  current_frame_ref_ = kFrameUnassigned;
  // Arrow cursor while no photo is loaded.
  preview_->setCursor(Qt::ArrowCursor);
}

// The screen the window is on, else the primary screen, else 768 when neither exists.
int TFrmOrnalume_Main::WorkAreaHeight() const {
  const QScreen* s = screen() != nullptr ? screen() : QGuiApplication::primaryScreen();
  return s != nullptr ? s->availableGeometry().height() : 768;
}

// FormShow runs only on the first show; showing the window again after it was minimised does not
// lay it out again.
void TFrmOrnalume_Main::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  if (!shown_once_) {
    shown_once_ = true;
    Guarded([this] { FormShow(); });
  }
}

// Lays out the splitter from the stored height and selects the first photo; it needs the window on
// screen, hence the call from showEvent.
void TFrmOrnalume_Main::FormShow() {
  rotate_index_->setCurrentIndex(0);
  const int workArea = WorkAreaHeight();
  int stored = DefaultUpperPaneHeight(workArea);
  // If the read fails, stored keeps the default computed just above.
  Guarded([&] { stored = settings_.ReadInteger("", "TPHeight", stored); });
  const int height = ClampUpperPaneHeight(stored, workArea);
  // Before the first layout the splitter may be no taller than the upper pane, so the work area
  // stands in for it. Example: work area 1040, stored 300, splitter 900 and a 5 pixel handle give
  // sizes 300 and 595.
  const int total = splitter_->height() > height ? splitter_->height() : workArea;
  splitter_->setSizes({height, std::max(1, total - height - splitter_->handleWidth())});
  load_indicator_->setValue(0);
  info_resolution_->clear();
  // FileIndexText is given -1 and the photo count, as no file is current yet.
  info_file_index_->setText(QString::fromStdString(FileIndexText(-1, photos_.Count())));
  FormResize();
  // Set before the first selection, so the handlers it starts see the controls as ready.
  controls_ready_ = true;
  if (!photos_.Empty()) {
    SelectRow(0);
  } else {
    ListView_FileListClick();
  }
}

// Refits the list columns to the new viewport width after the base class handles the event.
void TFrmOrnalume_Main::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  FormResize();
}

// Columns 1 and 2 share the width SplitColumnWidth derives from the viewport; column 0 stays at
// kFolderColumnWidth.
void TFrmOrnalume_Main::FormResize() {
  const int split = SplitColumnWidth(list_->viewport()->width());
  list_->setColumnWidth(1, split);
  list_->setColumnWidth(2, split);
  // The result column stretches over what is left.
}

// Ignored while the window is hidden. When the upper height is clamped, the sum of both panes is
// kept, so the lower pane gives or takes the difference.
void TFrmOrnalume_Main::SplitterPanel_MainSplitChange() {
  if (!isVisible()) {
    return;
  }
  QList<int> sizes = splitter_->sizes();
  const int height = sizes.value(0);
  const int clamped = ClampUpperPaneHeight(height, WorkAreaHeight());
  if (clamped != height) {
    // Here the total is the sum of the pane sizes, which leaves out the handle; FormShow starts
    // from the widget height and subtracts the handle width itself.
    const int total = sizes.value(0) + sizes.value(1);
    splitter_->setSizes({clamped, std::max(1, total - clamped)});
  }
}

// Written under the same empty section and "TPHeight" key that FormShow reads.
void TFrmOrnalume_Main::SplitterPanel_MainSplitEnd() {
  if (!isVisible()) {
    return;
  }
  settings_.WriteInteger("", "TPHeight", splitter_->sizes().value(0));
}

// Only a left button release on the handle between the panes ends a drag; the base result is
// returned so the event still reaches the handle.
bool TFrmOrnalume_Main::eventFilter(QObject* watched, QEvent* event) {
  if (watched == splitter_->handle(1) && event->type() == QEvent::MouseButtonRelease &&
      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
    Guarded([this] { SplitterPanel_MainSplitEnd(); });
  }
  return QMainWindow::eventFilter(watched, event);
}

// Turning off also blanks the preview; logo size, auto orientation and the text group are not
// touched here.
void TFrmOrnalume_Main::SetPhotoControlsEnabled(bool on) {
  SetControlEnabledColoured(rotate_index_, on);
  SetControlEnabledColoured(default_logo_name_, on);
  SetControlEnabledColoured(current_logo_name_, on);
  EnableLogoPositionControls(on);
  if (!on) {
    BlankPreview();
  }
}

// Index 0 of a name box is no logo. Example: on true, default index 0 and current index 2 turn off
// the default group's position and check box and turn on the current group's.
void TFrmOrnalume_Main::EnableLogoPositionControls(bool on) {
  const bool defaultLogo = on && default_logo_name_->currentIndex() != 0;
  const bool currentLogo = on && current_logo_name_->currentIndex() != 0;
  SetControlEnabledColoured(default_logo_pos_, defaultLogo);
  default_logo_in_pic_->setEnabled(defaultLogo);
  SetControlEnabledColoured(current_logo_pos_, currentLogo);
  current_logo_in_pic_->setEnabled(currentLogo);
}

// Any pending true preview is dropped before canvas and view are cleared.
void TFrmOrnalume_Main::BlankPreview() {
  DropTruePreview();
  if (pipeline_) {
    pipeline_->BlankCanvas();
  }
  preview_->Blank();
}

namespace {

// Only local file URLs count; null data or only remote links give an empty list, which refuses the
// drag.
std::vector<std::string> DroppedPaths(const QMimeData* data) {
  std::vector<std::string> paths;
  if (data != nullptr) {
    for (const QUrl& url : data->urls()) {
      if (url.isLocalFile()) {
        paths.push_back(url.toLocalFile().toStdString());
      }
    }
  }
  return paths;
}

}  // namespace

// The action is accepted only when at least one local path is on offer.
void TFrmOrnalume_Main::dragEnterEvent(QDragEnterEvent* event) {
  if (!DroppedPaths(event->mimeData()).empty()) {
    event->acceptProposedAction();
  }
}

// Checked again on each move, with the same rule as on entry.
void TFrmOrnalume_Main::dragMoveEvent(QDragMoveEvent* event) {
  if (!DroppedPaths(event->mimeData()).empty()) {
    event->acceptProposedAction();
  }
}

void TFrmOrnalume_Main::dropEvent(QDropEvent* event) {
  const std::vector<std::string> dropped = DroppedPaths(event->mimeData());
  if (dropped.empty()) {
    return;
  }
  event->acceptProposedAction();
  // Shift held at the drop also takes the folders' subfolders.
  const bool recursive = event->modifiers().testFlag(Qt::ShiftModifier);
  // dropped is captured by reference because Guarded runs the lambda before returning; the wait
  // cursor lasts through the folder scan and the append.
  Guarded([this, &dropped, recursive] {
    const WaitCursor wait;
    QStringList photos;
    for (const std::string& path : PhotosFromDrop(dropped, recursive, collation_)) {
      photos << QString::fromStdString(path);
    }
    AppendFiles(photos);
  });
}

// Accepted at once, so the window always closes.
void TFrmOrnalume_Main::closeEvent(QCloseEvent* event) {
  // Nothing is asked; the rows and their settings go with the window.
  event->accept();
}

// Modal dialog on the stack, showing the folder the window was given as its library.
void TFrmOrnalume_Main::Button_AboutClick() {
  TFrmAbout about(this);
  about.ShowLibraryFolder(QString::fromStdString(library_folder_));
  about.exec();
}

}  // namespace ornalume
