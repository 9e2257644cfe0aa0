// SPDX-License-Identifier: MIT
#include "ui/progress_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include "export/run_outcome.h"
#include "ui/engine_texts.h"
#include "ui/ui_style.h"

namespace ornalume {

ProcessHintDialog::ProcessHintDialog(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("ProcessHintDialog"));
  setWindowTitle(tr("添加边框"));
  // CustomizeWindowHint with only a title hint leaves the window without close or minimise
  // buttons, so it goes away only through CloseProgress.
  setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  // The main window takes no input while a run goes on: no second run, no list changes.
  setWindowModality(Qt::WindowModal);
  setFont(CjkFont(13));

  auto* icon = new QLabel(this);
  icon->setPixmap(style()->standardIcon(QStyle::SP_FileDialogContentsView, nullptr, this).pixmap(32, 32));
  icon->setAlignment(Qt::AlignTop);
  line_ = new QLabel(tr("正在处理文件："), this);
  line_->setObjectName(QStringLiteral("Label_Line1"));
  file_ = new QLabel(this);
  file_->setObjectName(QStringLiteral("Label_Line2"));
  // Plain text, so a file name containing "<" is never read as markup.
  file_->setTextFormat(Qt::PlainText);
  // The label takes whatever room the fixed width leaves; the name is shortened to fit it.
  file_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  count_ = new QLabel(this);
  count_->setObjectName(QStringLiteral("Label_Count"));
  time_left_ = new QLabel(this);
  time_left_->setObjectName(QStringLiteral("Label_TimeLeft"));
  time_left_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  auto* lines = new QVBoxLayout;
  lines->setSpacing(4);
  lines->addWidget(line_);
  lines->addWidget(file_);
  auto* counts = new QHBoxLayout;
  counts->addWidget(count_);
  counts->addStretch(1);
  counts->addWidget(time_left_);
  lines->addLayout(counts);
  auto* top = new QHBoxLayout;
  top->setSpacing(12);
  top->addWidget(icon);
  top->addLayout(lines, 1);

  bar_ = new QProgressBar(this);
  bar_->setObjectName(QStringLiteral("ProgressBar_Run"));
  bar_->setAccessibleName(tr("处理进度"));
  // A range of 0..0 shows a busy indicator until SetMaximum gives a real range.
  bar_->setRange(0, 0);
  bar_->setTextVisible(false);

  cancel_button_ = new QPushButton(tr("取消"), this);
  cancel_button_->setObjectName(QStringLiteral("Button_Cancel"));
  cancel_button_->setMinimumWidth(80);
  // Without auto-default, focusing Cancel does not make Enter press it.
  cancel_button_->setAutoDefault(false);
  MakeFlatButton(cancel_button_);
  // Clicking Cancel only sets the flag; the window stays up until the run ends and CloseProgress
  // hides it.
  connect(cancel_button_, &QPushButton::clicked, this, [this] { Button_CancelClick(); });
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(cancel_button_);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(14, 12, 14, 12);
  layout->setSpacing(10);
  layout->addLayout(top);
  layout->addWidget(bar_);
  layout->addLayout(buttons);
  setFixedWidth(kWidth);
  // The height is fixed at what the layout asks for, so the window cannot be resized in either
  // direction.
  setFixedHeight(sizeHint().height());
}

void ProcessHintDialog::SetMaximum(int maximum) {
  bar_->setRange(0, maximum);
  // A new run starts with no banked working time and a fresh timer. The count and estimate stay
  // empty until the first position arrives.
  worked_ms_ = 0;
  working_.start();
  count_->clear();
  time_left_->clear();
}

void ProcessHintDialog::SetPosition(int position) {
  bar_->setValue(position);
  // A position counts from 1 and is the photo now being worked on, so position − 1 photos are
  // finished. Example: 3 of 10 shows "3/10" and estimates from 2 done photos. The timer is invalid
  // while the window is hidden, so that time is left out.
  if (position > 0) {
    count_->setText(QStringLiteral("%1/%2").arg(position).arg(bar_->maximum()));
    const qint64 worked = worked_ms_ + (working_.isValid() ? working_.elapsed() : 0);
    time_left_->setText(ShownText(TimeLeftText(position - 1, bar_->maximum(), worked)));
  }
  // Emitted for every position, including 0.
  emit positionChanged(position);
}

void ProcessHintDialog::SetFileName(const QString& name) {
  file_name_ = name;
  // This leaves 320 px; eliding in the middle keeps both the start of the name and its extension.
  // The tooltip holds the whole name.
  const int room = kWidth - 120;  // the icon, the margins and some air
  file_->setText(file_->fontMetrics().elidedText(name, Qt::ElideMiddle, room));
  file_->setToolTip(name);
}

int ProcessHintDialog::Position() const {
  return bar_->value();
}

int ProcessHintDialog::Maximum() const {
  return bar_->maximum();
}

QString ProcessHintDialog::FileName() const {
  return file_name_;
}

QString ProcessHintDialog::ShownFileName() const {
  return file_->text();
}

QString ProcessHintDialog::CountText() const {
  return count_->text();
}

QString ProcessHintDialog::TimeLeft() const {
  return time_left_->text();
}

void ProcessHintDialog::ShowProgress() {
  // The flag is cleared before showing, so a Cancel from an earlier run does not stop this one.
  // working_ restarts, but worked_ms_ is kept, so time from before a question still adds up.
  cancel_.store(false);
  show();
  raise();
  shown_.start();
  working_.start();
}

void ProcessHintDialog::CloseProgress(std::function<void()> then) {
  // Hiding banks the running time and invalidates the timer, so SetPosition does not count the
  // time the window is away. `then` runs whether or not the window was visible.
  const auto close = [this, then = std::move(then)] {
    if (isVisible()) {
      if (working_.isValid()) {
        worked_ms_ += working_.elapsed();
        working_.invalidate();
      }
      hide();
    }
    if (then) {
      then();
    }
  };
  // Example: a window shown 50 ms ago waits another 150 ms; a hidden one closes at once. With the
  // dialog as the timer's context, the delayed close is dropped if the dialog is destroyed first.
  const qint64 left = isVisible() ? kMinimumShownMs - shown_.elapsed() : 0;
  if (left > 0) {
    // A timer, not a wait: the window keeps handling its events and nothing runs nested.
    QTimer::singleShot(static_cast<int>(left), this, close);
  } else {
    close();
  }
}

}  // namespace ornalume
