// SPDX-License-Identifier: MIT
// Draws the program's icon for the hicolor theme: a gold-framed little landscape, tilted, on a
// rounded tile. Everything is drawn here, so the icon is ours.
//
// usage: make_icon OUTDIR   (writes OUTDIR/hicolor/<n>x<n>/apps/<id>.png for each theme size)
#include <QDir>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cstdio>

namespace {

constexpr const char* kIconName = "example.ornalume.VeltOrnalume";
constexpr int kSizes[] = {16, 22, 24, 32, 48, 64, 128, 256, 512};

// Drawn on a 256-unit square and scaled, so every size has the same shapes.
QImage DrawIcon(int size) {
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.scale(size / 256.0, size / 256.0);

  // The tile.
  QLinearGradient tile(0, 0, 0, 256);
  tile.setColorAt(0.0, QColor(40, 92, 140));
  tile.setColorAt(1.0, QColor(20, 48, 84));
  p.setPen(Qt::NoPen);
  p.setBrush(tile);
  p.drawRoundedRect(QRectF(8, 8, 240, 240), 44, 44);

  // The framed photo, a little turned, with a soft shadow under it.
  p.translate(128, 132);
  p.rotate(-8);
  p.setBrush(QColor(0, 0, 0, 70));
  p.drawRoundedRect(QRectF(-86, -70, 180, 156), 6, 6);
  QLinearGradient gold(-90, -80, 90, 80);
  gold.setColorAt(0.0, QColor(240, 200, 90));
  gold.setColorAt(0.5, QColor(190, 130, 40));
  gold.setColorAt(1.0, QColor(250, 215, 120));
  p.setBrush(gold);
  p.drawRoundedRect(QRectF(-92, -78, 184, 156), 6, 6);
  const QRectF photo(-74, -60, 148, 120);
  p.setBrush(QColor(250, 244, 228));
  p.drawRect(photo.adjusted(-6, -6, 6, 6));

  p.save();
  p.setClipRect(photo);
  QLinearGradient sky(0, photo.top(), 0, photo.bottom());
  sky.setColorAt(0.0, QColor(0, 120, 200));
  sky.setColorAt(0.7, QColor(160, 215, 240));
  sky.setColorAt(1.0, QColor(250, 220, 170));
  p.fillRect(photo, sky);
  QRadialGradient sun(QPointF(38, -26), 22);
  sun.setColorAt(0.0, QColor(255, 250, 210));
  sun.setColorAt(0.7, QColor(255, 200, 80));
  sun.setColorAt(1.0, QColor(255, 160, 60, 0));
  p.setBrush(sun);
  p.drawEllipse(QPointF(38, -26), 22, 22);
  QPainterPath far;
  far.moveTo(photo.left(), 30);
  far.cubicTo(-40, -30, -10, -20, 10, 10);
  far.cubicTo(30, -12, 55, -6, photo.right(), 20);
  far.lineTo(photo.right(), photo.bottom());
  far.lineTo(photo.left(), photo.bottom());
  p.setBrush(QColor(70, 130, 90));
  p.drawPath(far);
  QPainterPath near;
  near.moveTo(photo.left(), 52);
  near.cubicTo(-30, 18, 20, 34, photo.right(), 36);
  near.lineTo(photo.right(), photo.bottom());
  near.lineTo(photo.left(), photo.bottom());
  p.setBrush(QColor(36, 96, 58));
  p.drawPath(near);
  p.restore();
  p.end();
  return image;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_icon OUTDIR\n");
    return 2;
  }
  const QDir out(QString::fromLocal8Bit(argv[1]));
  for (const int size : kSizes) {
    const QString folder = QStringLiteral("hicolor/%1x%1/apps").arg(size);
    const QString file = out.filePath(folder + QStringLiteral("/%1.png").arg(QLatin1String(kIconName)));
    if (!out.mkpath(folder) || !DrawIcon(size).save(file, "PNG")) {
      std::fprintf(stderr, "make_icon: cannot write %s\n", qPrintable(file));
      return 1;
    }
  }
  return 0;
}
