// SPDX-License-Identifier: MIT
// Camera orientation, logo size and the true preview: three settings of the whole window that
// reach the preview here and the batch run through the settings store.
#include <QCheckBox>
#include <QComboBox>

#include "app/photo_look_settings.h"
#include "export/export_options.h"
#include "export/run_setup.h"
#include "ui/main_window.h"
#include "ui/preview_view.h"
#include "ui/wait_cursor.h"

namespace ornalume {

void TFrmOrnalume_Main::FillLookControls() {
  const PhotoLook look = ReadPhotoLook(settings_);
  auto_orient_->setChecked(look.AutoOrient);
  int index = logo_scale_->findData(look.LogoScale);
  if (index < 0) {
    // A share the list does not offer (written by hand or by a script) is shown as it is, in order.
    index = 1;
    while (index < logo_scale_->count() && logo_scale_->itemData(index).toInt() < look.LogoScale) {
      ++index;
    }
    logo_scale_->insertItem(index, QStringLiteral("%1 %").arg(look.LogoScale), look.LogoScale);
  }
  logo_scale_->setCurrentIndex(index);
  true_preview_->setChecked(ReadTruePreview(settings_));
}

PhotoLook TFrmOrnalume_Main::Look() const {
  PhotoLook look;
  look.AutoOrient = auto_orient_->isChecked();
  look.LogoScale = logo_scale_->currentData().toInt();
  look.Text = TextMarkShown();
  look.Fields = field_overrides_;
  return look;
}

void TFrmOrnalume_Main::CheckBox_AutoOrientClick() {
  if (!controls_ready_) {
    return;
  }
  settings_.WriteBool("", "AutoOrient", auto_orient_->isChecked());
  if (pipeline_) {
    pipeline_->SetLook(Look());
  }
  ReloadPhotoThumbnails();
  if (SelectedRow() < 0 || !photo_loaded_) {
    return;
  }
  const WaitCursor wait;
  photo_loaded_ = false;  // the same file is read again and turned the other way
  LoadPreviewPhoto(rotate_index_->currentIndex());
  if (photo_loaded_) {
    RenderWithCurrentControls();
    FitPreviewZoom();
  } else {
    // The load compared against the state forced above, so it did not switch the controls off.
    SetPhotoControlsEnabled(false);
  }
}

void TFrmOrnalume_Main::ComboBox_LogoScaleChange() {
  if (!controls_ready_) {
    return;
  }
  settings_.WriteInteger("", "LogoScale", Look().LogoScale);
  if (pipeline_) {
    pipeline_->SetLook(Look());
  }
  if (SelectedRow() < 0 || !photo_loaded_) {
    return;
  }
  const WaitCursor wait;
  RenderWithCurrentControls();
  FitPreviewZoom();
}

void TFrmOrnalume_Main::CheckBox_TruePreviewClick() {
  if (!controls_ready_) {
    return;
  }
  settings_.WriteBool("", "TruePreview", true_preview_->isChecked());
  if (SelectedRow() < 0 || !photo_loaded_) {
    DropTruePreview();
    return;
  }
  // The quick picture again; with the box checked the exact one follows.
  RenderWithCurrentControls();
  FitPreviewZoom();
}

void TFrmOrnalume_Main::DropTruePreview() {
  ++true_preview_generation_;
  if (pipeline_) {
    pipeline_->CancelTruePreview();
  }
}

void TFrmOrnalume_Main::RequestTruePreview(FrameRef frame, int32_t logoIndex, int32_t logoPos, bool onPhoto) {
  DropTruePreview();
  if (true_preview_zoom_) {
    // The quick picture just shown has the reduced photo's size: it needs its own zoom again.
    true_preview_zoom_ = false;
    FitPreviewZoom();
  }
  const int row = SelectedRow();
  // Frame -1 leaves the frame to a random draw at run time: there is no single output to show.
  if (!pipeline_ || !true_preview_->isChecked() || !photo_loaded_ || row < 0 || frame == kFrameUnassigned) {
    return;
  }
  PreviewPipeline::TruePreviewAsk ask;
  ask.generation = true_preview_generation_;
  ask.path = photos_.Row(row).FullPath();
  ask.entry = {true, rotate_index_->currentIndex(), frame, {logoIndex, logoPos, onPhoto}};
  try {
    ask.settings = ReadRunSettings(settings_, default_logo_name_->count());
  } catch (const SettingsTypeError&) {
    // A damaged export setting is reported when the options dialog opens; the quick picture stays.
    return;
  }
  ask.viewWidth = preview_->width();
  ask.viewHeight = preview_->height();
  pipeline_->RequestTruePreview(std::move(ask));
}

void TFrmOrnalume_Main::PreviewResized() {
  if (!pipeline_ || !photo_loaded_ || !true_preview_->isChecked()) {
    FitPreviewZoom();
    return;
  }
  // A true preview fitted to the old size gives way to the quick picture, and one for the new
  // size is asked for.
  if (true_preview_zoom_) {
    preview_->SetPicture(pipeline_->Canvas());
    true_preview_zoom_ = false;
  }
  FitPreviewZoom();
  RequestTruePreview(current_frame_ref_, current_logo_name_->currentIndex(),
                     current_logo_pos_->currentIndex(), current_logo_in_pic_->isChecked());
}

void TFrmOrnalume_Main::ShowTruePreview(const TruePreviewResult& result) {
  // Dropped when the user has moved on (another photo, frame, logo or rotation; a blanked or
  // hidden preview), or when nothing could be composed: the quick picture then stays.
  if (result.generation != true_preview_generation_ || !photo_loaded_ || !true_preview_->isChecked() ||
      result.outputWidth == 0) {
    return;
  }
  preview_->SetPicture(result.picture);
  preview_->SetZoom(100.0);
  true_preview_zoom_ = true;
}

}  // namespace ornalume
