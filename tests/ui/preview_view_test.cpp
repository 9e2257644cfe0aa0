// SPDX-License-Identifier: MIT
#include "ui/preview_view.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QWheelEvent>

namespace ornalume {
namespace {

// Builds a w by h raster in one colour (blue 10, green 20, red 30) with pixel (0,0) set apart, so
// tests can tell the corner from the rest and check the channel order.
RasterImage Picture(int w, int h) {
  RasterImage image;
  EXPECT_TRUE(image.Resize(w, h));
  image.FillAll(Bgr{10, 20, 30});
  image.SetPixel(0, 0, Bgr{1, 2, 3});
  return image;
}

TEST(PreviewView, ConvertsBlueGreenRedRows) {
  // An odd width makes the raster's rows padded, which the conversion must honour.
  const QImage image = ToQImage(Picture(3, 2));
  ASSERT_EQ(image.size(), QSize(3, 2));
  // Bgr{1,2,3} at the corner comes out as QColor(3,2,1): the channels are reversed on the way to
  // the QImage.
  EXPECT_EQ(image.pixelColor(0, 0), QColor(3, 2, 1));
  EXPECT_EQ(image.pixelColor(2, 1), QColor(30, 20, 10));
}

TEST(PreviewView, CentresAtZoomAndBlanksToWhite) {
  PreviewView view;
  view.resize(400, 300);
  view.SetPicture(Picture(200, 100));
  // At zoom 100 the 200x100 picture sits centred in the 400x300 view: left (400-200)/2 = 100, top
  // (300-100)/2 = 100.
  EXPECT_EQ(view.PictureRect(), QRect(100, 100, 200, 100));
  view.SetZoom(50.0);
  // At 50 % the picture is 100x50, so left (400-100)/2 = 150 and top (300-50)/2 = 125.
  EXPECT_EQ(view.PictureRect(), QRect(150, 125, 100, 50));
  const QImage shot = view.grab().toImage();
  EXPECT_EQ(shot.pixelColor(5, 5), QColor(Qt::white));
  EXPECT_EQ(shot.pixelColor(200, 150), QColor(30, 20, 10));
  view.Blank();
  EXPECT_TRUE(view.IsBlank());
  EXPECT_EQ(view.grab().toImage().pixelColor(200, 150), QColor(Qt::white));
  // Blanking drops the picture but keeps the zoom.
  EXPECT_EQ(view.Zoom(), 50.0);
}

TEST(PreviewView, DragPansALargePictureAndTheWheelDoesNothing) {
  PreviewView view;
  view.resize(200, 100);
  view.show();
  view.SetPicture(Picture(600, 300));
  EXPECT_EQ(view.PictureRect().topLeft(), QPoint(0, 0));
  QTest::mousePress(&view, Qt::LeftButton, Qt::NoModifier, QPoint(150, 80));
  QTest::mouseMove(&view, QPoint(100, 50));
  QTest::mouseRelease(&view, Qt::LeftButton, Qt::NoModifier, QPoint(100, 50));
  // The drag from (150,80) to (100,50) moves the picture by (-50,-30).
  EXPECT_EQ(view.PictureRect().topLeft(), QPoint(-50, -30));
  QTest::mousePress(&view, Qt::LeftButton, Qt::NoModifier, QPoint(100, 50));
  QTest::mouseMove(&view, QPoint(199, 99));  // cannot pan past the picture's edge
  QTest::mouseRelease(&view, Qt::LeftButton, Qt::NoModifier, QPoint(199, 99));
  // A drag of (+99,+49) would put the corner at (49,19); it stops at (0,0).
  EXPECT_EQ(view.PictureRect().topLeft(), QPoint(0, 0));

  // One upward Ctrl+wheel notch of 120; the checks below show that zoom, position and cursor all
  // stay as they were.
  QWheelEvent wheel(QPointF(50, 50), view.mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, 120),
                    Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(&view, &wheel);
  EXPECT_EQ(view.Zoom(), 100.0);
  EXPECT_EQ(view.PictureRect().topLeft(), QPoint(0, 0));
  EXPECT_EQ(view.cursor().shape(), Qt::ArrowCursor);
}

}  // namespace
}  // namespace ornalume
