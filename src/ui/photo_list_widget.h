// SPDX-License-Identifier: MIT
#pragma once

#include <QTreeWidget>
#include <functional>
#include <string>

namespace ornalume {

// The photo list in report style: four columns, grid lines, whole-row selection that stays
// visible without focus, and a hint that follows the mouse across the columns.
class PhotoListWidget : public QTreeWidget {
  Q_OBJECT
 public:
  // Gives the hint for a row and a pointer position within the list.
  using HintSource = std::function<std::string(int row, int x)>;

  explicit PhotoListWidget(QWidget* parent = nullptr);
  void SetHintSource(HintSource source) { hint_source_ = std::move(source); }

  int SelectedRow() const;
  int FirstVisibleRow() const;
  int VisibleRowCount() const;
  // What the hint reads for a pointer at pos (viewport coordinates); runs the hover rule.
  QString HintAt(QPoint pos) const;

 signals:
  // A click anywhere in the list, on a row or not, after the selection followed it.
  void ListClicked();

 protected:
  bool viewportEvent(QEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  HintSource hint_source_;
};

}  // namespace ornalume
