// SPDX-License-Identifier: MIT
#include "ui/choice_box.h"

namespace ornalume {

ChoiceBox::ChoiceBox(QWidget* parent) : QComboBox(parent) {
  setEditable(false);
  connect(this, &QComboBox::activated, this, [this](int index) {
    // An activation with nothing recorded comes from code, which means it as a change.
    const bool changed = shown_before_ == kNotRecorded || index != shown_before_;
    shown_before_ = kNotRecorded;
    if (changed) {
      emit Picked(index);
    }
  });
}

void ChoiceBox::showPopup() {
  shown_before_ = currentIndex();
  QComboBox::showPopup();
}

void ChoiceBox::keyPressEvent(QKeyEvent* event) {
  shown_before_ = currentIndex();
  QComboBox::keyPressEvent(event);
}

void ChoiceBox::wheelEvent(QWheelEvent* event) {
  shown_before_ = currentIndex();
  QComboBox::wheelEvent(event);
}

}  // namespace ornalume
