// SPDX-License-Identifier: MIT
#include "ui/hint_message.h"

#include <QCoreApplication>
#include <QMessageBox>

namespace ornalume {

// exec() blocks until OK is pressed; application modality blocks input to every window, not only
// to the parent.
void ShowHintMessage(QWidget* parent, const QString& text) {
  QMessageBox box(QMessageBox::Critical, QCoreApplication::translate("HintMessage", "提 示"), text,
                  QMessageBox::Ok, parent);
  box.setWindowModality(Qt::ApplicationModal);
  box.exec();
}

}  // namespace ornalume
