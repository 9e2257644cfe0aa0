// SPDX-License-Identifier: MIT
#include "ui/about_box.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "ui/about_picture.h"

namespace ornalume {
namespace {

TEST(AboutBox, LayoutTextsAndButtons) {
  TFrmAbout about;
  EXPECT_EQ(about.size(), QSize(420, 266));
  EXPECT_TRUE(about.windowFlags() & Qt::FramelessWindowHint);
  EXPECT_EQ(about.OkButton()->text(), "确　定");
  EXPECT_EQ(about.UrlButton()->text(), "访问主页");
  // Centred in the right part: (width - 2 x button - 10) div 2, the second 10 to the right.
  const int rightWidth = about.RightPart()->width();
  // Both buttons are taken to share this width; for example, with a right part 230 wide and
  // buttons 75 wide, OK sits at (230 - 150 - 10) / 2 = 35 and the home page button at 35 + 75 + 10
  // = 120.
  const int w = about.OkButton()->width();
  EXPECT_EQ(about.OkButton()->x(), (rightWidth - 2 * w - 10) / 2);
  EXPECT_EQ(about.UrlButton()->x(), about.OkButton()->x() + w + 10);
  EXPECT_EQ(about.findChild<QLabel*>("Label_Product")->text(), "Velt Ornalume");
  EXPECT_TRUE(about.findChild<QLabel*>("Label_Product")->font().bold());
  EXPECT_EQ(about.findChild<QLabel*>("Label_Version")->text(), "ver 1.1");
  EXPECT_EQ(about.findChild<QLabel*>("Label_Tips")->text(), "");
  const QLabel* picture = about.findChild<QLabel*>("Image_About");
  EXPECT_EQ(picture->pixmap().size(), QSize(180, 240));
  // The picture's centre is at 4 + 95 = 99, so it is centred in a strip 190 wide that starts at x
  // = 4.
  EXPECT_EQ(picture->x() + picture->width() / 2, 4 + 190 / 2);
}

TEST(AboutBox, NamesTheLibraryFolder) {
  TFrmAbout about;
  QLabel* label = about.findChild<QLabel*>("Label_Library");
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->text(), "");
  // The path is long enough that it cannot fit the label, which forces the shortening checked
  // below.
  const QString folder = QStringLiteral("/home/someone/.local/share/VeltOrnalume/with/a/long/way/down/");
  about.ShowLibraryFolder(folder);
  EXPECT_EQ(about.LibraryFolder(), folder);
  EXPECT_EQ(label->toolTip(), folder);
  EXPECT_TRUE(label->text().startsWith(QStringLiteral("边框库：\n")));
  // Too long for the box: the middle gives way, both ends stay readable.
  const QString shown = label->text().section(QLatin1Char('\n'), 1);
  // After elision, the second line must fit within the label's own width.
  EXPECT_LE(label->fontMetrics().horizontalAdvance(shown), label->width());
  EXPECT_TRUE(shown.startsWith(QStringLiteral("/home")));
  EXPECT_TRUE(shown.endsWith(QStringLiteral("down/")));
}

TEST(AboutBox, OkClosesTheModalBox) {
  TFrmAbout about;
  // The zero-delay timer queues the click until exec() has started its modal loop; clicking before
  // exec() would leave the loop waiting, and Accepted shows OK ends the dialog.
  QTimer::singleShot(0, &about, [&about] { about.OkButton()->click(); });
  EXPECT_EQ(about.exec(), QDialog::Accepted);
}

TEST(AboutBox, SplashHidesTheButtons) {
  TFrmAbout splash;
  splash.ShowAsSplash();
  EXPECT_TRUE(splash.isVisible());
  EXPECT_FALSE(splash.OkButton()->isVisible());
  EXPECT_FALSE(splash.UrlButton()->isVisible());
  splash.close();
}

TEST(AboutBox, LinkTurnsVisitedAndIsDisabledWhenOpeningFails) {
  TFrmAbout about;
  QUrl opened;
  // Replacing the opener keeps a browser from starting; it records the address and reports
  // success, so the link turns visited.
  about.Link()->SetUrlOpener([&opened](const QUrl& url) {
    opened = url;
    return true;
  });
  about.UrlButton()->click();
  EXPECT_EQ(opened, QUrl(QString::fromLatin1(kHomePageAddress)));
  EXPECT_TRUE(about.Link()->Visited());
  EXPECT_EQ(about.Link()->palette().color(QPalette::WindowText), QColor(128, 0, 128));
  EXPECT_TRUE(about.Link()->isEnabled());
  // An opener that reports failure makes Follow disable the link.
  about.Link()->SetUrlOpener([](const QUrl&) { return false; });
  about.Link()->Follow();
  EXPECT_FALSE(about.Link()->isEnabled());
  // Every pixel of the disabled link is checked, so no trace of the visited purple may remain once
  // it is disabled.
  const QImage drawn = about.Link()->grab().toImage();
  for (int y = 0; y < drawn.height(); ++y) {
    for (int x = 0; x < drawn.width(); ++x) {
      ASSERT_NE(QColor(drawn.pixel(x, y)), QColor(128, 0, 128)) << "a disabled link is not drawn visited";
    }
  }
}

TEST(AboutPicture, IsDrawnNotBlank) {
  const QImage picture = DrawAboutPicture();
  EXPECT_EQ(picture.size(), QSize(180, 240));
  // The centre pixel must differ from the border corner at (2, 2).
  EXPECT_NE(picture.pixelColor(90, 60), picture.pixelColor(2, 2));  // photo inside the frame
}

}  // namespace
}  // namespace ornalume
