// SPDX-License-Identifier: MIT
#include "ui/select_path_dialog.h"

#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

#include "platform/paths.h"
#include "ui/ui_style.h"

namespace ornalume {

// The order of steps matters. AttachModel connects currentChanged to DirTree_DirChange, which
// writes label_path_ and button_ok_, so both must exist before SelectPath first moves the
// selection.
TFrmSelectPathForm::TFrmSelectPathForm(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("TFrmSelectPathForm"));
  setWindowTitle(tr("选择文件夹"));
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  setFont(CjkFont(13));

  label_path_ = new QLabel(this);
  label_path_->setObjectName(QStringLiteral("Label_Path"));
  label_path_->setTextFormat(Qt::PlainText);
  label_path_->setFrameShape(QFrame::StyledPanel);
  label_path_->setMinimumHeight(24);
  // A long path must not widen the fixed-size window.
  label_path_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);

  tree_ = new QTreeView(this);
  tree_->setObjectName(QStringLiteral("DirTree_Dir"));
  tree_->setAccessibleName(tr("文件夹"));
  tree_->setHeaderHidden(true);
  tree_->setUniformRowHeights(true);
  AttachModel(MakeModel());

  auto* refresh = new QPushButton(tr("刷新"), this);
  refresh->setObjectName(QStringLiteral("Button_Refresh"));
  button_ok_ = new QPushButton(tr("确定"), this);
  button_ok_->setObjectName(QStringLiteral("Button_OK"));
  auto* cancel = new QPushButton(tr("取消"), this);
  cancel->setObjectName(QStringLiteral("Button_Cancel"));
  // With autoDefault off, focusing one of the three buttons never makes it the default that Enter
  // presses.
  for (QPushButton* b : {refresh, button_ok_, cancel}) {
    b->setMinimumWidth(80);
    b->setAutoDefault(false);
    MakeFlatButton(b);
  }
  connect(refresh, &QPushButton::clicked, this, [this] { Button_RefreshClick(); });
  connect(button_ok_, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(refresh);
  buttons->addStretch(1);
  buttons->addWidget(button_ok_);
  buttons->addWidget(cancel);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(8, 8, 8, 6);
  layout->addWidget(label_path_);
  layout->addWidget(tree_, 1);
  layout->addLayout(buttons);
  setFixedSize(380, 460);

  // The user's home is where a first pick most likely starts.
  SelectPath(QDir::homePath());
  // This is called outright because SelectPath returns early when home has no index, and then no
  // currentChanged fires. The label would stay blank and OK would stay enabled without it.
  DirTree_DirChange();
}

// The model lists only folders and drives, without "." and "..", and is read-only so the tree
// cannot rename or move anything. An empty root path makes the whole file system reachable from
// the top. The model is parented to the dialog.
QFileSystemModel* TFrmSelectPathForm::MakeModel() {
  auto* model = new QFileSystemModel(this);
  model->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
  model->setReadOnly(true);
  model->setRootPath(QString());
  return model;
}

// setModel makes a new selection model but leaves the old one to its owner, so the old one is
// deleted here. The currentChanged hookup is made again on the new one. Columns after the name
// (size, type, date) are hidden.
void TFrmSelectPathForm::AttachModel(QFileSystemModel* model) {
  QItemSelectionModel* oldSelection = tree_->selectionModel();
  model_ = model;
  tree_->setModel(model_);
  delete oldSelection;
  for (int column = 1; column < model_->columnCount(); ++column) {
    tree_->hideColumn(column);
  }
  connect(tree_->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this] { DirTree_DirChange(); });
  // Folders are read in the background: the chosen one is brought into view again once its
  // parent's entries are all in, since rows arriving above it push it down.
  connect(model_, &QFileSystemModel::directoryLoaded, this, [this](const QString& loaded) {
    // path() gives the chosen folder's parent. For example, with scroll_to_ "/home/u/pics", the
    // load of "/home/u" triggers the scroll. Clearing scroll_to_ stops later loads from pulling
    // the view back.
    if (!scroll_to_.isEmpty() && QFileInfo(scroll_to_).path() == loaded) {
      tree_->scrollTo(model_->index(scroll_to_), QAbstractItemView::PositionAtCenter);
      scroll_to_.clear();
    }
  });
}

void TFrmSelectPathForm::showEvent(QShowEvent* event) {
  // The base event runs first so that the tree is shown and has a viewport before the scroll
  // below.
  QDialog::showEvent(event);
  // A hidden tree has no viewport size to scroll by, so the selection is brought into view here.
  tree_->scrollTo(tree_->currentIndex(), QAbstractItemView::PositionAtCenter);
}

// A path the model cannot map gives an invalid index, and then the selection and scroll_to_ stay
// as they were. scroll_to_ takes the model's own spelling of the path so that it compares equal
// with the strings directoryLoaded sends.
void TFrmSelectPathForm::SelectPath(const QString& path) {
  const QModelIndex index = model_->index(path);
  if (!index.isValid()) {
    return;
  }
  tree_->setCurrentIndex(index);
  tree_->scrollTo(index);
  scroll_to_ = model_->filePath(index);
}

// OK is disabled whenever no node is current, so accept never returns without a path.
void TFrmSelectPathForm::DirTree_DirChange() {
  const QString path = SelectedPath();
  label_path_->setText(QDir::toNativeSeparators(path));
  label_path_->setToolTip(QDir::toNativeSeparators(path));
  button_ok_->setEnabled(!path.isEmpty());
}

QString TFrmSelectPathForm::SelectedPath() const {
  const QModelIndex index = tree_->currentIndex();
  return index.isValid() ? model_->filePath(index) : QString();
}

// The model's "/" form is turned into native separators before NormalizeFolderPath. An empty
// selection returns an empty string rather than a normalised empty path.
std::string TFrmSelectPathForm::ChosenFolder() const {
  const QString path = SelectedPath();
  return path.isEmpty() ? std::string() : NormalizeFolderPath(QDir::toNativeSeparators(path).toStdString());
}

void TFrmSelectPathForm::SetInitialFolder(const std::string& path) {
  // Blank-trimmed input is checked to be an existing folder first. It is then put in the model's
  // form, for example "C:\Photos\" becomes "C:/Photos", since model_->index() does not match
  // native separators or a trailing slash.
  const QString folder = QString::fromStdString(TrimBlanks(path));
  if (!folder.isEmpty() && QFileInfo(folder).isDir()) {
    SelectPath(QDir::cleanPath(QDir::fromNativeSeparators(folder)));
  }
}

// The selection is remembered before the model is swapped. The old model is deleted only once
// control returns to the event loop. A folder that has since vanished selects nothing, and
// DirTree_DirChange then blanks the label and disables OK.
void TFrmSelectPathForm::Button_RefreshClick() {
  const QString selected = SelectedPath();
  QFileSystemModel* old = model_;
  AttachModel(MakeModel());
  old->deleteLater();
  SelectPath(selected);
  DirTree_DirChange();
}

}  // namespace ornalume
