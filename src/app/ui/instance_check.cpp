// SPDX-License-Identifier: MIT
#include "app/ui/instance_check.h"

#include "platform/single_instance.h"

namespace ornalume {

QString AlreadyRunningText(const QString& title) {
  return QStringLiteral("Application \"%1\" is already running.").arg(title);
}

// activate is handed to the guard's Acquire whether or not it succeeds. On failure, the warning
// shows first, then the first copy is asked to come forward, then false is returned.
bool CheckSingleInstance(SingleInstanceGuard& guard, const QString& title, std::function<void()> activate,
                         const std::function<void(const QString& caption, const QString& text)>& warn) {
  if (guard.Acquire(std::move(activate))) {
    return true;
  }
  warn(title, AlreadyRunningText(title));
  guard.ActivateFirst();
  return false;
}

}  // namespace ornalume
