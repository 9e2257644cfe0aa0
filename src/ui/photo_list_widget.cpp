// SPDX-License-Identifier: MIT
#include "ui/photo_list_widget.h"

#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QToolTip>
#include <algorithm>

namespace ornalume {

namespace {

// Draws each cell as usual, then its grid lines.
class GridDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  // The base class paints the cell first, so these lines lie on top of any selection fill. Only
  // the bottom and right edges are drawn; each neighbour supplies the other two, so no line is
  // doubled. save/restore keeps the grey pen out of later painting.
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QStyledItemDelegate::paint(painter, option, index);
    painter->save();
    painter->setPen(QColor(160, 160, 160));
    painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
    painter->drawLine(option.rect.topRight(), option.rect.bottomRight());
    painter->restore();
  }
};

}  // namespace

PhotoListWidget::PhotoListWidget(QWidget* parent) : QTreeWidget(parent) {
  // The delegate is parented to the list, so it is deleted with it.
  setItemDelegate(new GridDelegate(this));
  setRootIsDecorated(false);
  setItemsExpandable(false);
  // All rows share one height; VisibleRowCount relies on this by measuring only the first row.
  setUniformRowHeights(true);
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setAllColumnsShowFocus(true);
  // Tracking on both the widget and its viewport makes MouseMove arrive with no button held, which
  // viewportEvent uses to keep the hint current.
  setMouseTracking(true);
  viewport()->setMouseTracking(true);
  header()->setStretchLastSection(true);
  header()->setSectionsMovable(false);
  // Keep the selection as visible without focus as with it.
  QPalette p = palette();
  // Copying the active highlight colours into the inactive group keeps the selection looking the
  // same when the list loses focus.
  p.setColor(QPalette::Inactive, QPalette::Highlight, p.color(QPalette::Active, QPalette::Highlight));
  p.setColor(QPalette::Inactive, QPalette::HighlightedText,
             p.color(QPalette::Active, QPalette::HighlightedText));
  setPalette(p);
}

// The current row wins only while it is selected; otherwise the lowest selected row is used.
// Example: rows 2 and 5 are selected; with current row 5 this gives 5, with current row 7
// (unselected) it gives 2.
int PhotoListWidget::SelectedRow() const {
  const QModelIndex current = currentIndex();
  if (current.isValid() && selectionModel()->isRowSelected(current.row(), current.parent())) {
    return current.row();
  }
  const std::vector<int> rows = SelectedRows();
  return rows.empty() ? -1 : rows.front();
}

// selectedRows() reports rows in the order they were selected, not list order, hence the sort.
std::vector<int> PhotoListWidget::SelectedRows() const {
  std::vector<int> rows;
  for (const QModelIndex& index : selectionModel()->selectedRows()) {
    rows.push_back(index.row());
  }
  std::sort(rows.begin(), rows.end());
  return rows;
}

int PhotoListWidget::FirstVisibleRow() const {
  // The point (1, 1) finds the row at the top of the viewport, even if it is only partly scrolled
  // into view. With no row there, as in an empty list, this gives 0.
  const QModelIndex index = indexAt(QPoint(1, 1));
  return index.isValid() ? index.row() : 0;
}

int PhotoListWidget::VisibleRowCount() const {
  // Integer division counts only whole rows: a 230 px viewport with 22 px rows gives 10. An empty
  // list gives a height of 0, so the result is 0 and nothing is divided by zero.
  const int rowHeight = topLevelItemCount() > 0 ? visualItemRect(topLevelItem(0)).height() : 0;
  return rowHeight > 0 ? viewport()->height() / rowHeight : 0;
}

QString PhotoListWidget::HintAt(QPoint pos) const {
  const QModelIndex index = indexAt(pos);
  // Empty when the pointer is below the last row or no source is set; x goes to the source so the
  // text can differ by column.
  if (!index.isValid() || !hint_source_) {
    return {};
  }
  return QString::fromStdString(hint_source_(index.row(), pos.x()));
}

void PhotoListWidget::mouseReleaseEvent(QMouseEvent* event) {
  // The base class runs first, so the selection has already moved when ListClicked fires.
  QTreeWidget::mouseReleaseEvent(event);
  emit ListClicked();
}

void PhotoListWidget::keyPressEvent(QKeyEvent* event) {
  // Only a bare Delete is taken; Shift+Delete and the like reach the base class. accept() stops
  // the key going further.
  if (event->key() == Qt::Key_Delete && event->modifiers() == Qt::NoModifier) {
    event->accept();
    emit DeleteRequested();
    return;
  }
  QTreeWidget::keyPressEvent(event);
}

bool PhotoListWidget::viewportEvent(QEvent* event) {
  if (event->type() == QEvent::MouseMove) {
    // The viewport's own tooltip is kept in step with the pointer on every move.
    viewport()->setToolTip(HintAt(static_cast<QMouseEvent*>(event)->position().toPoint()));
  } else if (event->type() == QEvent::ToolTip) {
    // The tooltip event is answered here with the hint at that point, or by hiding the tooltip
    // when the hint is empty. Returning true stops the base class showing the viewport's stored
    // text instead.
    auto* help = static_cast<QHelpEvent*>(event);
    const QString hint = HintAt(help->pos());
    if (hint.isEmpty()) {
      QToolTip::hideText();
    } else {
      QToolTip::showText(help->globalPos(), hint, viewport());
    }
    return true;
  }
  return QTreeWidget::viewportEvent(event);
}

}  // namespace ornalume
