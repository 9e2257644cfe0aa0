// SPDX-License-Identifier: MIT
#pragma once

#include <QApplication>

namespace ornalume {

// The hourglass for the life of the object; the cursor shown before comes back afterwards.
class WaitCursor {
 public:
  WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~WaitCursor() { QApplication::restoreOverrideCursor(); }
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;
};

}  // namespace ornalume
