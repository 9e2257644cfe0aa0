// SPDX-License-Identifier: MIT
#pragma once

#include <QColor>
#include <QFont>
#include <QString>

#include "ui/interface_language.h"

class QApplication;
class QGroupBox;
class QLabel;
class QPushButton;
class QWidget;

namespace ornalume {

// Fill of the photo list, the drop-downs and the status fields.
inline QColor InputFillColour() {
  return QColor(244, 168, 138);
}
// Fill of disabled edit-like controls.
inline QColor DisabledFillColour() {
  return QColor(201, 201, 201);
}
inline QColor FlatButtonColour() {
  return QColor(227, 222, 198);
}
inline QColor FlatButtonFocusColour() {
  return QColor(0, 174, 225);
}
inline QColor FlatButtonDownColour() {
  return QColor(146, 208, 216);
}
inline QColor GroupCaptionColour() {
  return QColor(63, 162, 175);
}
inline QColor FavouriteFrameColour() {
  return QColor(0, 0, 255);
}

// The CJK face that stands in for the Windows "宋体" and "MS Sans Serif".
QString CjkFontFamily();
QFont CjkFont(int pixelSize);

// Qt's own texts (message box buttons, the file dialog) in the language of the rest of the
// interface, from Qt's installed translations. False when they are not installed; those texts
// then stay as Qt writes them (English).
bool InstallQtTexts(QApplication& app, InterfaceLanguage language);

// Application-wide look: the style, the default font, the hint window and Qt's own texts in the
// interface's language.
void ApplyApplicationLook(QApplication& app, InterfaceLanguage language = InterfaceLanguage::kChinese);

// Beige flat button, blue while focused, pale cyan while pressed.
void MakeFlatButton(QPushButton* button);
// Bold teal caption.
void MakeCaptionedGroup(QGroupBox* group);

// Gives a control the name assistive technology reads for it. A drop-down on Linux is named over
// the accessibility bus by the label that points at it (its own name there is its value), so
// `label` is made that label, with the same name; without a label a hidden one is made beside
// the control.
void NameForAccessibility(QWidget* control, const QString& name, QLabel* label = nullptr);

// True for the kinds of control that carry an input fill: drop-downs, folder and text edits,
// spin boxes.
bool HasInputFill(const QWidget* control);
// The fill an edit-like control shows (its base or button colour), for checks and painting.
QColor ControlFillColour(const QWidget* control);

// Enables or disables the control; edit-like ones also take the input or the disabled fill.
void SetControlEnabledColoured(QWidget* control, bool on);

}  // namespace ornalume
