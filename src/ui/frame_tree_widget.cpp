// SPDX-License-Identifier: MIT
#include "ui/frame_tree_widget.h"

#include <QMouseEvent>
#include <QStyledItemDelegate>

#include "ui/ui_style.h"

namespace ornalume {

namespace {

// Asks the tree for each painted index whether it is a favourite; the tree is the parent, so the
// tree owns the delegate.
class FavouriteDelegate : public QStyledItemDelegate {
 public:
  explicit FavouriteDelegate(FrameTreeWidget* tree) : QStyledItemDelegate(tree), tree_(tree) {}

 protected:
  // Runs for every item as it is painted. Non-favourites are set back to normal weight explicitly,
  // and favourites take FavouriteFrameColour as their text colour.
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
    QStyledItemDelegate::initStyleOption(option, index);
    if (tree_->DrawnAsFavourite(index)) {
      option->font.setBold(true);
      option->palette.setColor(QPalette::Text, FavouriteFrameColour());
    } else {
      option->font.setBold(false);
    }
    // Selected nodes are written white, favourite or not.
    option->palette.setColor(QPalette::HighlightedText, Qt::white);
  }

 private:
  FrameTreeWidget* tree_;
};

}  // namespace

FrameTreeWidget::FrameTreeWidget(QWidget* parent) : QTreeWidget(parent) {
  setItemDelegate(new FavouriteDelegate(this));
  setHeaderHidden(true);
  setIndentation(19);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setSelectionMode(QAbstractItemView::SingleSelection);
  // With a custom policy the tree emits customContextMenuRequested instead of showing a menu
  // itself.
  setContextMenuPolicy(Qt::CustomContextMenu);
  QPalette p = palette();
  // The inactive highlight copies the active one, so the selection keeps its colour when the tree
  // loses focus.
  p.setColor(QPalette::Inactive, QPalette::Highlight, p.color(QPalette::Active, QPalette::Highlight));
  p.setColor(QPalette::Text, Qt::black);
  setPalette(p);
}

// The reference is the int stored under UserRole in column 0; a null item gives kFrameNone.
FrameRef FrameTreeWidget::NodeRef(const QTreeWidgetItem* item) {
  return item == nullptr ? kFrameNone : item->data(0, Qt::UserRole).toInt();
}

// Counts ancestors: a root is level 0, its child level 1 and a grandchild level 2; a null item
// gives 0.
int FrameTreeWidget::NodeLevel(const QTreeWidgetItem* item) {
  int level = 0;
  for (const QTreeWidgetItem* p = item == nullptr ? nullptr : item->parent(); p != nullptr; p = p->parent()) {
    ++level;
  }
  return level;
}

bool FrameTreeWidget::DrawnAsFavourite(const QModelIndex& index) const {
  const QTreeWidgetItem* item = itemFromIndex(index);
  // Roots and nodes holding kFrameNone are never favourites. When no test is set, the empty
  // std::function tests false and the node is drawn plainly.
  if (item == nullptr || NodeLevel(item) < 1 || NodeRef(item) == kFrameNone) {
    return false;
  }
  return is_favourite_ && is_favourite_(NodeRef(item));
}

void FrameTreeWidget::mousePressEvent(QMouseEvent* event) {
  // The menu acts on the selected node, so a right click must not select another one.
  if (event->button() == Qt::RightButton) {
    event->accept();
    return;
  }
  // The current item is captured before the base handler runs, because that handler may change it.
  QTreeWidgetItem* before = currentItem();
  const QPoint at = event->position().toPoint();
  QTreeWidgetItem* hit = itemAt(at);
  // The label only: a click on the branch mark opens or closes the root, it chooses nothing.
  const bool onLabel = hit != nullptr && visualItemRect(hit).contains(at);
  QTreeWidget::mousePressEvent(event);
  // The signal fires only for a left click on the label of the node that was already current and
  // stayed current, such as a second click on the selected frame.
  if (event->button() == Qt::LeftButton && onLabel && hit == before && currentItem() == before) {
    emit CurrentNodeClicked(hit);
  }
}

}  // namespace ornalume
