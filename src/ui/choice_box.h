// SPDX-License-Identifier: MIT
#pragma once

#include <QComboBox>

namespace ornalume {

// A fixed drop-down list that tells a real choice from a re-pick. QComboBox::activated also
// fires when the user picks the item that is already shown; Picked fires only when the user's
// pick differs from what the box showed when the user began (opening the list, a key, the wheel).
class ChoiceBox : public QComboBox {
  Q_OBJECT
 public:
  explicit ChoiceBox(QWidget* parent = nullptr);

  void showPopup() override;

 signals:
  void Picked(int index);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

 private:
  static constexpr int kNotRecorded = -2;
  int shown_before_ = kNotRecorded;
};

}  // namespace ornalume
