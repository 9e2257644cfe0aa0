// SPDX-License-Identifier: MIT
#pragma once

#include <QTreeWidget>
#include <functional>

#include "library/frame_skin.h"

namespace ornalume {

// The frame tree. A right click opens the menu without moving the selection, and favourite
// frames are drawn bold blue (white while selected).
class FrameTreeWidget : public QTreeWidget {
  Q_OBJECT
 public:
  using FavouriteTest = std::function<bool(FrameRef)>;
  explicit FrameTreeWidget(QWidget* parent = nullptr);
  void SetFavouriteTest(FavouriteTest test) { is_favourite_ = std::move(test); }
  // Whether the node is drawn as a favourite: a frame node (level 1 or more, data not 0) whose
  // catalogue entry is a favourite.
  bool DrawnAsFavourite(const QModelIndex& index) const;

  static FrameRef NodeRef(const QTreeWidgetItem* item);
  static int NodeLevel(const QTreeWidgetItem* item);

 signals:
  // A left click on the label of the node that was already the current one.
  void CurrentNodeClicked(QTreeWidgetItem* node);

 protected:
  void mousePressEvent(QMouseEvent* event) override;

 private:
  FavouriteTest is_favourite_;
};

}  // namespace ornalume
