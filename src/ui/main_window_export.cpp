// SPDX-License-Identifier: MIT
// The window's side of the export: the random assignment, the start button's hand-over to the
// run, and what the run reads from and does to the window.
#include <QCheckBox>
#include <QComboBox>
#include <random>

#include "export/random_assignment.h"
#include "ui/engine_texts.h"
#include "ui/main_window.h"
#include "ui/photo_list_widget.h"
#include "ui/preview_view.h"
#include "ui/wait_cursor.h"

namespace ornalume {

void TFrmOrnalume_Main::SetStartOperateHandler(std::function<void()> handler) {
  start_operate_handler_ = std::move(handler);
}

void TFrmOrnalume_Main::Button_StartOperateClick() {
  if (start_operate_handler_) {
    start_operate_handler_();
  }
}

LogoChoice TFrmOrnalume_Main::DefaultLogo() const {
  return {default_logo_name_->currentIndex(), default_logo_pos_->currentIndex(),
          default_logo_in_pic_->isChecked()};
}

void TFrmOrnalume_Main::SetPreviewShown(bool shown) {
  // The hidden preview keeps its room, so the buttons below it stay where they are.
  QSizePolicy policy = preview_->sizePolicy();
  policy.setRetainSizeWhenHidden(true);
  preview_->setSizePolicy(policy);
  preview_->setVisible(shown);
  if (!shown) {
    DropTruePreview();  // the run needs the processor more than a hidden preview does
  }
}

void TFrmOrnalume_Main::ShowListRows() {
  const int selected = SelectedRow();
  const std::vector<int> rows = SelectedRows();
  RebuildListRows();
  // Rebuilding drops the items; the selection comes back without running the selection handler.
  const QSignalBlocker block(list_->selectionModel());
  SelectRow(selected);
  for (int row : rows) {
    if (QTreeWidgetItem* item = list_->topLevelItem(row)) {
      item->setSelected(true);
    }
  }
}

void TFrmOrnalume_Main::ShowListRow(int row) {
  QTreeWidgetItem* item = list_->topLevelItem(row);
  if (item == nullptr || row >= photos_.Count()) {
    return;
  }
  const PhotoRow& r = photos_.Row(row);
  item->setText(2, ShownFrameText(r.FrameText));
  // A note beside the result: the photo was saved, but not quite as asked (without its camera
  // data, or over the size limit).
  item->setText(3, ShownResultColumn(r));
  item->setToolTip(3, ShownNote(r.Note));
}

void TFrmOrnalume_Main::SetPreviewResampleFilter(ResizeFilter filter) {
  if (pipeline_) {
    pipeline_->SetResampleFilter(filter);
  }
}

void TFrmOrnalume_Main::Button_RandomClick() {
  if (catalogue_.Empty()) {
    return;
  }
  {
    const WaitCursor wait;
    AssignRandomFrames(photos_, catalogue_, DefaultLogo(),
                       [this](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); });
    ShowListRows();
  }
  photo_loaded_ = false;
  SelectPhoto(SelectedRow());
}

}  // namespace ornalume
