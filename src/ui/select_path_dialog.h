// SPDX-License-Identifier: MIT
#pragma once

#include <QDialog>
#include <string>

class QFileSystemModel;
class QLabel;
class QPushButton;
class QTreeView;

namespace ornalume {

// The folder picker: a tree of the file system's folders. It is made once and kept, so that it
// opens again on the folder chosen last.
class TFrmSelectPathForm : public QDialog {
  Q_OBJECT
 public:
  explicit TFrmSelectPathForm(QWidget* parent = nullptr);

  // Selects the folder when it exists; otherwise the tree keeps its selection.
  void SetInitialFolder(const std::string& path);
  // The selected folder ending in the separator; empty when nothing with a path is selected.
  std::string ChosenFolder() const;
  // The selected node's file-system path as the label shows it.
  QString SelectedPath() const;

  void Button_RefreshClick();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void DirTree_DirChange();
  void SelectPath(const QString& path);
  QFileSystemModel* MakeModel();
  void AttachModel(QFileSystemModel* model);

  QLabel* label_path_ = nullptr;
  QTreeView* tree_ = nullptr;
  QFileSystemModel* model_ = nullptr;
  QPushButton* button_ok_ = nullptr;
  QString scroll_to_;  // a folder to bring into view when its parent has been read
};

}  // namespace ornalume
