// SPDX-License-Identifier: MIT
#pragma once

#include <QDialog>
#include <string>

#include "export/output_naming.h"

class QLabel;
class QPushButton;

namespace ornalume {

// The overwrite question of a run: "是", "否", "全否", "全是"; closing it counts as "否".
class ConfimOverwriteDlg : public QDialog {
  Q_OBJECT
 public:
  explicit ConfimOverwriteDlg(QWidget* parent = nullptr);

  // Asks about one output name (without folder) and waits for the answer; "是" is the default.
  OverwriteAnswer Ask(const std::string& outputName);
  // Asks about an output name that is one of the listed photos: the message says so and "否" is
  // the default, so that Enter never replaces an original.
  OverwriteAnswer AskOriginal(const std::string& outputName);
  QString MessageText() const;

 private:
  void Answer(OverwriteAnswer answer);
  OverwriteAnswer AskWith(const QString& message, const char* defaultButton);

  QLabel* message_ = nullptr;
  OverwriteAnswer answer_ = OverwriteAnswer::No;
};

}  // namespace ornalume
