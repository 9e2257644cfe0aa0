// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

#include "platform/single_instance.h"

class QWidget;

namespace ornalume {

class TFrmOrnalume_Main;

// "Application "<title>" is already running."
QString AlreadyRunningText(const QString& title);

// The start-up's single-instance step. The first copy keeps the guard and gets onKnock called
// with the handed-over files whenever a later copy starts. A later copy asks for its files (they
// are gathered only then); when it has some it hands them to the first copy, which comes to the front with
// them; one started without files, or whose files could not be handed over, shows the warning (caption: the
// title) and asks the first copy to come to the front. A later copy gets false.
bool CheckSingleInstance(SingleInstanceGuard& guard, const QString& title,
                         SingleInstanceGuard::KnockHandler onKnock, const std::function<QStringList()>& files,
                         const std::function<void(const QString& caption, const QString& text)>& warn);

// What the first copy does when a later one knocks: its window comes to the front and takes the
// handed-over photos. Either pointer may be null while start-up has not made it yet.
void TakeKnock(QWidget* front, TFrmOrnalume_Main* receiver, const QStringList& files);

}  // namespace ornalume
