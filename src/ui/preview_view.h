// SPDX-License-Identifier: MIT
#pragma once

#include <QImage>
#include <QPixmap>
#include <QPoint>
#include <QWidget>

#include "compose/raster.h"

namespace ornalume {

// The composed picture, centred on white at a zoom in percent (100 = one picture pixel per
// screen pixel). A picture larger than the view pans by dragging; the wheel does nothing.
class PreviewView : public QWidget {
  Q_OBJECT
 public:
  explicit PreviewView(QWidget* parent = nullptr);

  // Shows a copy of the picture; the zoom is kept.
  void SetPicture(const RasterImage& picture);
  // Empties the view to plain white.
  void Blank();
  bool IsBlank() const { return picture_.isNull(); }
  const QImage& Picture() const { return picture_; }

  double Zoom() const { return zoom_; }
  void SetZoom(double percent);
  void Redraw();

  // Where the picture's top-left corner lands in the view and how large it is drawn.
  QRect PictureRect() const;

 signals:
  // The view changed size (a splitter drag, the window resized).
  void Resized();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  QSize ScaledSize() const;
  void ClampPan();

  QImage picture_;
  QPixmap scaled_;  // picture_ at zoom_, made once per picture and zoom
  double zoom_ = 100.0;
  QPoint pan_;  // how far the picture is scrolled, in screen pixels
  QPoint drag_from_;
  bool dragging_ = false;
};

// A 24-bit picture as a QImage sharing nothing with it.
QImage ToQImage(const RasterImage& picture);

}  // namespace ornalume
