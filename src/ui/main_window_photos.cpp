// SPDX-License-Identifier: MIT
// The photo list's handlers: adding, removing, compacting, clearing, selecting and stepping
// through photos, and the preview load that selection runs.
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>

#include "app/window_rules.h"
#include "compose/placement.h"
#include "platform/paths.h"
#include "ui/busy_button.h"
#include "ui/engine_texts.h"
#include "ui/frame_tree_widget.h"
#include "ui/main_window.h"
#include "ui/photo_list_widget.h"
#include "ui/photo_open_dialog.h"
#include "ui/preview_view.h"
#include "ui/wait_cursor.h"

namespace ornalume {

namespace {

QTreeWidgetItem* MakeRowItem(const PhotoRow& row) {
  auto* item = new QTreeWidgetItem({QString::fromStdString(row.Folder), QString::fromStdString(row.FileName),
                                    ShownFrameText(row.FrameText), ShownResultColumn(row)});
  item->setToolTip(3, ShownNote(row.Note));
  item->setTextAlignment(2, Qt::AlignCenter);
  item->setTextAlignment(3, Qt::AlignCenter);
  return item;
}

}  // namespace

int TFrmOrnalume_Main::SelectedRow() const {
  return list_->SelectedRow();
}

const PhotoRow& TFrmOrnalume_Main::AddPhotoRow(const std::string& path) {
  const PhotoRow& row = photos_.AddPhotoRow(path);
  list_->addTopLevelItem(MakeRowItem(row));
  return row;
}

void TFrmOrnalume_Main::RebuildListRows() {
  // The rows change as one batch: no selection events and no repaint until they are all back.
  const QSignalBlocker block(list_->selectionModel());
  list_->setUpdatesEnabled(false);
  list_->clear();
  QList<QTreeWidgetItem*> items;
  for (const PhotoRow& row : photos_.Rows()) {
    items << MakeRowItem(row);
  }
  list_->addTopLevelItems(items);
  list_->setUpdatesEnabled(true);
}

void TFrmOrnalume_Main::SelectRow(int row) {
  QTreeWidgetItem* item = row >= 0 ? list_->topLevelItem(row) : nullptr;
  if (item == nullptr) {
    list_->clearSelection();
    return;
  }
  list_->setCurrentItem(item);
  item->setSelected(true);
}

void TFrmOrnalume_Main::Button_AppendFileClick() {
  const std::string folder = settings_.ReadString("", "AddFilePath", library_folder_);
  const QStringList files = AskForPhotos(this, QString::fromStdString(folder));
  if (files.isEmpty()) {
    return;
  }
  AppendFiles(files);
}

void TFrmOrnalume_Main::AppendFiles(const QStringList& paths) {
  if (paths.isEmpty()) {
    return;
  }
  const std::string first = paths.first().toStdString();
  settings_.WriteString("", "AddFilePath",
                        NormalizeFolderPath(first.substr(0, first.find_last_of(kFolderSeparator) + 1)));
  AddHandedPhotos(paths);
}

void TFrmOrnalume_Main::AddHandedPhotos(const QStringList& paths) {
  const int before = SelectedRow();
  // A photo already in the list is not listed twice, whichever way it comes (the add dialog, a
  // drop, another start); the status bar says how many were left out.
  std::vector<std::string> given;
  for (const QString& path : paths) {
    given.push_back(path.toStdString());
  }
  int skipped = 0;
  const std::vector<std::string> fresh = PhotosNotListed(photos_, given, skipped);
  info_file_name_->setText(ShownText(SkippedPhotosText(skipped)));
  list_->setUpdatesEnabled(false);
  for (const std::string& path : fresh) {
    AddPhotoRow(path);
  }
  list_->setUpdatesEnabled(true);
  const int target = before < 0 && !photos_.Empty() ? 0 : before;
  if (target >= 0) {
    SelectRow(target);
  }
  // Selecting a row that stays selected runs nothing, yet the row count went up.
  info_file_index_->setText(QString::fromStdString(FileIndexText(SelectedRow(), photos_.Count())));
}

void TFrmOrnalume_Main::Button_RemoveFileClick() {
  const int row = SelectedRow();
  if (row < 0) {
    QMessageBox::warning(this, tr("错误"), tr("请先在文件列表区选定需要移除的文件!"));
    return;
  }
  const int next = photos_.Remove(row);
  {
    const QSignalBlocker block(list_->selectionModel());
    delete list_->takeTopLevelItem(row);
    list_->clearSelection();
  }
  if (next < 0) {
    SelectPhoto(-1);
  } else {
    SelectRow(next);
  }
}

void TFrmOrnalume_Main::Button_CompactFileListClick() {
  if (photos_.Empty()) {
    BlankPreview();
    return;
  }
  const int before = SelectedRow();
  const PhotoList::CompactResult result = photos_.Compact(
      before,
      [this](const std::string& a, const std::string& b) { return collation_.CompareIgnoreCase(a, b); });
  RebuildListRows();
  if (photos_.Empty() || before < 0 || result.select < 0) {
    SelectPhoto(-1);
    return;
  }
  // The rows were rebuilt quietly with nothing selected, so this selection runs SelectPhoto once,
  // also when the candidate is the row selected before.
  SelectRow(result.select);
}

void TFrmOrnalume_Main::Button_ClearFileListClick() {
  photos_.Clear();
  RebuildListRows();
  list_->clearSelection();
  ListView_FileListClick();
}

void TFrmOrnalume_Main::ListView_FileListClick() {
  if (SelectedRow() < 0) {
    SelectPhoto(-1);
  }
}

void TFrmOrnalume_Main::Button_NextPicClick() {
  const int count = photos_.Count();
  if (count < 2) {
    return;
  }
  const BusyButton busy(next_pic_);
  const int next = (SelectedRow() + 1) % count;
  const int first = list_->FirstVisibleRow();
  if (next < first || next >= first + list_->VisibleRowCount()) {
    list_->scrollToItem(list_->topLevelItem(next), QAbstractItemView::PositionAtTop);
    list_->repaint();
  }
  SelectRow(next);
}

std::string TFrmOrnalume_Main::RowHint(int row, int x) const {
  if (row < 0 || row >= photos_.Count()) {
    return {};
  }
  std::vector<int> widths;
  for (int c = 0; c < list_->columnCount(); ++c) {
    widths.push_back(list_->columnWidth(c));
  }
  return HoverHintText(photos_.Row(row), ColumnAtX(x, widths));
}

int TFrmOrnalume_Main::LoadPreviewPhoto(int32_t rotation) {
  const int row = SelectedRow();
  int code = kPreviewNoRow;
  if (row >= 0) {
    code = pipeline_ ? pipeline_->LoadPreviewPhoto(photos_.Row(row).FullPath(), rotation, photo_loaded_)
                     : kPreviewUnknownFormat;
  }
  const bool loaded = code == kPreviewLoaded || code == kPreviewAlreadyLoaded;
  load_indicator_->setValue(0);
  info_file_index_->setText(QString::fromStdString(FileIndexText(row, photos_.Count())));
  if (loaded) {
    info_resolution_->setText(ShownText(pipeline_->ResolutionText()));
  } else if (row < 0) {
    info_resolution_->clear();
  } else {
    info_resolution_->setText(tr("载入文件失败"));
  }
  if (loaded != photo_loaded_) {
    photo_loaded_ = loaded;
    SetPhotoControlsEnabled(loaded);  // blanks the preview when the photo went
  }
  return code;
}

void TFrmOrnalume_Main::SelectPhoto(int row) {
  const WaitCursor wait;
  if (row < 0) {
    // The status panes are brought up to date even when no photo was loaded, so that an emptied
    // list never keeps showing the old row number.
    LoadPreviewPhoto(0);
    return;
  }
  PhotoEntry& e = photos_.Row(row).Entry;
  bool forcedReload = false;
  if (e.HasSettings) {
    if (rotate_index_->currentIndex() != e.RotateIndex) {
      photo_loaded_ = false;  // decode again with the photo's own rotation
      forcedReload = true;
      rotate_index_->setCurrentIndex(e.RotateIndex);
    }
  } else {
    rotate_index_->setCurrentIndex(0);
  }
  const int code = LoadPreviewPhoto(rotate_index_->currentIndex());
  if (forcedReload && !photo_loaded_) {
    // The load compared against the state forced above, so it did not switch the controls off.
    SetPhotoControlsEnabled(false);
  }
  if (code == kPreviewAlreadyLoaded || !photo_loaded_) {
    return;
  }
  controls_ready_ = false;
  if (e.HasSettings) {
    current_frame_ref_ = e.Frame;
  } else {
    e.RotateIndex = 0;
    e.Frame = current_frame_ref_;
    e.Logo.LogoIndex = default_logo_name_->currentIndex();
    e.Logo.LogoPos = default_logo_pos_->currentIndex();
    e.Logo.LogoInPic = default_logo_in_pic_->isChecked();
    e.HasSettings = true;
  }
  if (current_logo_name_->currentIndex() != e.Logo.LogoIndex) {
    current_logo_name_->setCurrentIndex(e.Logo.LogoIndex);
  }
  if (current_logo_pos_->currentIndex() != e.Logo.LogoPos) {
    current_logo_pos_->setCurrentIndex(e.Logo.LogoPos);
  }
  current_logo_in_pic_->setChecked(e.Logo.LogoInPic);
  controls_ready_ = true;
  RenderWithCurrentControls();
  FitPreviewZoom();
  ShowFrameName();
}

void TFrmOrnalume_Main::RenderPreview(FrameRef frame, int32_t logoIndex, int32_t logoPos, bool onPhoto) {
  // Without a loaded photo the engine still holds the work image of an earlier one; the preview
  // stays blank rather than show that photo under the selected row.
  if (!pipeline_ || !photo_loaded_) {
    return;
  }
  pipeline_->RenderPhoto(frame, logoIndex, logoPos, onPhoto);
  preview_->SetPicture(pipeline_->Canvas());
  RequestTruePreview(frame, logoIndex, logoPos, onPhoto);
}

ShownPhotoSettings TFrmOrnalume_Main::ShownSettings() const {
  return {current_frame_ref_, rotate_index_->currentIndex(), current_logo_name_->currentIndex(),
          current_logo_pos_->currentIndex(), current_logo_in_pic_->isChecked()};
}

void TFrmOrnalume_Main::RenderWithCurrentControls() {
  RenderPreview(current_frame_ref_, current_logo_name_->currentIndex(), current_logo_pos_->currentIndex(),
                current_logo_in_pic_->isChecked());
}

void TFrmOrnalume_Main::FitPreviewZoom() {
  if (!photo_loaded_ || !pipeline_) {
    return;
  }
  const RasterImage& canvas = pipeline_->Canvas();
  const double zoom =
      ornalume::FitPreviewZoom(canvas.Width(), canvas.Height(), preview_->width(), preview_->height());
  if (zoom != preview_->Zoom()) {
    preview_->SetZoom(zoom);
  } else {
    preview_->Redraw();
  }
}

}  // namespace ornalume
