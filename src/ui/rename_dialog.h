// SPDX-License-Identifier: MIT
#pragma once

#include <QDialog>

#include "app/recent_list.h"

class QComboBox;
class QPushButton;

namespace ornalume {

class TZTRegistryControl;

// Asks for a frame's new display name; the drop-down offers the last ten names entered.
class TFrmOrnalume_Rename : public QDialog {
  Q_OBJECT
 public:
  static constexpr int kRecentCount = 10;

  TFrmOrnalume_Rename(TZTRegistryControl& store, QWidget* parent = nullptr);

  QComboBox* NewName() const { return new_name_; }
  QPushButton* OkButton() const { return button_ok_; }
  QPushButton* CancelButton() const { return button_cancel_; }
  // The confirmed name: trimmed and never empty once the dialog closed with OK.
  QString Name() const;

  void Button_OKClick();

 private:
  void ShowRecent();

  TZTRegistryControl& store_;
  RecentListModel recent_;
  QComboBox* new_name_ = nullptr;
  QPushButton* button_ok_ = nullptr;
  QPushButton* button_cancel_ = nullptr;
};

}  // namespace ornalume
