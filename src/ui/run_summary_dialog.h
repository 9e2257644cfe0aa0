// SPDX-License-Identifier: MIT
#pragma once

#include <QDialog>
#include <functional>

#include "export/run_report.h"

class QLabel;
class QPushButton;
class QTreeWidget;

namespace ornalume {

// Opens a folder in the desktop's file manager. Tests put a recorder in its place.
using OpenFolderFn = std::function<void(const QString& folder)>;
void OpenFolderOnDesktop(const QString& folder);

// The summary after a run, titled "提 示": the message, the counts, the failed rows with their
// reasons (shown only when some failed), and a button that opens the output folder.
class RunSummaryDialog : public QDialog {
  Q_OBJECT
 public:
  RunSummaryDialog(const RunReport& report, OpenFolderFn openFolder, QWidget* parent = nullptr);

  QString Message() const;
  QString Counts() const;
  QTreeWidget* Details() const { return details_; }
  QPushButton* OpenFolderButton() const { return open_folder_; }

 private:
  QLabel* message_ = nullptr;
  QLabel* counts_ = nullptr;
  QTreeWidget* details_ = nullptr;
  QPushButton* open_folder_ = nullptr;
};

}  // namespace ornalume
