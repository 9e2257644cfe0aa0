// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <functional>

namespace ornalume {

class SingleInstanceGuard;

// "Application "<title>" is already running."
QString AlreadyRunningText(const QString& title);

// The start-up's single-instance step. The first copy keeps the guard and gets activate called
// whenever a later copy starts; a later copy shows the warning (caption: the title), asks the
// first copy to come to the front and gets false.
bool CheckSingleInstance(SingleInstanceGuard& guard, const QString& title, std::function<void()> activate,
                         const std::function<void(const QString& caption, const QString& text)>& warn);

}  // namespace ornalume
