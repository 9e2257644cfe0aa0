// SPDX-License-Identifier: MIT
#pragma once

#include <QTreeWidget>
#include <functional>
#include <string>
#include <vector>

namespace ornalume {

// The four text columns keep their places; the thumbnails are a fifth column, shown first.
inline constexpr int kThumbnailColumn = 4;

// The photo list in report style: four columns and the thumbnails, grid lines, whole-row
// selection of several rows (Shift and Ctrl) that stays visible without focus, and a hint that
// follows the mouse across the columns.
class PhotoListWidget : public QTreeWidget {
  Q_OBJECT
 public:
  // Gives the hint for a row and a pointer position within the list.
  using HintSource = std::function<std::string(int row, int x)>;

  explicit PhotoListWidget(QWidget* parent = nullptr);
  void SetHintSource(HintSource source) { hint_source_ = std::move(source); }

  // The row whose photo the window shows: the current row when it is selected, otherwise the
  // first selected row; -1 with none.
  int SelectedRow() const;
  // Every selected row, in list order.
  std::vector<int> SelectedRows() const;
  int FirstVisibleRow() const;
  int VisibleRowCount() const;
  // What the hint reads for a pointer at pos (viewport coordinates); runs the hover rule.
  QString HintAt(QPoint pos) const;

 signals:
  // A click anywhere in the list, on a row or not, after the selection followed it.
  void ListClicked();
  // The Delete key, for the selected rows.
  void DeleteRequested();

 protected:
  bool viewportEvent(QEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  HintSource hint_source_;
};

}  // namespace ornalume
