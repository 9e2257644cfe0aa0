// SPDX-License-Identifier: MIT
// Job files and presets: the 任务 menu that saves and opens the photo list with every photo's
// choices, and the preset chooser that takes a named look and export options into the window.
#include <QComboBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalBlocker>
#include <algorithm>

#include "app/job_file.h"
#include "app/preset_file.h"
#include "platform/paths.h"
#include "ui/choice_box.h"
#include "ui/engine_texts.h"
#include "ui/error_report.h"
#include "ui/interface_language.h"
#include "ui/main_window.h"
#include "ui/photo_list_widget.h"
#include "ui/ui_style.h"
#include "ui/wait_cursor.h"

namespace ornalume {

namespace {

constexpr int kPresetBoxWidth = 120;

// One line each; `engineTexts` for the engine's messages, shown translated (paths are not).
QString JoinedLines(const std::vector<std::string>& lines, bool engineTexts, size_t most = 20) {
  // Each line starts with a newline, so the result is meant to follow a heading directly. At most
  // `most` lines are listed and the rest are only counted: 25 lines with most = 20 give 20 lines,
  // then "… (5)".
  QString text;
  for (size_t i = 0; i < lines.size() && i < most; ++i) {
    text += QStringLiteral("\n") + (engineTexts ? ShownText(lines[i]) : QString::fromStdString(lines[i]));
  }
  if (lines.size() > most) {
    text += QStringLiteral("\n… (%1)").arg(lines.size() - most);
  }
  return text;
}

// Builds a flat button in the row's 13-point CJK font. The parent owns it, and the object name
// lets it be found by name.
QPushButton* MakeSmallButton(QWidget* parent, const char* name, const QString& caption, const QString& hint) {
  auto* button = new QPushButton(caption, parent);
  button->setObjectName(QString::fromLatin1(name));
  button->setToolTip(hint);
  button->setFont(CjkFont(13));
  MakeFlatButton(button);
  return button;
}

}  // namespace

// Sets preset_box_, which FillPresetChooser and every preset handler use, so this must run before
// any of them.
QWidget* TFrmOrnalume_Main::BuildJobControls(QWidget* parent) {
  auto* box = new QWidget(parent);
  box->setObjectName(QStringLiteral("Panel_JobAndPreset"));
  auto* row = new QHBoxLayout(box);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(3);

  auto* job = MakeSmallButton(box, "Button_Job", tr("任务"), tr("保存或打开照片列表及每张照片的设置"));
  job->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
  auto* menu = new QMenu(job);
  menu->setObjectName(QStringLiteral("PopupMenu_Job"));
  menu->setFont(CjkFont(13));
  QAction* open = menu->addAction(style()->standardIcon(QStyle::SP_DialogOpenButton), tr("打开任务..."));
  open->setObjectName(QStringLiteral("Action_OpenJob"));
  QAction* save = menu->addAction(style()->standardIcon(QStyle::SP_DialogSaveButton), tr("保存任务..."));
  save->setObjectName(QStringLiteral("Action_SaveJob"));
  // The button only opens the menu; the work is done by the two actions connected below.
  job->setMenu(menu);
  connect(open, &QAction::triggered, this,
          [this] { RunReportingErrors(this, [this] { Action_OpenJobClick(); }); });
  connect(save, &QAction::triggered, this,
          [this] { RunReportingErrors(this, [this] { Action_SaveJobClick(); }); });

  auto* label = new QLabel(tr("预设:"), box);
  label->setFont(CjkFont(13));
  preset_box_ = new ChoiceBox(box);
  preset_box_->setObjectName(QStringLiteral("ComboBox_Preset"));
  preset_box_->setFont(CjkFont(13));
  preset_box_->setFixedWidth(kPresetBoxWidth);
  preset_box_->setPlaceholderText(tr("(未选)"));
  preset_box_->setToolTip(tr("选择一个预设: 照片效果、缺省Logo、文字和输出选项"));
  NameForAccessibility(preset_box_, tr("预设"), label);
  auto* savePreset = MakeSmallButton(box, "Button_SavePreset", tr("存"),
                                     tr("把当前的照片效果、缺省Logo、文字和输出选项保存为预设"));
  auto* deletePreset = MakeSmallButton(box, "Button_DeletePreset", tr("删"), tr("删除选中的预设"));
  savePreset->setAccessibleName(tr("保存预设"));
  deletePreset->setAccessibleName(tr("删除预设"));
  // One Chinese character each; a translated caption gets the width it needs.
  for (QPushButton* b : {savePreset, deletePreset}) {
    // A caption whose size hint is 40 gets 40, and one whose hint is 20 still gets 28.
    b->setFixedWidth(WindowsTranslated() ? std::max(28, b->sizeHint().width()) : 28);
  }
  // Presets are applied only on Picked. FillPresetChooser refills under a QSignalBlocker, so a
  // refill never applies a preset.
  connect(qobject_cast<ChoiceBox*>(preset_box_), &ChoiceBox::Picked, this,
          [this] { RunReportingErrors(this, [this] { ComboBox_PresetChange(); }); });
  connect(savePreset, &QPushButton::clicked, this,
          [this] { RunReportingErrors(this, [this] { Button_SavePresetClick(); }); });
  connect(deletePreset, &QPushButton::clicked, this,
          [this] { RunReportingErrors(this, [this] { Button_DeletePresetClick(); }); });

  row->addWidget(job);
  row->addSpacing(8);
  row->addWidget(label);
  row->addWidget(preset_box_);
  row->addWidget(savePreset);
  row->addWidget(deletePreset);
  // Filled once at build time; after that, saving and deleting a preset refill it.
  FillPresetChooser();
  return box;
}

// Starts at 1 because index 0 of the default logo box holds the no-logo caption. So box index i
// stands for names[i - 1], and three logos give four box entries.
std::vector<std::string> TFrmOrnalume_Main::LogoNamesShown() const {
  std::vector<std::string> names;
  for (int i = 1; i < default_logo_name_->count(); ++i) {
    names.push_back(default_logo_name_->itemText(i).toStdString());
  }
  return names;
}

// Returns the writer's error text; the caller treats an empty string as success.
std::string TFrmOrnalume_Main::SaveJob(const std::string& path) {
  return WriteJobFile(path, JobFromList(photos_, catalogue_, LogoNamesShown()));
}

// The job is first built into a separate PhotoList. A failed read, or a job whose photos are all
// absent, therefore leaves photos_ untouched; the current list is cleared only after that.
TFrmOrnalume_Main::JobOpenResult TFrmOrnalume_Main::OpenJob(const std::string& path) {
  JobOpenResult result;
  const JobParse parsed = ReadJobFile(path);
  if (!parsed.job) {
    result.error = parsed.error;
    return result;
  }
  const WaitCursor wait;
  PhotoList fresh;
  const JobOpening opening = AddJobToList(*parsed.job, fresh, catalogue_, LogoNamesShown(), true);
  result.missingPhotos = opening.missingPhotos;
  result.problems = opening.problems;
  // A job none of whose photos is here would only empty the list.
  if (fresh.Empty() && !parsed.job->Photos.empty()) {
    result.error = QT_TRANSLATE_NOOP("EngineText", "任务中的照片都不存在, 文件列表没有改变");
    return result;
  }
  photos_.Clear();
  for (const PhotoRow& row : fresh.Rows()) {
    // Rows are added to photos_ anew rather than moved. The stored row is found again by the id
    // AddPhotoRow returned, and only Entry and FrameText are carried over from the freshly built
    // row.
    const PhotoRow& added = photos_.AddPhotoRow(row.FullPath());
    PhotoRow& target = photos_.Row(photos_.IndexOfId(added.Id));
    target.Entry = row.Entry;
    target.FrameText = row.FrameText;
  }
  RebuildListRows();
  list_->clearSelection();
  // Cleared before selecting, as elsewhere before SelectPhoto, so the selection does not lean on a
  // photo from the replaced list.
  photo_loaded_ = false;
  if (photos_.Empty()) {
    // An empty list, from a job with no photos, selects nothing.
    SelectPhoto(-1);
  } else {
    SelectRow(0);
  }
  return result;
}

void TFrmOrnalume_Main::Action_SaveJobClick() {
  // An empty list is refused before any file dialog opens.
  if (photos_.Empty()) {
    QMessageBox::information(this, tr("保存任务"), tr("文件列表是空的, 没有可保存的任务。"));
    return;
  }
  // The dialog starts in the folder stored as AddFilePath, or in the library folder when none is
  // stored.
  const QString folder = QString::fromStdString(settings_.ReadString("", "AddFilePath", library_folder_));
  QString path = QFileDialog::getSaveFileName(this, tr("保存任务"), folder, tr("任务文件 (*.ornalume)"));
  if (path.isEmpty()) {
    return;
  }
  // The extension is compared ignoring case, so "trip.ORNALUME" is kept as it is, while "trip"
  // gets kJobFileExtension appended.
  if (!path.endsWith(QString::fromUtf8(kJobFileExtension.data(), static_cast<int>(kJobFileExtension.size())),
                     Qt::CaseInsensitive)) {
    path += QString::fromUtf8(kJobFileExtension.data(), static_cast<int>(kJobFileExtension.size()));
  }
  if (const std::string error = SaveJob(path.toStdString()); !error.empty()) {
    QMessageBox::warning(this, tr("保存任务"), tr("任务没有保存:\n%1").arg(ShownText(error)));
  }
}

void TFrmOrnalume_Main::Action_OpenJobClick() {
  const QString folder = QString::fromStdString(settings_.ReadString("", "AddFilePath", library_folder_));
  const QString path =
      QFileDialog::getOpenFileName(this, tr("打开任务"), folder, tr("任务文件 (*.ornalume);;所有文件 (*)"));
  if (path.isEmpty()) {
    return;
  }
  // Opening replaces the list: choices made for its photos would be lost without a word.
  if (ListHoldsOwnChoices(photos_) &&
      QMessageBox::question(this, tr("打开任务"),
                            tr("打开任务将替换当前的文件列表, 列表中照片的设置将会丢失。是否继续?"),
                            QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes) {
    return;
  }
  // A result can carry an error and both lists at once; the message below gathers every part that
  // is present.
  const JobOpenResult result = OpenJob(path.toStdString());
  QString text;
  if (!result.error.empty()) {
    text = tr("任务没有打开:\n%1").arg(ShownText(result.error)) + QStringLiteral("\n\n");
  }
  if (!result.missingPhotos.empty()) {
    // Missing photos are paths, so they are shown untranslated.
    text += tr("以下照片不存在, 没有加入列表:") + JoinedLines(result.missingPhotos, false);
  }
  if (!result.problems.empty()) {
    // A blank line separates this part only when something comes before it. The engine's problem
    // texts are shown translated.
    text += (text.isEmpty() ? QString() : QStringLiteral("\n\n")) +
            tr("以下设置无法还原, 照片按缺省设置处理:") + JoinedLines(result.problems, true);
  }
  if (!text.isEmpty()) {
    QMessageBox::warning(this, tr("打开任务"), text);
  }
}

void TFrmOrnalume_Main::FillPresetChooser(const std::string& selected) {
  // Signals are blocked, so clearing and refilling apply no preset. Names come in the order
  // ListPresets gives under collation_.
  const QSignalBlocker block(preset_box_);
  preset_box_->clear();
  for (const std::string& name : ListPresets(library_folder_, collation_)) {
    preset_box_->addItem(QString::fromStdString(name));
  }
  // A name not in the list gives findText -1, which leaves no current item and shows the
  // placeholder.
  preset_box_->setCurrentIndex(preset_box_->findText(QString::fromStdString(selected), Qt::MatchExactly));
}

std::vector<std::string> TFrmOrnalume_Main::ApplyPresetNamed(const std::string& name) {
  const std::string path = PresetPath(library_folder_, name);
  // An empty path means the name cannot be used, and the name check's own message is returned.
  if (path.empty()) {
    return {PresetNameFault(name)};
  }
  const PresetParse parsed = ReadPresetFile(path);
  if (!parsed.preset) {
    return {parsed.error};
  }
  const WaitCursor wait;
  const std::vector<std::string> logoNames = LogoNamesShown();
  // The preset goes into the settings store first. The controls are then refilled from the store,
  // the pipeline gets the new look, and the current photo is shown again.
  std::vector<std::string> problems = ApplyPreset(*parsed.preset, settings_, logoNames);
  // The controls show the store again; their handlers would only write back what was just read.
  const bool ready = controls_ready_;
  controls_ready_ = false;
  FillLogoControls(logoNames);
  FillLookControls();
  FillTextControls();
  // The previous value is restored rather than true, so a call made while the controls are still
  // off keeps them off.
  controls_ready_ = ready;
  if (pipeline_) {
    pipeline_->SetLook(Look());
  }
  photo_loaded_ = false;
  // Clearing photo_loaded_ makes SelectPhoto load and render the current photo again under the new
  // look.
  SelectPhoto(SelectedRow());
  return problems;
}

std::string TFrmOrnalume_Main::SavePresetNamed(const std::string& name) {
  // The preset is captured from the settings store. The window's control handlers write to that
  // store, so it holds what the controls show.
  const std::string error = SavePreset(library_folder_, name, CapturePreset(settings_, LogoNamesShown()));
  if (error.empty()) {
    // On success the chooser is refilled with the new name selected.
    FillPresetChooser(name);
  }
  return error;
}

std::string TFrmOrnalume_Main::DeletePresetNamed(const std::string& name) {
  const std::string error = DeletePreset(library_folder_, name);
  // Refilled even when deletion fails, so the chooser again lists what ListPresets finds.
  FillPresetChooser();
  return error;
}

void TFrmOrnalume_Main::ComboBox_PresetChange() {
  const QString name = preset_box_->currentText();
  // An empty text means the placeholder is showing, with no preset chosen.
  if (name.isEmpty()) {
    return;
  }
  const std::vector<std::string> problems = ApplyPresetNamed(name.toStdString());
  if (!problems.empty()) {
    QMessageBox::warning(this, tr("预设"),
                         tr("预设\"%1\"未能完全采用:").arg(name) + JoinedLines(problems, true));
  }
}

void TFrmOrnalume_Main::Button_SavePresetClick() {
  QString name = preset_box_->currentText();
  // Asks again until the trimmed name passes PresetNameFault, or the user cancels. Each retry
  // offers the last name typed, and " a " is saved as "a".
  for (;;) {
    bool ok = false;
    name =
        QInputDialog::getText(this, tr("保存预设"), tr("预设名称:"), QLineEdit::Normal, name, &ok).trimmed();
    if (!ok) {
      return;
    }
    if (const std::string fault = PresetNameFault(name.toStdString()); !fault.empty()) {
      QMessageBox::warning(this, tr("保存预设"), ShownText(fault));
      continue;
    }
    break;
  }
  // Overwriting is detected against the names listed in the chooser.
  if (preset_box_->findText(name, Qt::MatchExactly) >= 0 &&
      QMessageBox::question(this, tr("保存预设"), tr("预设\"%1\"已经存在, 是否覆盖?").arg(name),
                            QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes) {
    return;
  }
  if (const std::string error = SavePresetNamed(name.toStdString()); !error.empty()) {
    QMessageBox::warning(this, tr("保存预设"), ShownText(error));
  }
}

void TFrmOrnalume_Main::Button_DeletePresetClick() {
  const QString name = preset_box_->currentText();
  if (name.isEmpty()) {
    QMessageBox::information(this, tr("删除预设"), tr("请先选择要删除的预设。"));
    return;
  }
  if (QMessageBox::question(this, tr("删除预设"), tr("是否删除预设\"%1\"?").arg(name),
                            QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes) {
    return;
  }
  if (const std::string error = DeletePresetNamed(name.toStdString()); !error.empty()) {
    QMessageBox::warning(this, tr("删除预设"), ShownText(error));
  }
}

}  // namespace ornalume
