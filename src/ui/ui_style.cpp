// SPDX-License-Identifier: MIT
#include "ui/ui_style.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QFontDatabase>
#include <QGroupBox>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QLocale>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyleFactory>
#include <QTextEdit>
#include <QToolTip>
#include <QTranslator>

namespace ornalume {

namespace {

// Only red, green and blue are written, so alpha is dropped. For example, QColor(227,222,198)
// gives "rgb(227,222,198)".
QString RgbText(const QColor& c) {
  return QStringLiteral("rgb(%1,%2,%3)").arg(c.red()).arg(c.green()).arg(c.blue());
}

// All three colour groups are set, so the fill does not change when the window loses focus or the
// control is disabled. Base colours edit fields and Button colours drop-downs.
void SetFillRoles(QWidget* control, const QColor& fill) {
  QPalette palette = control->palette();
  for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    palette.setColor(group, QPalette::Base, fill);
    palette.setColor(group, QPalette::Button, fill);
  }
  control->setPalette(palette);
  // A spin box's or editable drop-down's field is an inner line edit that paints its own
  // background and does not follow the outer control's palette once it has one of its own.
  for (QLineEdit* field : control->findChildren<QLineEdit*>(Qt::FindDirectChildrenOnly)) {
    QPalette inner = field->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
      inner.setColor(group, QPalette::Base, fill);
    }
    field->setPalette(inner);
  }
}

}  // namespace

// The first installed family in this order of preference wins. When none is installed, the
// application's current font family is used. The font database is asked again on each call.
QString CjkFontFamily() {
  const QStringList families = QFontDatabase::families();
  for (const char* wanted : {"WenQuanYi Zen Hei", "Noto Sans CJK SC", "Noto Sans SC", "AR PL UMing CN"}) {
    if (families.contains(QString::fromUtf8(wanted))) {
      return QString::fromUtf8(wanted);
    }
  }
  return QApplication::font().family();
}

// The size is set in pixels, not points, so the text is the same number of pixels whatever the
// screen's DPI setting.
QFont CjkFont(int pixelSize) {
  QFont font(CjkFontFamily());
  font.setPixelSize(pixelSize);
  return font;
}

// The style is set before the fonts and the sheet. The application-wide sheet replaces any earlier
// one and only caps tooltip width at 600 pixels. Tooltips get their own 15-pixel font.
void ApplyApplicationLook(QApplication& app, InterfaceLanguage language) {
  // Fusion draws from the palette on every platform, so the fills we set are the fills shown.
  if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion"))) {
    QApplication::setStyle(fusion);
  }
  InstallQtTexts(app, language);
  app.setFont(CjkFont(13));
  QToolTip::setFont(CjkFont(15));
  app.setStyleSheet(QStringLiteral("QToolTip { max-width: 600px; }"));
}

// Any language other than English falls back to Chinese. load() looks for "qtbase_" plus the
// locale's name, then shorter forms, in Qt's translations folder. The translator is parented to
// the app so it lives as long as the app; on failure it is deleted.
bool InstallQtTexts(QApplication& app, InterfaceLanguage language) {
  const QLocale locale = language == InterfaceLanguage::kEnglish
                             ? QLocale(QLocale::English, QLocale::UnitedStates)
                             : QLocale(QLocale::Chinese, QLocale::China);
  auto* translator = new QTranslator(&app);
  if (!translator->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    delete translator;
    return false;
  }
  return QApplication::installTranslator(translator);
}

// The per-button sheet overrides the application style for this button only. Its 15-pixel font
// replaces the 13-pixel font the dialogs set.
void MakeFlatButton(QPushButton* button) {
  button->setFlat(true);
  button->setFont(CjkFont(15));
  button->setStyleSheet(
      QStringLiteral("QPushButton { background-color: %1; border: 1px solid rgb(160,152,120);"
                     " padding: 2px 6px; }"
                     "QPushButton:focus { background-color: %2; }"
                     "QPushButton:pressed { background-color: %3; }"
                     "QPushButton:disabled { color: rgb(140,140,140); }")
          .arg(RgbText(FlatButtonColour()), RgbText(FlatButtonFocusColour()),
               RgbText(FlatButtonDownColour())));
}

// margin-top leaves the room the title is drawn in, since subcontrol-origin puts the title inside
// the margin.
void MakeCaptionedGroup(QGroupBox* group) {
  // A style sheet font does not reach the children, so only the caption turns bold.
  group->setStyleSheet(
      QStringLiteral("QGroupBox { font-weight: bold; color: %1; border: 1px solid rgb(170,170,170);"
                     " margin-top: 8px; padding-top: 4px; }"
                     "QGroupBox::title { subcontrol-origin: margin; left: 6px; padding: 0 2px; }")
          .arg(RgbText(GroupCaptionColour())));
}

// Every control gets the accessible name. Only drop-downs also get a buddy label. A missing label
// is made hidden, in the control's parent, named after the control with "_Label" added.
void NameForAccessibility(QWidget* control, const QString& name, QLabel* label) {
  control->setAccessibleName(name);
  if (qobject_cast<QComboBox*>(control) == nullptr) {
    return;
  }
  if (label == nullptr) {
    label = new QLabel(control->parentWidget());
    label->setObjectName(control->objectName() + QStringLiteral("_Label"));
    label->hide();
  }
  label->setBuddy(control);
  label->setAccessibleName(name);
}

bool HasInputFill(const QWidget* control) {
  return qobject_cast<const QComboBox*>(control) != nullptr ||
         qobject_cast<const QLineEdit*>(control) != nullptr ||
         qobject_cast<const QPlainTextEdit*>(control) != nullptr ||
         qobject_cast<const QTextEdit*>(control) != nullptr ||
         qobject_cast<const QAbstractSpinBox*>(control) != nullptr;
}

// The role matches the one SetFillRoles sets for the kind of control. The Disabled group is read
// when the control is disabled, otherwise the Active group.
QColor ControlFillColour(const QWidget* control) {
  const QPalette::ColorRole role =
      qobject_cast<const QComboBox*>(control) != nullptr ? QPalette::Button : QPalette::Base;
  return control->palette().color(control->isEnabled() ? QPalette::Active : QPalette::Disabled, role);
}

// Enabling comes first and applies to any control. Only edit-like controls are recoloured. For a
// drop-down the sheet written here replaces any sheet it had before.
void SetControlEnabledColoured(QWidget* control, bool on) {
  control->setEnabled(on);
  if (HasInputFill(control)) {
    const QColor fill = on ? InputFillColour() : DisabledFillColour();
    SetFillRoles(control, fill);
    // The style shades a drop-down's button colour; a sheet colour is drawn as given.
    if (qobject_cast<QComboBox*>(control) != nullptr) {
      control->setStyleSheet(QStringLiteral("QComboBox { background-color: %1; color: black; }"
                                            "QComboBox:disabled { color: rgb(110,110,110); }")
                                 .arg(RgbText(fill)));
    }
  }
}

}  // namespace ornalume
