// SPDX-License-Identifier: MIT
#include "ui/instance_check.h"

#include <QWidget>

#include "platform/single_instance.h"
#include "ui/main_window.h"

namespace ornalume {

QString AlreadyRunningText(const QString& title) {
  return QStringLiteral("Application \"%1\" is already running.").arg(title);
}

bool CheckSingleInstance(SingleInstanceGuard& guard, const QString& title,
                         SingleInstanceGuard::KnockHandler onKnock, const std::function<QStringList()>& files,
                         const std::function<void(const QString& caption, const QString& text)>& warn) {
  // Only the first copy acquires the guard; it gets true and keeps running.
  if (guard.Acquire(std::move(onKnock))) {
    return true;
  }
  // files() runs only in a later copy, and a null function counts as no files. When the handover
  // succeeds, the later copy quits without a warning.
  if (const QStringList handed = files ? files() : QStringList();
      !handed.isEmpty() && guard.ActivateFirst(handed)) {
    return false;
  }
  // No files, or the handover failed: warn, then ask the first copy to come forward.
  warn(title, AlreadyRunningText(title));
  guard.ActivateFirst();
  return false;
}

void TakeKnock(QWidget* front, TFrmOrnalume_Main* receiver, const QStringList& files) {
  if (front != nullptr) {
    // A minimized window is restored first, because raising it alone would leave it minimized.
    if (front->isMinimized()) {
      front->showNormal();
    }
    front->raise();
    front->activateWindow();
  }
  // Files are passed on only when a receiver exists and the list is non-empty.
  if (receiver != nullptr && !files.isEmpty()) {
    receiver->AddHandedPhotos(files);
  }
}

}  // namespace ornalume
