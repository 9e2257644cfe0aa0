// SPDX-License-Identifier: MIT
#include "ui/rename_dialog.h"

#include <QComboBox>
#include <QFrame>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QStyle>

#include "app/settings_store.h"
#include "platform/paths.h"
#include "ui/ui_style.h"

namespace ornalume {

namespace {

// Fixed pixel geometry: the top panel spans the client width, and the buttons start 5 px below its
// 41 px height.
constexpr int kClientWidth = 317;
constexpr int kPanelHeight = 41;
constexpr int kButtonWidth = 65;
constexpr int kButtonHeight = 22;
constexpr int kButtonTop = 46;
constexpr int kButtonGap = 8;
// Prefix under which the recent names are loaded from and stored in the store.
constexpr char kRecentPrefix[] = "RecentName";

}  // namespace

TFrmOrnalume_Rename::TFrmOrnalume_Rename(TZTRegistryControl& store, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint),
      store_(store) {
  setObjectName(QStringLiteral("TFrmOrnalume_Rename"));
  setWindowTitle(tr("重命名边框名称"));
  setFont(CjkFont(13));

  auto* panel = new QFrame(this);
  panel->setObjectName(QStringLiteral("Panel_Top"));
  panel->setFrameShape(QFrame::Panel);
  panel->setFrameShadow(QFrame::Plain);
  panel->setGeometry(0, 0, kClientWidth, kPanelHeight);
  new_name_ = new QComboBox(panel);
  new_name_->setObjectName(QStringLiteral("ComboBox_NewName"));
  NameForAccessibility(new_name_, tr("新的边框名称"));
  new_name_->setEditable(true);
  // With NoInsert, pressing Enter does not add the typed text to the drop-down.
  new_name_->setInsertPolicy(QComboBox::NoInsert);  // the recent list decides what is kept
  new_name_->setGeometry(13, 10, 293, 22);
  SetControlEnabledColoured(new_name_, true);

  button_ok_ = new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton), tr("确定"), this);
  button_ok_->setObjectName(QStringLiteral("Button_OK"));
  button_cancel_ = new QPushButton(style()->standardIcon(QStyle::SP_DialogCancelButton), tr("取消"), this);
  button_cancel_->setObjectName(QStringLiteral("Button_Cancel"));
  for (QPushButton* b : {button_ok_, button_cancel_}) {
    MakeFlatButton(b);
    b->setFont(CjkFont(13));
    b->setAutoDefault(false);
  }
  // (317 − 2·65 − 8) / 2 = 89, so OK spans 89..154 and Cancel 162..227, leaving 89 px and 90 px
  // margins. The height is 46 + 22 + 6 = 74.
  const int okLeft = (kClientWidth - 2 * kButtonWidth - kButtonGap) / 2;
  button_ok_->setGeometry(okLeft, kButtonTop, kButtonWidth, kButtonHeight);
  button_cancel_->setGeometry(okLeft + kButtonWidth + kButtonGap, kButtonTop, kButtonWidth, kButtonHeight);
  setFixedSize(kClientWidth, kButtonTop + kButtonHeight + 6);

  connect(button_ok_, &QPushButton::clicked, this, &TFrmOrnalume_Rename::Button_OKClick);
  // Cancel rejects without touching the recent list or the store.
  connect(button_cancel_, &QPushButton::clicked, this, &QDialog::reject);
  // Enter in the edit line goes through the same check as the OK button.
  connect(new_name_->lineEdit(), &QLineEdit::returnPressed, this, &TFrmOrnalume_Rename::Button_OKClick);

  // Loads at most kRecentCount names, with the same prefix that Button_OKClick stores under.
  LoadRecentList(recent_, store_, kRecentCount, "", kRecentPrefix);
  ShowRecent();
  // Centres on the primary screen's free area; without a screen, the dialog keeps the position Qt
  // gives it.
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    move(screen->availableGeometry().center() - rect().center());
  }
}

void TFrmOrnalume_Rename::ShowRecent() {
  // The box is refilled from scratch. The edit text is set afterwards, so it shows the model's
  // edit text rather than the first item.
  new_name_->clear();
  for (const std::string& item : recent_.items) {
    new_name_->addItem(QString::fromStdString(item));
  }
  new_name_->setEditText(QString::fromStdString(recent_.edit_text));
}

QString TFrmOrnalume_Rename::Name() const {
  return new_name_->currentText();
}

void TFrmOrnalume_Rename::Button_OKClick() {
  // A name that is empty or only blanks shows an error and leaves the dialog open.
  const std::string name = TrimBlanks(new_name_->currentText().toStdString());
  if (name.empty()) {
    QMessageBox::critical(this, tr("提 示"), tr("边框新名称不能为空!"));
    return;
  }
  // The trimmed name is written back, so Name() returns it without surrounding blanks.
  new_name_->setEditText(QString::fromStdString(name));
  // The name goes to StoreRecentList with the same prefix and count the constructor loaded with,
  // before the dialog accepts.
  StoreRecentList(recent_, store_, name, true, kRecentPrefix, "", kRecentCount);
  accept();
}

}  // namespace ornalume
