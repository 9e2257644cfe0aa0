// SPDX-License-Identifier: MIT
#include "ui/error_report.h"

#include "ui/main_window.h"

#include <QApplication>
#include <QMessageBox>
#include <exception>

namespace ornalume {

// Every exception the handler throws is caught here, so none reaches Qt's event loop. A
// std::exception shows its what() text read as UTF-8, and anything else shows a fixed text. Both
// cases return false only after the modal box has closed.
bool RunReportingErrors(QWidget* parent, const std::function<void()>& handler) {
  try {
    handler();
    return true;
  } catch (const std::exception& e) {
    QMessageBox::critical(parent, QString::fromUtf8(kApplicationTitle), QString::fromUtf8(e.what()));
  } catch (...) {
    QMessageBox::critical(parent, QString::fromUtf8(kApplicationTitle), QStringLiteral("Unknown error"));
  }
  return false;
}

}  // namespace ornalume
