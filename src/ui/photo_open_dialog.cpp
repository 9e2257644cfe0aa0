// SPDX-License-Identifier: MIT
#include "ui/photo_open_dialog.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QGridLayout>
#include <QHeaderView>
#include <QImageReader>
#include <QLabel>
#include <QTreeView>

#include "compose/codec/image_types.h"

namespace ornalume {

namespace {

constexpr int kPreviewSide = 200;
constexpr int kDialogWidth = 1000;
constexpr int kDialogHeight = 560;

// "*.jpg *.JPG ..." for the extensions: names on disk match in either case, as the reader's do.
QString Patterns(const QString& extensions) {
  QStringList patterns;
  for (const QString& ext : extensions.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
    patterns << QStringLiteral("*.") + ext << QStringLiteral("*.") + ext.toUpper();
  }
  return patterns.join(QLatin1Char(' '));
}

}  // namespace

QStringList PhotoFileFilters() {
  // Exactly the types the photo reader decodes, from its own table; types sharing a caption
  // share a line, in the table's order.
  QStringList captions;
  QStringList extensions;
  for (const ImageTypeInfo& type : ImageTypeTable()) {
    const QString caption = QString::fromLatin1(type.caption);
    const qsizetype at = captions.indexOf(caption);
    if (at < 0) {
      captions << caption;
      extensions << QString::fromLatin1(type.extensions);
    } else {
      extensions[at] += QLatin1Char(' ') + QString::fromLatin1(type.extensions);
    }
  }
  QStringList all;
  QStringList filters;
  for (qsizetype i = 0; i < captions.size(); ++i) {
    const QString patterns = Patterns(extensions[i]);
    all << patterns;
    filters << QStringLiteral("%1 (%2)").arg(captions[i], patterns);
  }
  filters.prepend(QStringLiteral("All graphics (%1)").arg(all.join(QLatin1Char(' '))));
  return filters;
}

std::unique_ptr<QFileDialog> MakePhotoOpenDialog(QWidget* parent, const QString& folder) {
  auto owned = std::make_unique<QFileDialog>(
      parent, QCoreApplication::translate("PhotoOpenDialog", "添加新的图形文件"), folder);
  QFileDialog& dialog = *owned;
  // Our own dialog, so that the preview can sit beside the file list.
  dialog.setOption(QFileDialog::DontUseNativeDialog, true);
  dialog.setFileMode(QFileDialog::ExistingFiles);
  dialog.setViewMode(QFileDialog::Detail);
  dialog.setNameFilters(PhotoFileFilters());

  auto* preview = new QLabel(&dialog);
  preview->setObjectName(QStringLiteral("Label_PhotoPreview"));
  preview->setFixedSize(kPreviewSide, kPreviewSide);
  preview->setAlignment(Qt::AlignCenter);
  preview->setFrameShape(QFrame::StyledPanel);
  if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout())) {
    grid->addWidget(preview, 1, grid->columnCount(), 2, 1);
  }
  QObject::connect(&dialog, &QFileDialog::currentChanged, preview, [preview](const QString& path) {
    QImageReader reader(path);
    reader.setAutoTransform(true);
    QSize size = reader.size();
    if (size.isValid()) {
      reader.setScaledSize(size.scaled(kPreviewSide, kPreviewSide, Qt::KeepAspectRatio));
    }
    const QImage thumbnail = reader.read();
    if (thumbnail.isNull()) {
      preview->clear();
    } else {
      preview->setPixmap(QPixmap::fromImage(thumbnail));
    }
  });
  // Wide enough that sizes, types and dates are shown whole beside long file names.
  dialog.resize(kDialogWidth, kDialogHeight);
  if (auto* view = dialog.findChild<QTreeView*>(QStringLiteral("treeView"))) {
    view->header()->setStretchLastSection(false);
    view->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    for (int column = 1; column < view->header()->count(); ++column) {
      view->header()->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    }
  }
  return owned;
}

QStringList AskForPhotos(QWidget* parent, const QString& folder) {
  const std::unique_ptr<QFileDialog> dialog = MakePhotoOpenDialog(parent, folder);
  if (dialog->exec() != QDialog::Accepted) {
    return {};
  }
  return dialog->selectedFiles();
}

}  // namespace ornalume
