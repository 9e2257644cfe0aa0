// SPDX-License-Identifier: MIT
#include "app/ui/ui_collation.h"

#include <QLocale>

namespace ornalume {

QCollator UserCollator(Qt::CaseSensitivity sensitivity) {
  // Only a system locale of C is replaced, by Chinese (China). Any other system locale is used as
  // it is.
  QLocale locale = QLocale::system();
  if (locale.language() == QLocale::C) {
    locale = QLocale(QLocale::Chinese, QLocale::China);
  }
  QCollator collator(locale);
  collator.setCaseSensitivity(sensitivity);
  return collator;
}

}  // namespace ornalume
