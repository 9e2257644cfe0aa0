// SPDX-License-Identifier: MIT
// Widget tests of the export windows: one QApplication, offscreen, and a private settings home.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>

#include "ui/ui_style.h"

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
  QTemporaryDir configHome;
  qputenv("XDG_CONFIG_HOME", configHome.path().toLocal8Bit());
  QApplication app(argc, argv);
  ornalume::ApplyApplicationLook(app);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
