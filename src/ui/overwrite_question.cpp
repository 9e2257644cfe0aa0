// SPDX-License-Identifier: MIT
#include "ui/overwrite_question.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "ui/ui_style.h"

namespace ornalume {

// One dialog object serves every question: each Ask or AskOriginal call sets the message, resets
// the answer and picks the default button before it runs modally.
ConfimOverwriteDlg::ConfimOverwriteDlg(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("ConfimOverwriteDlg"));
  setWindowTitle(tr("确认覆盖"));
  // Only a title and a close box are shown, with no minimise or maximise buttons.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  setFont(CjkFont(13));

  auto* icon = new QLabel(this);
  icon->setObjectName(QStringLiteral("Image_Question"));
  // The icon takes the size the style gives message box icons.
  const int side = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
  icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxQuestion, nullptr, this).pixmap(side, side));
  icon->setAlignment(Qt::AlignTop);
  message_ = new QLabel(this);
  message_->setObjectName(QStringLiteral("Label_Message"));
  // Plain text, so that a file name containing markup characters is shown as it is.
  message_->setTextFormat(Qt::PlainText);
  auto* top = new QHBoxLayout;
  top->setSpacing(14);
  top->addWidget(icon);
  top->addWidget(message_, 1);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  const struct {
    const char* name;
    const char* caption;
    OverwriteAnswer answer;
  } kButtons[] = {{"Button_Yes", QT_TR_NOOP("是"), OverwriteAnswer::Yes},
                  {"Button_No", QT_TR_NOOP("否"), OverwriteAnswer::No},
                  {"Button_NoToAll", QT_TR_NOOP("全否"), OverwriteAnswer::NoToAll},
                  {"Button_YesToAll", QT_TR_NOOP("全是"), OverwriteAnswer::YesToAll}};
  for (const auto& b : kButtons) {
    auto* button = new QPushButton(tr(b.caption), this);
    button->setObjectName(QString::fromLatin1(b.name));
    button->setMinimumWidth(72);
    MakeFlatButton(button);
    // Each button captures its own answer by value; Answer stores it and closes the dialog as
    // accepted.
    connect(button, &QPushButton::clicked, this, [this, answer = b.answer] { Answer(answer); });
    buttons->addWidget(button);
  }
  buttons->addStretch(1);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(18, 16, 18, 12);
  layout->setSpacing(16);
  layout->addLayout(top);
  layout->addLayout(buttons);
  // The dialog takes its layout's size and cannot be resized, so it fits itself to each new
  // message.
  layout->setSizeConstraint(QLayout::SetFixedSize);
}

OverwriteAnswer ConfimOverwriteDlg::Ask(const std::string& outputName) {
  return AskWith(tr("文件[%1]已经存在, 是否覆盖?").arg(QString::fromStdString(outputName)), "Button_Yes");
}

OverwriteAnswer ConfimOverwriteDlg::AskOriginal(const std::string& outputName) {
  return AskWith(
      tr("文件[%1]是列表中的原始照片, 覆盖后将无法恢复, 是否覆盖?").arg(QString::fromStdString(outputName)),
      "Button_No");
}

OverwriteAnswer ConfimOverwriteDlg::AskWith(const QString& message, const char* defaultButton) {
  message_->setText(message);
  // Esc and the close box reject the dialog without calling Answer, so the answer set here is the
  // one returned.
  answer_ = OverwriteAnswer::No;  // the close box and Esc answer "否"
  for (QPushButton* button : findChildren<QPushButton*>()) {
    // The default is found by object name, so the names passed by Ask and AskOriginal must match
    // those in kButtons; if none matches, no button is the default.
    const bool isDefault = button->objectName() == QLatin1String(defaultButton);
    button->setDefault(isDefault);
    if (isDefault) {
      button->setFocus();
    }
  }
  exec();
  return answer_;
}

QString ConfimOverwriteDlg::MessageText() const {
  return message_->text();
}

void ConfimOverwriteDlg::Answer(OverwriteAnswer answer) {
  answer_ = answer;
  accept();
}

}  // namespace ornalume
