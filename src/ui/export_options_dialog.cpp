// SPDX-License-Identifier: MIT
#include "ui/export_options_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStyle>
#include <QVBoxLayout>
#include <climits>

#include "export/output_cleanup.h"
#include "platform/paths.h"
#include "ui/choice_box.h"
#include "ui/engine_texts.h"
#include "ui/select_path_dialog.h"
#include "ui/ui_style.h"
#include "ui/wait_cursor.h"

namespace ornalume {

namespace {

// Converts with the explicit length, so the view does not need to end in a null character.
QString Q(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QCheckBox* MakeCheck(QWidget* parent, const char* name, const QString& caption) {
  auto* box = new QCheckBox(caption, parent);
  box->setObjectName(QString::fromLatin1(name));
  return box;
}

// Sets both text roles to red, so the caption is red whichever of the two the style paints with.
// It is used on the two boxes that delete files or move them to the recycle bin.
void MakeRed(QWidget* control) {
  QPalette palette = control->palette();
  palette.setColor(QPalette::WindowText, Qt::red);
  palette.setColor(QPalette::ButtonText, Qt::red);
  control->setPalette(palette);
}

// Changes the box without emitting toggled. ShowState writes the form's state back through here,
// and a signal would call the form's setter again and re-enter Apply.
void SetCheckedQuietly(QCheckBox* box, bool on) {
  const QSignalBlocker block(box);
  box->setChecked(on);
}

// Same as SetCheckedQuietly, for an index. A ChoiceBox also emits no Picked for a change made in
// code.
void SetIndexQuietly(QComboBox* box, int index) {
  const QSignalBlocker block(box);
  box->setCurrentIndex(index);
}

}  // namespace

// An empty message function falls back to ShowHintMessage. A null picker hides the folder button
// and makes Button_SelectPathClick do nothing. Controls are built, then filled from the form's
// state, and only then connected, so the first fill reaches no form setter.
TFrmOrnalume_ProcOptions::TFrmOrnalume_ProcOptions(TZTRegistryControl& store, TFrmSelectPathForm* picker,
                                                   std::vector<std::string> listedPhotos,
                                                   HintMessageFn message, QWidget* parent)
    : QDialog(parent),
      form_(store),
      picker_(picker),
      listed_photos_(std::move(listedPhotos)),
      message_(message ? std::move(message) : HintMessageFn(ShowHintMessage)) {
  setObjectName(QStringLiteral("TFrmOrnalume_ProcOptions"));
  setWindowTitle(tr("图片导出处理"));
  // CustomizeWindowHint drops the default decorations, leaving only the flags listed: a title bar
  // and a close button.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  setFont(CjkFont(13));
  BuildControls();
  ShowState();
  ConnectControls();
}

// Creates and lays out every control in three groups plus a button row. Values are not set here;
// the constructor's ShowState call fills them afterwards.
void TFrmOrnalume_ProcOptions::BuildControls() {
  auto* files = new QGroupBox(tr("文件保存选项"), this);
  files->setObjectName(QStringLiteral("GroupBox_FileSave"));
  MakeCaptionedGroup(files);
  auto* fileGrid = new QGridLayout(files);
  fileGrid->setHorizontalSpacing(8);

  auto* typeColumn = new QVBoxLayout;
  typeColumn->addWidget(new QLabel(tr("保存文件类型:"), files));
  ext_ = new ChoiceBox(files);
  ext_->setObjectName(QStringLiteral("ComboBox_NewFileExt"));
  NameForAccessibility(ext_, tr("保存文件类型"));
  // One item per kOutputExtensions entry, in the same order, so an item index is also an index
  // into kOutputExtensions. ApproveCleanup relies on this when it looks up ExtIndex.
  for (std::string_view item : kOutputExtensions) {
    ext_->addItem(Q(item));
  }
  ext_->setMinimumWidth(90);
  typeColumn->addWidget(ext_);
  typeColumn->addStretch(1);
  fileGrid->addLayout(typeColumn, 0, 0);

  quality_group_ = new QGroupBox(tr("JPEG文件保存质量"), files);
  quality_group_->setObjectName(QStringLiteral("GroupBox_JPEGQuality"));
  auto* groupColumn = new QVBoxLayout(quality_group_);
  // The chosen type's settings: its quality, then what else it has (lossless, level, speed), then
  // the size limit. Rows keep their room when hidden, so the dialog does not move as the type does.
  quality_row_ = new QWidget(quality_group_);
  auto* qualityRow = new QHBoxLayout(quality_row_);
  qualityRow->setContentsMargins(0, 0, 0, 0);
  quality_ = new QScrollBar(Qt::Horizontal, quality_group_);
  quality_->setObjectName(QStringLiteral("ScrollBar_JPEGFileSaveQuality"));
  quality_->setAccessibleName(tr("JPEG保存质量"));
  // Quality runs from 1 to 100. Page step 10 moves it ten at a time on a click beside the handle.
  quality_->setRange(1, 100);
  quality_->setSingleStep(1);
  quality_->setPageStep(10);
  quality_label_ = new QLabel(quality_group_);
  quality_label_->setObjectName(QStringLiteral("Label_JPEGFileSaveQuality"));
  quality_label_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  quality_label_->setMinimumWidth(28);
  // Hidden for BMP, the number keeps its room, so the rest of the dialog does not move.
  QSizePolicy keepRoom = quality_label_->sizePolicy();
  keepRoom.setRetainSizeWhenHidden(true);
  quality_label_->setSizePolicy(keepRoom);
  QPalette blue = quality_label_->palette();
  blue.setColor(QPalette::WindowText, Qt::blue);
  quality_label_->setPalette(blue);
  qualityRow->addWidget(quality_, 1);
  qualityRow->addWidget(quality_label_);
  // The whole quality row keeps its room when hidden too, just as the number inside it does.
  QSizePolicy keepRow = quality_row_->sizePolicy();
  keepRow.setRetainSizeWhenHidden(true);
  quality_row_->setSizePolicy(keepRow);
  groupColumn->addWidget(quality_row_);

  auto* typeRow = new QHBoxLayout;
  // These captions are engine texts, so they go through ShownText and appear in the interface's
  // language.
  lossless_ = MakeCheck(quality_group_, "CheckBox_Lossless", ShownText(kLosslessCaption));
  png_level_label_ = new QLabel(ShownText(kPngLevelCaption), quality_group_);
  png_level_ = new QSpinBox(quality_group_);
  png_level_->setObjectName(QStringLiteral("SpinEdit_PngLevel"));
  png_level_->setRange(0, kHighestPngLevel);
  png_level_->setAccessibleName(tr("PNG压缩级别"));
  avif_speed_label_ = new QLabel(ShownText(kAvifSpeedCaption), quality_group_);
  avif_speed_ = new QSpinBox(quality_group_);
  avif_speed_->setObjectName(QStringLiteral("SpinEdit_AvifSpeed"));
  avif_speed_->setRange(0, kHighestAvifSpeed);
  avif_speed_->setAccessibleName(tr("AVIF编码速度"));
  typeRow->addWidget(lossless_);
  typeRow->addWidget(png_level_label_);
  typeRow->addWidget(png_level_);
  typeRow->addWidget(avif_speed_label_);
  typeRow->addWidget(avif_speed_);
  typeRow->addStretch(1);
  auto* typeRowHolder = new QWidget(quality_group_);
  typeRowHolder->setLayout(typeRow);
  typeRow->setContentsMargins(0, 0, 0, 0);
  // Keeps the row at one spin box's height even when the chosen type hides every control in it, so
  // the limit row below does not move up.
  typeRowHolder->setMinimumHeight(png_level_->sizeHint().height());
  groupColumn->addWidget(typeRowHolder);

  auto* limitRow = new QHBoxLayout;
  limit_size_ = MakeCheck(quality_group_, "CheckBox_LimitSize", ShownText(kLimitSizeCaption));
  max_size_ = new QSpinBox(quality_group_);
  max_size_->setObjectName(QStringLiteral("SpinEdit_MaxSizeKB"));
  // The limit runs from 1 KB to kMaxSizeLimitKB; a limit of zero cannot be entered.
  max_size_->setRange(1, kMaxSizeLimitKB);
  max_size_->setAccessibleName(tr("文件大小上限(KB)"));
  max_size_->setMinimumWidth(90);
  max_size_unit_ = new QLabel(Q(kLimitSizeUnit), quality_group_);
  limitRow->addWidget(limit_size_);
  limitRow->addWidget(max_size_);
  limitRow->addWidget(max_size_unit_);
  limitRow->addStretch(1);
  groupColumn->addLayout(limitRow);
  fileGrid->addWidget(quality_group_, 0, 1);

  // Left without a caption here. ShowState sets it from DeleteCaption, which changes with the
  // chosen type.
  delete_all_ = MakeCheck(files, "CheckBox_DelAllSameTypeFile", QString());
  MakeRed(delete_all_);
  fileGrid->addWidget(delete_all_, 1, 0, 1, 2);
  move_to_recy_ = MakeCheck(files, "CheckBox_MoveToRecy", tr("将文件移除到回收站"));
  MakeRed(move_to_recy_);
  auto* recyRow = new QHBoxLayout;
  // Indented under the delete box as its sub-option. Whether it is enabled comes from
  // MoveToRecyEnabled in ShowState.
  recyRow->addSpacing(20);
  recyRow->addWidget(move_to_recy_, 1);
  fileGrid->addLayout(recyRow, 2, 0, 1, 2);
  append_str_ = MakeCheck(files, "CheckBox_AppendStr", tr("在新文件名后面添加\"_Frame\"后缀:"));
  fileGrid->addWidget(append_str_, 3, 0, 1, 2);
  use_new_path_ = MakeCheck(files, "CheckBox_UseNewPath", tr("新文件保存路径:"));
  use_new_path_->setToolTip(tr("选择导出后文件存放的路径"));
  fileGrid->addWidget(use_new_path_, 4, 0, 1, 2);

  auto* pathRow = new QHBoxLayout;
  pathRow->setSpacing(2);
  path_ = new QComboBox(files);
  path_->setObjectName(QStringLiteral("ComboBox_NewFileSavePath"));
  NameForAccessibility(path_, tr("新文件保存路径"));
  // Editable, but typed text is never inserted as an item. The item list comes only from the
  // form's FolderHistory, written by ShowState.
  path_->setEditable(true);
  path_->setInsertPolicy(QComboBox::NoInsert);
  path_->setMinimumWidth(300);
  select_path_ = new QPushButton(files);
  select_path_->setObjectName(QStringLiteral("Button_SelectPath"));
  select_path_->setAccessibleName(tr("选择文件夹"));
  select_path_->setToolTip(tr("选择文件夹"));
  select_path_->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
  select_path_->setFixedWidth(28);
  select_path_->setAutoDefault(false);
  // Without a picker there is nothing for the button to open, so it is hidden instead of disabled.
  select_path_->setVisible(picker_ != nullptr);
  pathRow->addWidget(path_, 1);
  pathRow->addWidget(select_path_);
  fileGrid->addLayout(pathRow, 5, 0, 1, 2);

  auto* sizes = new QGroupBox(tr("调整大小"), this);
  sizes->setObjectName(QStringLiteral("GroupBox_Resize"));
  MakeCaptionedGroup(sizes);
  auto* sizeGrid = new QGridLayout(sizes);
  keep_size_ = MakeCheck(sizes, "CheckBox_ForceKeepSize", tr("强制使添加了边框后的尺寸不超出原尺寸"));
  sizeGrid->addWidget(keep_size_, 0, 0, 1, 2);
  auto* resizeRow = new QHBoxLayout;
  resize_ = MakeCheck(sizes, "CheckBox_Resize", tr("改变图像尺寸为(不含边框):"));
  width_ = new QSpinBox(sizes);
  width_->setObjectName(QStringLiteral("SpinEdit_NewWidth"));
  width_->setAccessibleName(tr("新的宽度"));
  height_ = new QSpinBox(sizes);
  height_->setObjectName(QStringLiteral("SpinEdit_NewHeight"));
  height_->setAccessibleName(tr("新的高度"));
  for (QSpinBox* spin : {width_, height_}) {
    // Any positive size up to INT_MAX can be typed; zero and negative sizes cannot.
    spin->setRange(1, INT_MAX);
    spin->setMinimumWidth(76);
  }
  resizeRow->addWidget(resize_);
  resizeRow->addWidget(width_);
  resizeRow->addWidget(new QLabel(QStringLiteral("x"), sizes));
  resizeRow->addWidget(height_);
  resizeRow->addStretch(1);
  sizeGrid->addLayout(resizeRow, 1, 0, 1, 2);
  sizeGrid->addWidget(new QLabel(tr("宽高比:"), sizes), 2, 0);
  aspect_ = new ChoiceBox(sizes);
  aspect_->setObjectName(QStringLiteral("ComboBox_KeepAspectType"));
  NameForAccessibility(aspect_, tr("宽高比"));
  aspect_->addItems({tr("按宽度保持宽高比"), tr("按高度保持宽高比"), tr("不再保持宽高比")});
  sizeGrid->addWidget(aspect_, 2, 1, Qt::AlignLeft);
  sizeGrid->addWidget(new QLabel(tr("缩放算法:"), sizes), 3, 0);
  filter_ = new ChoiceBox(sizes);
  filter_->setObjectName(QStringLiteral("ComboBox_ResampleFilter"));
  NameForAccessibility(filter_, tr("缩放算法"));
  filter_->addItems({tr("无"), QStringLiteral("Lanczos3")});
  // Matches the width of the aspect box above it, so the two boxes line up.
  filter_->setMinimumWidth(aspect_->sizeHint().width());
  sizeGrid->addWidget(filter_, 3, 1, Qt::AlignLeft);
  only_zoom_out_ = MakeCheck(sizes, "CheckBox_OnlyZoomOut", tr("只缩小图片，不放大图片"));
  sizeGrid->addWidget(only_zoom_out_, 4, 0, 1, 2);
  sizeGrid->setColumnStretch(1, 1);

  auto* colour = new QGroupBox(tr("颜色与元数据"), this);
  colour->setObjectName(QStringLiteral("GroupBox_ColourMetadata"));
  MakeCaptionedGroup(colour);
  auto* colourGrid = new QGridLayout(colour);
  keep_wide_gamut_ =
      MakeCheck(colour, "CheckBox_KeepWideGamut", tr("保留照片自身的色彩空间 (不转换为 sRGB)"));
  colourGrid->addWidget(keep_wide_gamut_, 0, 0, 1, 2);
  auto* metadataLabel = new QLabel(tr("元数据:"), colour);
  colourGrid->addWidget(metadataLabel, 1, 0);
  metadata_ = new ChoiceBox(colour);
  metadata_->setObjectName(QStringLiteral("ComboBox_Metadata"));
  // The label's mnemonic moves focus to the metadata box.
  metadataLabel->setBuddy(metadata_);
  metadata_->addItems({tr("全部保留"), tr("保留, 但去除位置信息"), tr("不保留")});
  colourGrid->addWidget(metadata_, 1, 1, Qt::AlignLeft);
  colourGrid->setColumnStretch(1, 1);

  auto* ok = new QPushButton(tr("确定"), this);
  ok->setObjectName(QStringLiteral("Button_OK"));
  auto* cancel = new QPushButton(tr("取消"), this);
  cancel->setObjectName(QStringLiteral("Button_Cancel"));
  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(8);
  buttons->addStretch(1);
  for (QPushButton* b : {ok, cancel}) {
    b->setMinimumWidth(90);
    // Enter confirms only from the folder field, not from any control.
    b->setAutoDefault(false);
    MakeFlatButton(b);
    buttons->addWidget(b);
  }
  buttons->addStretch(1);
  connect(ok, &QPushButton::clicked, this, [this] { Button_OKClick(); });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(10, 8, 10, 6);
  layout->addWidget(files);
  layout->addWidget(sizes);
  layout->addWidget(colour);
  layout->addLayout(buttons);
  // The dialog is fixed at its layout's size hint, so the user cannot resize it, and it refits
  // when rows are shown or hidden.
  layout->setSizeConstraint(QLayout::SetFixedSize);
}

// Every control change passes through here. The form takes the change, then ShowState redraws all
// controls from the new state, so dependent captions, visibility and enabled states follow at
// once. The change runs immediately, so its by-reference captures of the slot's arguments are
// still alive.
template <typename Change>
void TFrmOrnalume_ProcOptions::Apply(Change change) {
  change();
  ShowState();
}

// Wires each control's user signal to one form setter through Apply. Because ShowState writes with
// signals blocked, only user actions arrive at these slots.
void TFrmOrnalume_ProcOptions::ConnectControls() {
  connect(use_new_path_, &QCheckBox::toggled, this,
          [this](bool on) { Apply([&] { form_.SetUseNewPath(on); }); });
  connect(path_, &QComboBox::editTextChanged, this,
          [this](const QString& text) { Apply([&] { form_.SetPathText(text.toStdString()); }); });
  // Return in the folder field confirms the dialog, as the OK button does.
  connect(path_->lineEdit(), &QLineEdit::returnPressed, this, [this] { Button_OKClick(); });
  // Re-picking the item shown is no choice: it must not uncheck the delete box or store anything.
  connect(qobject_cast<ChoiceBox*>(ext_), &ChoiceBox::Picked, this,
          [this](int index) { Apply([&] { form_.SetExtIndex(index); }); });
  connect(quality_, &QScrollBar::valueChanged, this,
          [this](int value) { Apply([&] { form_.SetQuality(value); }); });
  connect(lossless_, &QCheckBox::toggled, this, [this](bool on) { Apply([&] { form_.SetLossless(on); }); });
  connect(png_level_, &QSpinBox::valueChanged, this,
          [this](int value) { Apply([&] { form_.SetPngLevel(value); }); });
  connect(avif_speed_, &QSpinBox::valueChanged, this,
          [this](int value) { Apply([&] { form_.SetAvifSpeed(value); }); });
  connect(limit_size_, &QCheckBox::toggled, this,
          [this](bool on) { Apply([&] { form_.SetLimitSize(on); }); });
  connect(max_size_, &QSpinBox::valueChanged, this,
          [this](int value) { Apply([&] { form_.SetMaxSizeKB(value); }); });
  connect(delete_all_, &QCheckBox::toggled, this,
          [this](bool on) { Apply([&] { form_.SetDeleteAll(on); }); });
  connect(move_to_recy_, &QCheckBox::toggled, this,
          [this](bool on) { Apply([&] { form_.SetMoveToRecy(on); }); });
  connect(append_str_, &QCheckBox::toggled, this,
          [this](bool on) { Apply([&] { form_.SetAppendStr(on); }); });
  connect(keep_size_, &QCheckBox::toggled, this, [this](bool on) { Apply([&] { form_.SetKeepSize(on); }); });
  connect(resize_, &QCheckBox::toggled, this, [this](bool on) { Apply([&] { form_.SetResize(on); }); });
  connect(width_, &QSpinBox::valueChanged, this,
          [this](int value) { Apply([&] { form_.SetNewWidth(value); }); });
  connect(height_, &QSpinBox::valueChanged, this,
          [this](int value) { Apply([&] { form_.SetNewHeight(value); }); });
  connect(qobject_cast<ChoiceBox*>(aspect_), &ChoiceBox::Picked, this,
          [this](int index) { Apply([&] { form_.SetAspectType(index); }); });
  connect(qobject_cast<ChoiceBox*>(filter_), &ChoiceBox::Picked, this,
          [this](int index) { Apply([&] { form_.SetReFilter(index); }); });
  connect(only_zoom_out_, &QCheckBox::toggled, this,
          [this](bool on) { Apply([&] { form_.SetOnlyZoomOut(on); }); });
  connect(keep_wide_gamut_, &QCheckBox::toggled, this,
          [this](bool on) { Apply([&] { form_.SetKeepWideGamut(on); }); });
  connect(qobject_cast<ChoiceBox*>(metadata_), &ChoiceBox::Picked, this,
          [this](int index) { Apply([&] { form_.SetMetadataIndex(index); }); });
  connect(select_path_, &QPushButton::clicked, this, [this] { Button_SelectPathClick(); });
}

// Writes the whole form state to the controls. Each write is signal-blocked or compared first, so
// redrawing never feeds back into the form.
void TFrmOrnalume_ProcOptions::ShowState() {
  const ExportOptionsForm::State& s = form_.Get();
  SetCheckedQuietly(use_new_path_, s.UseNewPath);
  {
    const QSignalBlocker block(path_);
    QStringList items;
    for (const std::string& item : s.FolderHistory.items) {
      items << QString::fromStdString(item);
    }
    QStringList shown;
    for (int i = 0; i < path_->count(); ++i) {
      shown << path_->itemText(i);
    }
    // The items are rebuilt only when the history differs, so a change elsewhere in the dialog
    // does not reset the folder list.
    if (shown != items) {
      path_->clear();
      path_->addItems(items);
    }
    // Rewriting an equal text would move the caret while the user types.
    const QString text = QString::fromStdString(s.PathText);
    if (path_->currentText() != text) {
      path_->setEditText(text);
    }
  }
  SetControlEnabledColoured(path_, s.PathEnabled);
  select_path_->setEnabled(s.PathEnabled);

  SetIndexQuietly(ext_, s.ExtIndex);
  // The group title names the chosen type and is an engine text, so it is shown translated.
  quality_group_->setTitle(ShownText(s.QualityCaption));
  quality_group_->setEnabled(s.SettingsEnabled);
  {
    const QSignalBlocker block(quality_);
    quality_->setValue(s.Quality);
  }
  const QString quality = QString::fromStdString(s.QualityLabel);
  quality_label_->setText(quality);
  quality_->setToolTip(quality);
  // The row keeps its room when hidden, because its size policy retains size when hidden.
  quality_row_->setVisible(s.QualityVisible);
  quality_->setEnabled(s.QualityEnabled);
  quality_label_->setVisible(s.QualityLabelVisible);
  SetCheckedQuietly(lossless_, s.Lossless);
  lossless_->setVisible(s.LosslessVisible);
  // Each tuple holds a copy of the pointer, value and flag. Setting values through the pointer
  // still reaches the real spin boxes.
  for (auto [spin, value, visible] : {std::tuple{png_level_, s.PNGLevel, s.PngLevelVisible},
                                      std::tuple{avif_speed_, s.AVIFSpeed, s.AvifSpeedVisible}}) {
    const QSignalBlocker block(spin);
    spin->setValue(value);
    spin->setVisible(visible);
  }
  png_level_label_->setVisible(s.PngLevelVisible);
  avif_speed_label_->setVisible(s.AvifSpeedVisible);
  SetCheckedQuietly(limit_size_, s.LimitSize);
  limit_size_->setEnabled(s.LimitEnabled);
  limit_size_->setToolTip(ShownText(s.LimitHint));
  {
    const QSignalBlocker block(max_size_);
    max_size_->setValue(s.MaxSizeKB);
  }
  // The size limit can be edited only while limiting is allowed for the type and the box is
  // checked.
  SetControlEnabledColoured(max_size_, s.LimitEnabled && s.LimitSize);
  max_size_unit_->setEnabled(s.LimitEnabled);

  delete_all_->setText(ShownText(s.DeleteCaption));
  SetCheckedQuietly(delete_all_, s.DeleteAll);
  SetCheckedQuietly(move_to_recy_, s.MoveToRecy);
  move_to_recy_->setEnabled(s.MoveToRecyEnabled);
  SetCheckedQuietly(append_str_, s.AppendStr);

  SetCheckedQuietly(keep_size_, s.KeepSize);
  SetCheckedQuietly(resize_, s.ReSize);
  for (auto [spin, value, enabled] :
       {std::tuple{width_, s.NWidth, s.WidthEnabled}, std::tuple{height_, s.NHeight, s.HeightEnabled}}) {
    const QSignalBlocker block(spin);
    spin->setValue(value);
    SetControlEnabledColoured(spin, enabled);
  }
  SetIndexQuietly(aspect_, static_cast<int>(s.AspectType));
  SetControlEnabledColoured(aspect_, s.AspectEnabled);
  SetIndexQuietly(filter_, static_cast<int>(s.ReFilter));
  SetControlEnabledColoured(filter_, s.FilterEnabled);
  SetCheckedQuietly(only_zoom_out_, s.OnlyZOut);
  only_zoom_out_->setEnabled(s.OnlyZOutEnabled);
  SetCheckedQuietly(keep_wide_gamut_, s.KeepWideGamut);
  SetIndexQuietly(metadata_, s.MetadataIndex);
  // The type box is always enabled, since the type decides which of the other settings apply.
  SetControlEnabledColoured(ext_, true);
}

// Opens the picker at the typed folder, with blanks trimmed. On acceptance, the chosen folder
// becomes the path text through Apply. On cancel, nothing changes.
void TFrmOrnalume_ProcOptions::Button_SelectPathClick() {
  if (picker_ == nullptr) {
    return;
  }
  {
    const WaitCursor wait;
    picker_->SetInitialFolder(TrimBlanks(form_.Get().PathText));
  }
  if (picker_->exec() == QDialog::Accepted) {
    const std::string folder = picker_->ChosenFolder();
    Apply([&] { form_.SetPathText(folder); });
  }
}

// Called through form_.Confirm with the folder in which files are to be removed. It plans which
// files of the chosen type would go, with the listed photos passed to the planner, and asks only
// when there is at least one. The plan stays in cleanup_plan_, which the delete callback in
// Button_OKClick hands to DeletePlannedFiles.
bool TFrmOrnalume_ProcOptions::ApproveCleanup(const std::string& folder) {
  const ExportOptionsForm::State& s = form_.Get();
  // ExtIndex indexes kOutputExtensions, which is in the same order as the items of the type box.
  const std::string_view ext = kOutputExtensions[static_cast<size_t>(s.ExtIndex)];
  {
    const WaitCursor wait;
    cleanup_plan_ = PlanOutputCleanup(folder, ext, listed_photos_);
  }
  const int count = static_cast<int>(cleanup_plan_.victims.size());
  // Nothing would be removed, so cleanup goes ahead without a question.
  if (count == 0) {
    return true;
  }
  // Drops the first two characters of the cleanup pattern; the rest names the type in the
  // question.
  const QString type = QString::fromStdString(CleanupPatternFor(ext).substr(2));
  const QString text = s.MoveToRecy ? tr("将把文件夹[%1]中的%2个%3文件移到回收站, 是否继续?")
                                    : tr("将永久删除文件夹[%1]中的%2个%3文件, 删除后无法恢复, 是否继续?");
  QMessageBox box(QMessageBox::Warning, tr("确认删除"),
                  text.arg(QString::fromStdString(folder), QString::number(count), type),
                  QMessageBox::NoButton, this);
  box.setObjectName(QStringLiteral("CleanupQuestion"));
  QPushButton* yes = box.addButton(tr("是"), QMessageBox::YesRole);
  yes->setObjectName(QStringLiteral("Button_Yes"));
  QPushButton* no = box.addButton(tr("否"), QMessageBox::NoRole);
  no->setObjectName(QStringLiteral("Button_No"));
  // "No" is both the default and the escape button, so Enter or Esc leaves the files alone.
  box.setDefaultButton(no);
  box.setEscapeButton(no);
  QStringList names;
  for (const std::string& victim : cleanup_plan_.victims) {
    // The details list what follows the folder's own text in each path, so the names are relative
    // to the folder shown in the question.
    names << QString::fromStdString(victim.substr(folder.size()));
  }
  box.setDetailedText(names.join(QLatin1Char('\n')));
  box.exec();
  // Closing the box by Esc counts as "No", the escape button, so only a click on "Yes" approves.
  return box.clickedButton() == yes;
}

// Starts by clearing the previous plan, so a plan from an earlier attempt cannot be deleted.
// ShowState then shows anything Confirm changed. On refusal, the dialog stays open and shows the
// translated message, if there is one; on success, it closes with accept().
void TFrmOrnalume_ProcOptions::Button_OKClick() {
  cleanup_plan_ = CleanupPlan{};
  const auto outcome = form_.Confirm(
      [this](const std::string&, std::string_view, bool toTrash) {
        const WaitCursor wait;
        DeletePlannedFiles(cleanup_plan_, toTrash);
      },
      [this](const std::string& folder) { return ApproveCleanup(folder); });
  ShowState();
  if (!outcome.accepted) {
    if (!outcome.message.empty()) {
      message_(this, ShownText(outcome.message));
    }
    return;
  }
  accept();
}

}  // namespace ornalume
