// SPDX-License-Identifier: MIT
#include "app/ui/photo_open_dialog.h"

#include <QFileDialog>
#include <QGridLayout>
#include <QHeaderView>
#include <QImageReader>
#include <QLabel>
#include <QTreeView>

namespace ornalume {

namespace {

// One entry of the filter list: the caption shown, and the extensions without dots, separated by
// single spaces.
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

// Side of the square preview label, and also of the box that thumbnails are scaled to fit.
constexpr int kPreviewSide = 200;
constexpr int kDialogWidth = 1000;
constexpr int kDialogHeight = 560;

// "*.jpg *.JPG ..." for the extensions: names on disk match in either case, as the reader's do.
QString Patterns(const char* extensions) {
  QStringList patterns;
  for (const QString& ext : QString::fromLatin1(extensions).split(QLatin1Char(' '))) {
    // Each extension gives two patterns: "png" becomes "*.png *.PNG". An entry "tif tiff"
    // therefore yields four patterns.
    patterns << QStringLiteral("*.") + ext << QStringLiteral("*.") + ext.toUpper();
  }
  return patterns.join(QLatin1Char(' '));
}

}  // namespace

// Every type's patterns are gathered into one combined filter, "All graphics (*.jpg *.JPG ...
// *.pnm *.PNM)". It is placed ahead of the per-type filters, which keep the table's order.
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

std::unique_ptr<QFileDialog> MakePhotoOpenDialog(QWidget* parent, const QString& folder) {
  // The caller owns the dialog. The preview label is parented to it and goes with it.
  auto owned = std::make_unique<QFileDialog>(parent, QStringLiteral("添加新的图形文件"), folder);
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
  // The label is added as a new column to the right of the grid's existing ones, spanning rows 1
  // and 2. If the layout is not a grid, the label stays a child but is never placed.
  if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout())) {
    grid->addWidget(preview, 1, grid->columnCount(), 2, 1);
  }
  // Using preview as the context object ends this connection when the label is destroyed.
  QObject::connect(&dialog, &QFileDialog::currentChanged, preview, [preview](const QString& path) {
    QImageReader reader(path);
    // Auto-transform applies the file's stored orientation. When the size is known it is scaled to
    // fit 200 x 200 with the aspect kept, so a 4000 x 3000 photo is read at 200 x 150.
    reader.setAutoTransform(true);
    QSize size = reader.size();
    if (size.isValid()) {
      reader.setScaledSize(size.scaled(kPreviewSide, kPreviewSide, Qt::KeepAspectRatio));
    }
    const QImage thumbnail = reader.read();
    // A folder, an unreadable file or a non-image yields a null image and empties the preview.
    if (thumbnail.isNull()) {
      preview->clear();
    } else {
      preview->setPixmap(QPixmap::fromImage(thumbnail));
    }
  });
  // Wide enough that sizes, types and dates are shown whole beside long file names.
  dialog.resize(kDialogWidth, kDialogHeight);
  // The detail view is looked up by its object name. If it is not found, the columns keep their
  // default sizing. Otherwise the name column takes the spare width and every other column fits
  // its content.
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
  // Cancelling yields an empty list. Either way the dialog is destroyed on return.
  if (dialog->exec() != QDialog::Accepted) {
    return {};
  }
  return dialog->selectedFiles();
}

}  // namespace ornalume
