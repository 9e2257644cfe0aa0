// SPDX-License-Identifier: MIT
#pragma once

#include <functional>

class QWidget;

namespace ornalume {

// Runs an event handler; an exception it lets out is shown in a message box with its text and
// the program goes on. Returns false when the handler failed.
bool RunReportingErrors(QWidget* parent, const std::function<void()>& handler);

}  // namespace ornalume
