// SPDX-License-Identifier: MIT
#pragma once

#include <QDialog>
#include <string>
#include <vector>

#include "export/export_options.h"
#include "export/output_cleanup.h"
#include "ui/hint_message.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QScrollBar;
class QSpinBox;

namespace ornalume {

class TFrmSelectPathForm;
class TZTRegistryControl;

// The export options dialog. The rules and the stored values belong to ExportOptionsForm; the
// dialog shows its state after every change and hands it each change the user makes.
class TFrmOrnalume_ProcOptions : public QDialog {
  Q_OBJECT
 public:
  // picker: the window's folder picker (may be null: then the folder button is hidden).
  // listedPhotos: the run's inputs, which the clean-up never deletes.
  TFrmOrnalume_ProcOptions(TZTRegistryControl& store, TFrmSelectPathForm* picker,
                           std::vector<std::string> listedPhotos, HintMessageFn message,
                           QWidget* parent = nullptr);

  const ExportOptionsForm::State& State() const { return form_.Get(); }
  ExportOptions Snapshot() const { return form_.Snapshot(); }

  void Button_OKClick();
  // Before the clean-up deletes anything: says which folder and how many files, "否" by default.
  bool ApproveCleanup(const std::string& folder);
  void Button_SelectPathClick();

 private:
  void BuildControls();
  void ConnectControls();
  void ShowState();
  template <typename Change>
  void Apply(Change change);

  ExportOptionsForm form_;
  TFrmSelectPathForm* picker_;
  std::vector<std::string> listed_photos_;
  HintMessageFn message_;
  CleanupPlan cleanup_plan_;

  QComboBox* ext_ = nullptr;
  QGroupBox* quality_group_ = nullptr;
  QLabel* quality_label_ = nullptr;
  QScrollBar* quality_ = nullptr;
  QWidget* quality_row_ = nullptr;
  QCheckBox* lossless_ = nullptr;
  QLabel* png_level_label_ = nullptr;
  QSpinBox* png_level_ = nullptr;
  QLabel* avif_speed_label_ = nullptr;
  QSpinBox* avif_speed_ = nullptr;
  QCheckBox* limit_size_ = nullptr;
  QSpinBox* max_size_ = nullptr;
  QLabel* max_size_unit_ = nullptr;
  QCheckBox* delete_all_ = nullptr;
  QCheckBox* move_to_recy_ = nullptr;
  QCheckBox* append_str_ = nullptr;
  QCheckBox* use_new_path_ = nullptr;
  QComboBox* path_ = nullptr;
  QPushButton* select_path_ = nullptr;
  QCheckBox* keep_size_ = nullptr;
  QCheckBox* resize_ = nullptr;
  QSpinBox* width_ = nullptr;
  QSpinBox* height_ = nullptr;
  QComboBox* aspect_ = nullptr;
  QComboBox* filter_ = nullptr;
  QCheckBox* only_zoom_out_ = nullptr;
  QCheckBox* keep_wide_gamut_ = nullptr;
  QComboBox* metadata_ = nullptr;
};

}  // namespace ornalume
