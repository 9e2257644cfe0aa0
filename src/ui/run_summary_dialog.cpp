// SPDX-License-Identifier: MIT
#include "ui/run_summary_dialog.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

#include "ui/engine_texts.h"
#include "ui/ui_style.h"

namespace ornalume {

void OpenFolderOnDesktop(const QString& folder) {
  QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}

// The window flags leave only a title and a close button. Application modality blocks every window
// until the summary is dismissed.
RunSummaryDialog::RunSummaryDialog(const RunReport& report, OpenFolderFn openFolder, QWidget* parent)
    : QDialog(parent) {
  setObjectName(QStringLiteral("RunSummaryDialog"));
  setWindowTitle(tr("提 示"));
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  setWindowModality(Qt::ApplicationModal);
  setFont(CjkFont(13));

  auto* icon = new QLabel(this);
  icon->setObjectName(QStringLiteral("Image_SummaryIcon"));
  const int side = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
  // A failure outranks a cancel. A run that was cancelled and also had failures shows the critical
  // icon, and only a run with neither shows the information icon.
  const QStyle::StandardPixmap kind = report.anyFailed   ? QStyle::SP_MessageBoxCritical
                                      : report.cancelled ? QStyle::SP_MessageBoxWarning
                                                         : QStyle::SP_MessageBoxInformation;
  icon->setPixmap(style()->standardIcon(kind, nullptr, this).pixmap(side, side));
  icon->setAlignment(Qt::AlignTop);
  // Plain text keeps a message or a count holding "<" or "&" from being read as rich text. The
  // label shows the ShownText form of the report's field.
  message_ = new QLabel(ShownText(report.message), this);
  message_->setObjectName(QStringLiteral("Label_Message"));
  message_->setTextFormat(Qt::PlainText);
  counts_ = new QLabel(ShownText(report.counts), this);
  counts_->setObjectName(QStringLiteral("Label_Counts"));
  counts_->setTextFormat(Qt::PlainText);
  auto* texts = new QVBoxLayout;
  texts->addWidget(message_);
  texts->addWidget(counts_);
  auto* top = new QHBoxLayout;
  top->setSpacing(14);
  top->addWidget(icon);
  top->addLayout(texts, 1);

  details_ = new QTreeWidget(this);
  details_->setObjectName(QStringLiteral("TreeView_Failures"));
  details_->setAccessibleName(tr("失败的文件及原因"));
  details_->setRootIsDecorated(false);
  details_->setHeaderLabels({tr("文件"), tr("处理结果"), tr("原因")});
  details_->setSelectionMode(QAbstractItemView::NoSelection);
  // Each failure becomes one unselectable row: the raw path, then the shown result and reason. The
  // path is repeated as a tooltip because column 0 is held at 300 pixels and may cut it off.
  for (const RunReport::Failure& failure : report.failures) {
    auto* item = new QTreeWidgetItem(
        {QString::fromStdString(failure.path), ShownText(failure.result), ShownText(failure.reason)});
    item->setToolTip(0, item->text(0));
    details_->addTopLevelItem(item);
  }
  // The last column takes any spare width. The result column is sized once, after all rows are in,
  // so it fits the longest result.
  details_->header()->setStretchLastSection(true);
  details_->resizeColumnToContents(1);
  details_->setColumnWidth(0, 300);
  details_->setMinimumSize(620, 160);
  // With no failures the tree is hidden, and the hidden tree takes no room in the layout despite
  // its stretch factor.
  details_->setVisible(!report.failures.empty());

  // Only the first output folder is offered. An empty list leaves an empty string, which disables
  // the button below.
  const QString folder =
      report.outputFolders.empty() ? QString() : QString::fromStdString(report.outputFolders.front());
  open_folder_ = new QPushButton(tr("打开输出文件夹"), this);
  open_folder_->setObjectName(QStringLiteral("Button_OpenOutputFolder"));
  open_folder_->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
  open_folder_->setToolTip(folder);
  // The button needs both a folder and a non-empty openFolder. A disabled button emits no clicked,
  // so the lambda never calls an empty function.
  open_folder_->setEnabled(!folder.isEmpty() && openFolder);
  // Without autoDefault the button never becomes the default when focused, so Enter stays with OK.
  open_folder_->setAutoDefault(false);
  MakeFlatButton(open_folder_);
  // The folder and the callback are copied into the lambda, so later changes to the report do not
  // reach the button.
  connect(open_folder_, &QPushButton::clicked, this, [folder, openFolder] { openFolder(folder); });
  auto* ok = new QPushButton(tr("确定"), this);
  ok->setObjectName(QStringLiteral("Button_OK"));
  ok->setDefault(true);
  ok->setMinimumWidth(90);
  MakeFlatButton(ok);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(open_folder_);
  buttons->addStretch(1);
  buttons->addWidget(ok);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(18, 16, 18, 12);
  layout->setSpacing(12);
  layout->addLayout(top);
  layout->addWidget(details_, 1);
  layout->addLayout(buttons);
  ok->setFocus();
}

// This returns the label's text as shown, after ShownText, not the report's raw field; Counts
// below does the same for the counts.
QString RunSummaryDialog::Message() const {
  return message_->text();
}

QString RunSummaryDialog::Counts() const {
  return counts_->text();
}

}  // namespace ornalume
