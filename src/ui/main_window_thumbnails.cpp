// SPDX-License-Identifier: MIT
// Thumbnails in the photo list and the frame tree: asked of the background loader as rows and
// frames appear, shown as they arrive, and redrawn for frames whose files change on disk.
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QHeaderView>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <algorithm>

#include "compose/photo_thumbnail.h"
#include "compose/rotate.h"
#include "ui/engine_texts.h"
#include "ui/frame_tree_widget.h"
#include "ui/main_window.h"
#include "ui/photo_list_widget.h"
#include "ui/preview_view.h"
#include "ui/thumbnail_loader.h"

namespace ornalume {

namespace {

constexpr int kThumbnailMargin = 4;

// The picture centred in a box of the thumbnails' size, so that names beside thumbnails of
// other shapes still line up.
QIcon IconOf(const RasterImage& picture, QSize box) {
  QPixmap padded(box.expandedTo(QSize(picture.Width(), picture.Height())));
  padded.fill(Qt::transparent);
  QPainter painter(&padded);
  painter.drawImage((padded.width() - picture.Width()) / 2, (padded.height() - picture.Height()) / 2,
                    ToQImage(picture));
  painter.end();
  // A selected row or node shows its thumbnail as it is, not tinted.
  QIcon icon(padded);
  icon.addPixmap(padded, QIcon::Selected);
  return icon;
}

QSize PhotoBox() {
  return {ThumbnailLoader::kPhotoWidth, ThumbnailLoader::kPhotoHeight};
}

// The photo as the output will have it: turned by the row's own rotation.
QIcon RowIcon(const ThumbnailLoader& loader, const PhotoRow& row) {
  const RasterImage* thumbnail = loader.PhotoThumbnail(row.Id);
  if (thumbnail == nullptr) {
    return {};
  }
  if (!row.Entry.HasSettings || row.Entry.RotateIndex == 0) {
    return IconOf(*thumbnail, PhotoBox());
  }
  RasterImage turned = *thumbnail;
  RasterImage fitted;
  if (!RotateQuarterTurns(turned, row.Entry.RotateIndex) ||
      !ReduceToThumbnail(turned, ThumbnailLoader::kPhotoWidth, ThumbnailLoader::kPhotoHeight, fitted)) {
    return IconOf(*thumbnail, PhotoBox());
  }
  return IconOf(fitted, PhotoBox());
}

}  // namespace

QTreeWidgetItem* TFrmOrnalume_Main::MakeRowItem(const PhotoRow& row) const {
  auto* item = new QTreeWidgetItem({QString::fromStdString(row.Folder), QString::fromStdString(row.FileName),
                                    ShownFrameText(row.FrameText), ShownResultColumn(row), QString()});
  item->setToolTip(3, ShownNote(row.Note));
  item->setTextAlignment(2, Qt::AlignCenter);
  item->setTextAlignment(3, Qt::AlignCenter);
  // Every row has the thumbnail's height from the start, thumbnail or not yet.
  item->setSizeHint(kThumbnailColumn, PhotoBox() + QSize(2 * kThumbnailMargin, kThumbnailMargin));
  item->setData(kThumbnailColumn, Qt::AccessibleTextRole,
                tr("缩略图: %1").arg(QString::fromStdString(row.FileName)));
  if (thumbnails_) {
    item->setIcon(kThumbnailColumn, RowIcon(*thumbnails_, row));
  }
  return item;
}

void TFrmOrnalume_Main::SetUpThumbnails() {
  thumbnails_ = std::make_unique<ThumbnailLoader>(skin_folder_);
  list_->setIconSize(QSize(ThumbnailLoader::kPhotoWidth, ThumbnailLoader::kPhotoHeight));
  list_->headerItem()->setData(kThumbnailColumn, Qt::AccessibleTextRole, tr("缩略图"));
  // As wide as a thumbnail, or as its caption where a language's word is the wider ("Thumbnail").
  list_->setColumnWidth(kThumbnailColumn, std::max(ThumbnailLoader::kPhotoWidth + 2 * kThumbnailMargin,
                                                   list_->header()->sectionSizeHint(kThumbnailColumn)));
  // Shown first, while the text columns keep their numbers for everything that fills them.
  list_->header()->moveSection(list_->header()->visualIndex(kThumbnailColumn), 0);
  list_->header()->setSectionResizeMode(kThumbnailColumn, QHeaderView::Fixed);
  tree_->setIconSize(QSize(ThumbnailLoader::kFrameWidth, ThumbnailLoader::kFrameHeight));
  frame_watcher_ = new QFileSystemWatcher(this);
  connect(thumbnails_.get(), &ThumbnailLoader::PhotoThumbnailReady, this, [this](quint64 id) {
    const int row = photos_.IndexOfId(id);
    if (row >= 0) {
      ShowRowThumbnail(row);
    }
  });
  connect(thumbnails_.get(), &ThumbnailLoader::FrameThumbnailReady, this,
          [this](const QString& defFile) { ShowFrameThumbnail(defFile); });
  // An edited definition or frame picture is drawn again; a file added or removed in the folder
  // brings its picture, if it names one, under watch.
  const auto changed = [this] {
    WatchFrameFiles();
    AskForFrameThumbnails();
  };
  connect(frame_watcher_, &QFileSystemWatcher::fileChanged, this, changed);
  connect(frame_watcher_, &QFileSystemWatcher::directoryChanged, this, changed);
}

void TFrmOrnalume_Main::AskForPhotoThumbnail(const PhotoRow& row) {
  thumbnails_->RequestPhoto(row.Id, row.FullPath(), auto_orient_->isChecked());
}

void TFrmOrnalume_Main::ShowRowThumbnail(int row) {
  QTreeWidgetItem* item = list_->topLevelItem(row);
  if (item == nullptr || row >= photos_.Count()) {
    return;
  }
  item->setIcon(kThumbnailColumn, RowIcon(*thumbnails_, photos_.Row(row)));
}

void TFrmOrnalume_Main::SyncPhotoThumbnails() {
  const std::set<uint64_t> known = thumbnails_->PhotoIds();
  for (uint64_t id : known) {
    if (photos_.IndexOfId(id) < 0) {
      thumbnails_->ForgetPhoto(id);
    }
  }
  for (const PhotoRow& row : photos_.Rows()) {
    if (known.count(row.Id) == 0) {
      AskForPhotoThumbnail(row);
    }
  }
}

void TFrmOrnalume_Main::ReloadPhotoThumbnails() {
  for (const PhotoRow& row : photos_.Rows()) {
    AskForPhotoThumbnail(row);
  }
}

void TFrmOrnalume_Main::AskForFrameThumbnails() {
  std::vector<std::string> files{std::string()};
  for (const FrameSkin& skin : catalogue_.Entries()) {
    files.push_back(skin.DefFile);
  }
  for (const std::string& file : files) {
    // What is there already is shown at once (new nodes after the tree was filled again); a
    // missing or stale one follows from the loader.
    if (thumbnails_->Frame(file) != nullptr) {
      ShowFrameThumbnail(QString::fromStdString(file));
    }
    thumbnails_->RequestFrame(file);
  }
}

void TFrmOrnalume_Main::WatchFrameFiles() {
  QStringList paths{QString::fromStdString(skin_folder_)};
  for (const FrameSkin& skin : catalogue_.Entries()) {
    paths << QString::fromStdString(skin_folder_ + skin.DefFile);
    if (const FrameThumbnail* drawn = thumbnails_->Frame(skin.DefFile);
        drawn != nullptr && !drawn->picturePath.empty()) {
      paths << QString::fromStdString(drawn->picturePath);
    }
  }
  QStringList fresh;
  const QStringList watched = frame_watcher_->files() + frame_watcher_->directories();
  for (const QString& path : paths) {
    // A file replaced by a rename leaves the watch; it is taken up again here.
    if (!watched.contains(path) && QFileInfo::exists(path)) {
      fresh << path;
    }
  }
  if (!fresh.isEmpty()) {
    frame_watcher_->addPaths(fresh);
  }
}

void TFrmOrnalume_Main::ShowFrameThumbnail(const QString& defFile) {
  const FrameThumbnail* drawn = thumbnails_->Frame(defFile.toStdString());
  const QIcon icon =
      drawn != nullptr && drawn->drawn
          ? IconOf(drawn->image, QSize(ThumbnailLoader::kFrameWidth, ThumbnailLoader::kFrameHeight))
          : QIcon();
  QTreeWidgetItem* root = tree_->topLevelItem(0);
  for (int i = 0; root != nullptr && i < root->childCount(); ++i) {
    QTreeWidgetItem* node = root->child(i);
    const FrameSkin* skin = catalogue_.Find(FrameTreeWidget::NodeRef(node));
    const std::string nodeFile = skin != nullptr ? skin->DefFile : std::string();
    if (nodeFile == defFile.toStdString()) {
      node->setIcon(0, icon);
    }
  }
  if (!defFile.isEmpty()) {
    WatchFrameFiles();  // its picture is known now
  }
}

}  // namespace ornalume
