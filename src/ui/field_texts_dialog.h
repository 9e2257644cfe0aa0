// SPDX-License-Identifier: MIT
#pragma once

#include <QDialog>

#include "compose/text/caption_template.h"

class QTableWidget;

namespace ornalume {

// The fixed texts of a batch's template fields (a manual lens, a film stock, a camera's display
// name): one row per field, ticked to replace what each photo says by the text beside it.
class FieldTextsDialog : public QDialog {
  Q_OBJECT
 public:
  FieldTextsDialog(const FieldOverrides& overrides, QWidget* parent = nullptr);

  // The ticked rows; an empty text makes the field empty.
  FieldOverrides Overrides() const;
  QTableWidget* Table() const { return table_; }

  // The caption a window shows for a field ("镜头" for Lens); the field's name for any other.
  static QString FieldCaption(std::string_view field);

 private:
  QTableWidget* table_ = nullptr;
};

}  // namespace ornalume
