// SPDX-License-Identifier: MIT
#include "ui/about_picture.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

namespace ornalume {

QImage DrawAboutPicture() {
  // The format has no alpha, and the wood fill below covers every pixel before anything else is
  // drawn.
  QImage image(kAboutPictureWidth, kAboutPictureHeight, QImage::Format_RGB888);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);

  // Wooden frame: a dark outer band, a lighter bevel and a cream mount around the photo.
  QLinearGradient wood(0, 0, kAboutPictureWidth, kAboutPictureHeight);
  wood.setColorAt(0.0, QColor(122, 74, 38));
  wood.setColorAt(0.5, QColor(176, 118, 62));
  wood.setColorAt(1.0, QColor(98, 58, 30));
  p.fillRect(image.rect(), wood);
  p.fillRect(QRect(10, 10, 160, 220), QColor(236, 226, 200));
  p.setPen(QPen(QColor(80, 48, 24), 1));
  p.drawRect(QRect(10, 10, 159, 219));

  // The photo inside the mount: sky, sun, two hills and a lake.
  const QRect photo(22, 22, 136, 160);
  p.save();
  // The clip keeps the sun and the hills, whose paths reach photo.right() + 1 = 158 and
  // photo.bottom() + 1 = 182, inside the photo; restore later drops the clip, pen and brush before
  // the monogram.
  p.setClipRect(photo);
  QLinearGradient sky(0, photo.top(), 0, photo.bottom());
  sky.setColorAt(0.0, QColor(0, 120, 200));
  sky.setColorAt(0.6, QColor(150, 210, 235));
  sky.setColorAt(1.0, QColor(250, 220, 170));
  p.fillRect(photo, sky);
  QRadialGradient sun(QPointF(118, 62), 20);
  sun.setColorAt(0.0, QColor(255, 250, 210));
  sun.setColorAt(0.7, QColor(255, 200, 80));
  // The outer stop has zero alpha, so the sun's edge fades into the sky instead of ending in a
  // hard rim.
  sun.setColorAt(1.0, QColor(255, 160, 60, 0));
  p.setPen(Qt::NoPen);
  p.setBrush(sun);
  p.drawEllipse(QPointF(118, 62), 20, 20);
  QPainterPath far;
  far.moveTo(photo.left(), 140);
  far.cubicTo(50, 90, 80, 96, 100, 120);
  far.cubicTo(120, 100, 140, 104, photo.right() + 1, 130);
  far.lineTo(photo.right() + 1, photo.bottom() + 1);
  far.lineTo(photo.left(), photo.bottom() + 1);
  p.setBrush(QColor(70, 120, 90));
  p.drawPath(far);
  QPainterPath near;
  near.moveTo(photo.left(), 165);
  near.cubicTo(60, 130, 110, 150, photo.right() + 1, 150);
  near.lineTo(photo.right() + 1, photo.bottom() + 1);
  near.lineTo(photo.left(), photo.bottom() + 1);
  p.setBrush(QColor(40, 96, 60));
  p.drawPath(near);
  p.setBrush(QColor(120, 180, 220, 180));
  // The lake covers rows 170 to 181, the photo's last row, and its alpha of 180 lets the near hill
  // show through.
  p.drawRect(QRect(photo.left(), 170, photo.width(), 12));
  p.restore();

  // Monogram on the mount below the photo.
  QFont font(QStringLiteral("DejaVu Serif"));
  font.setPixelSize(30);
  font.setBold(true);
  p.setFont(font);
  p.setPen(QColor(120, 40, 40));
  // The text box runs from y 184 to 227, inside the mount, which ends at 229.
  p.drawText(QRect(10, 184, 160, 44), Qt::AlignCenter, QStringLiteral("VO"));
  // Painting is finished before the image is returned.
  p.end();
  return image;
}

}  // namespace ornalume
