// SPDX-License-Identifier: MIT
#pragma once

#include <QStringList>
#include <memory>

class QFileDialog;
class QWidget;

namespace ornalume {

// The file-type list of the add dialog, "All graphics" first.
QStringList PhotoFileFilters();

// The add dialog, built but not shown (AskForPhotos shows it; a snapshot looks at it).
std::unique_ptr<QFileDialog> MakePhotoOpenDialog(QWidget* parent, const QString& folder);

// The add dialog: several picture files from the folder, with a preview of the one under the
// cursor beside the list. Empty when the user cancels.
QStringList AskForPhotos(QWidget* parent, const QString& folder);

}  // namespace ornalume
