// SPDX-License-Identifier: MIT
#pragma once

#include <QAbstractButton>
#include <QPointer>

namespace ornalume {

// Greys a button for the life of the object, while its own work runs. Qt hands the keyboard focus
// of a widget being disabled to the next one in the chain, where the next Space press would start
// that control's work instead; a button that had the focus gets it back afterwards.
class BusyButton {
 public:
  explicit BusyButton(QAbstractButton* button)
      : button_(button), had_focus_(button->window()->focusWidget() == button) {
    button->setEnabled(false);
    button->repaint();
  }
  ~BusyButton() {
    if (button_) {
      button_->setEnabled(true);
      if (had_focus_) {
        button_->setFocus(Qt::OtherFocusReason);
      }
    }
  }
  BusyButton(const BusyButton&) = delete;
  BusyButton& operator=(const BusyButton&) = delete;

 private:
  QPointer<QAbstractButton> button_;
  bool had_focus_;
};

}  // namespace ornalume
