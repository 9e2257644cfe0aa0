// SPDX-License-Identifier: MIT
#pragma once

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>

namespace ornalume::testing {

// Acts on modal dialogs of kind T while the code under test waits in them: every time one is up
// and not yet handled, `act` gets it. Lives until destroyed; the test keeps it in scope.
template <typename T>
class ModalDriver {
 public:
  explicit ModalDriver(std::function<void(T*)> act) : act_(std::move(act)) {
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
      if (dialog != nullptr && dialog->isVisible() && !busy_) {
        busy_ = true;
        ++count_;
        act_(dialog);
        busy_ = false;
      }
    });
    timer_.start(5);
  }
  int Count() const { return count_; }

 private:
  std::function<void(T*)> act_;
  QTimer timer_;
  bool busy_ = false;
  int count_ = 0;
};

}  // namespace ornalume::testing
