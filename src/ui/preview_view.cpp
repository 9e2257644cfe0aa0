// SPDX-License-Identifier: MIT
#include "ui/preview_view.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

namespace ornalume {

// The QImage built on external data does not copy it, so the copy must be taken while the raster
// is still alive. The stride is passed so that padded rows are read correctly.
QImage ToQImage(const RasterImage& picture) {
  // The raster's rows are blue-green-red bytes, which is exactly Format_BGR888; one copy detaches
  // the image from the raster's buffer.
  const QImage view(picture.Data(), picture.Width(), picture.Height(),
                    static_cast<qsizetype>(picture.Stride()), QImage::Format_BGR888);
  return view.copy();
}

PreviewView::PreviewView(QWidget* parent) : QWidget(parent) {
  setCursor(Qt::ArrowCursor);
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMinimumSize(40, 40);
}

void PreviewView::SetPicture(const RasterImage& picture) {
  picture_ = ToQImage(picture);
  // Clearing the cache makes paintEvent rescale. The pan is clamped because a smaller picture may
  // leave the old pan past its edge.
  scaled_ = QPixmap();
  ClampPan();
  update();
}

void PreviewView::Blank() {
  picture_ = QImage();
  scaled_ = QPixmap();
  // With no picture the pan has nothing to scroll, so it starts over at the corner.
  pan_ = QPoint();
  update();
}

void PreviewView::SetZoom(double percent) {
  // Zero or negative percents are ignored, and an unchanged zoom keeps the cached pixmap.
  if (percent <= 0.0 || percent == zoom_) {
    return;
  }
  zoom_ = percent;
  scaled_ = QPixmap();
  ClampPan();
  update();
}

void PreviewView::Redraw() {
  update();
}

QSize PreviewView::ScaledSize() const {
  if (picture_.isNull()) {
    return {};
  }
  // Sizes are rounded, with at least one pixel: 3000 px at 10% gives 300, and 5 px at 5% gives
  // 0.25, which rounds to 0 and becomes 1.
  const int w = std::max(1, static_cast<int>(std::lround(picture_.width() * zoom_ / 100.0)));
  const int h = std::max(1, static_cast<int>(std::lround(picture_.height() * zoom_ / 100.0)));
  return {w, h};
}

QRect PreviewView::PictureRect() const {
  const QSize s = ScaledSize();
  if (s.isEmpty()) {
    return {};
  }
  // Centred while it fits; otherwise it starts at the edge, moved by the pan.
  const int x = s.width() <= width() ? (width() - s.width()) / 2 : -pan_.x();
  const int y = s.height() <= height() ? (height() - s.height()) / 2 : -pan_.y();
  return {QPoint(x, y), s};
}

void PreviewView::ClampPan() {
  const QSize s = ScaledSize();
  // The pan may run from 0 to the overhang: 1000 px in a 400 px view allows 0..600. A picture that
  // fits always gets 0.
  pan_.setX(std::clamp(pan_.x(), 0, std::max(0, s.width() - width())));
  pan_.setY(std::clamp(pan_.y(), 0, std::max(0, s.height() - height())));
}

void PreviewView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), Qt::white);
  if (picture_.isNull()) {
    return;
  }
  const QRect target = PictureRect();
  // The scaled copy is made lazily at the first paint after a picture or zoom change. At exactly
  // 100% no scaling is done.
  if (scaled_.isNull()) {
    scaled_ = target.size() == picture_.size()
                  ? QPixmap::fromImage(picture_)
                  : QPixmap::fromImage(
                        picture_.scaled(target.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
  }
  painter.drawPixmap(target.topLeft(), scaled_);
}

void PreviewView::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    dragging_ = true;
    drag_from_ = event->position().toPoint();
  }
}

void PreviewView::mouseMoveEvent(QMouseEvent* event) {
  if (!dragging_) {
    return;
  }
  const QPoint now = event->position().toPoint();
  // Dragging right lowers the pan, so the picture follows the pointer.
  pan_ -= now - drag_from_;
  drag_from_ = now;
  ClampPan();
  update();
}

void PreviewView::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    dragging_ = false;
  }
}

void PreviewView::wheelEvent(QWheelEvent* event) {
  // The wheel neither zooms nor scrolls the preview.
  event->accept();
}

void PreviewView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // A larger view shrinks the allowed pan, so it is clamped before Resized is emitted.
  ClampPan();
  emit Resized();
}

}  // namespace ornalume
