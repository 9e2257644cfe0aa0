// SPDX-License-Identifier: MIT
#include "app/ui/photo_open_dialog.h"

#include <QFileDialog>
#include <QGridLayout>
#include <QImageReader>
#include <QLabel>

namespace ornalume {

namespace {

struct FileType {
  const char* caption;
  const char* patterns;
};

// The picture types the photo reader decodes, by the extensions it chooses its decoder by.
constexpr FileType kFileTypes[] = {
    {"JPEG Bitmap", "jpg jpeg jpe jfif"},
    {"TIFF Bitmap", "tif tiff"},
    {"Portable Network Graphics", "png"},
    {"Windows Bitmap", "bmp dib rle"},
    {"PaintBrush", "pcx"},
    {"Windows Icon", "ico"},
    {"Windows Cursor", "cur"},
    {"Windows Metafile", "wmf emf"},
    {"Targa Bitmap", "tga targa vst"},
    {"Portable Pixmap, GreyMap, BitMap", "ppm pgm pbm pnm"},
};

constexpr int kPreviewSide = 200;

// "*.jpg *.JPG ..." for the extensions: names on disk match in either case, as the reader's do.
QString Patterns(const char* extensions) {
  QStringList patterns;
  for (const QString& ext : QString::fromLatin1(extensions).split(QLatin1Char(' '))) {
    patterns << QStringLiteral("*.") + ext << QStringLiteral("*.") + ext.toUpper();
  }
  return patterns.join(QLatin1Char(' '));
}

}  // namespace

QStringList PhotoFileFilters() {
  QStringList all;
  QStringList filters;
  for (const FileType& type : kFileTypes) {
    all << Patterns(type.patterns);
    filters << QStringLiteral("%1 (%2)").arg(QString::fromLatin1(type.caption), Patterns(type.patterns));
  }
  filters.prepend(QStringLiteral("All graphics (%1)").arg(all.join(QLatin1Char(' '))));
  return filters;
}

QStringList AskForPhotos(QWidget* parent, const QString& folder) {
  QFileDialog dialog(parent, QStringLiteral("添加新的图形文件"), folder);
  // Our own dialog, so that the preview can sit beside the file list.
  dialog.setOption(QFileDialog::DontUseNativeDialog, true);
  dialog.setFileMode(QFileDialog::ExistingFiles);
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
  if (dialog.exec() != QDialog::Accepted) {
    return {};
  }
  return dialog.selectedFiles();
}

}  // namespace ornalume
