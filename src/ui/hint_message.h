// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace ornalume {

// How the export windows tell the user something: a message box titled "提 示" with the error
// icon and one OK button, modal to the whole program. Tests put a recorder in its place.
using HintMessageFn = std::function<void(QWidget* parent, const QString& text)>;

void ShowHintMessage(QWidget* parent, const QString& text);

}  // namespace ornalume
