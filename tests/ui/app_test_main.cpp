// SPDX-License-Identifier: MIT
// Widget tests need one QApplication for the whole program.
#include <gtest/gtest.h>

#include <QApplication>

#include "ui/ui_style.h"

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
  QApplication app(argc, argv);
  ornalume::ApplyApplicationLook(app);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
