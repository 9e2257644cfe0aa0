// SPDX-License-Identifier: MIT
// The frame tree, the logo groups and the rotation control of the main window.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <algorithm>

#include <stdexcept>
#include "library/frame_catalogue.h"
#include "library/logo_library.h"
#include "ui/engine_texts.h"
#include "ui/frame_tree_widget.h"
#include "ui/main_window.h"
#include "ui/photo_list_widget.h"
#include "ui/preview_view.h"
#include "ui/rename_dialog.h"
#include "ui/wait_cursor.h"

namespace ornalume {

namespace {

// Only the tree text carries the marker; DispName never does, so a rename starts from the bare
// name.
constexpr char kFavouriteMarker[] = "** ";

}  // namespace

QString TFrmOrnalume_Main::FrameNodeText(const FrameSkin& skin) const {
  return QString::fromStdString(skin.Love ? kFavouriteMarker + skin.DispName : skin.DispName);
}

// Each frame node stores its catalogue position plus one, so position 2 is stored as 3, and
// SelectedFramePosition undoes this with ref - 1. Sorting moves only the nodes, so the stored refs
// still point at catalogue positions.
void TFrmOrnalume_Main::FillFrameTree() {
  tree_->setUpdatesEnabled(false);
  {
    // Blocked so that removing the old items runs no frame-change handling.
    const QSignalBlocker block(tree_);
    tree_->clear();
  }
  auto* root = new QTreeWidgetItem({tr("边框列表")});
  root->setData(0, Qt::UserRole, kFrameNone);
  QList<QTreeWidgetItem*> frames;
  for (size_t i = 0; i < catalogue_.Count(); ++i) {
    auto* node = new QTreeWidgetItem({FrameNodeText(catalogue_.At(i))});
    node->setData(0, Qt::UserRole, static_cast<FrameRef>(i + 1));
    frames << node;
  }
  // Case-sensitive locale order: letters first, case only between names equal but for case, and
  // the favourite marker ahead of letters, digits and Chinese.
  std::stable_sort(frames.begin(), frames.end(), [this](const QTreeWidgetItem* a, const QTreeWidgetItem* b) {
    return collation_.Compare(a->text(0).toStdString(), b->text(0).toStdString()) < 0;
  });
  auto* none = new QTreeWidgetItem({tr("(无)")});
  none->setData(0, Qt::UserRole, kFrameNone);
  // Prepended after sorting, so "(无)" is always child 0 and the first frame is child 1.
  frames.prepend(none);
  root->addChildren(frames);
  {
    const QSignalBlocker block(tree_);
    tree_->addTopLevelItem(root);
    tree_->expandAll();
    tree_->setCurrentItem(nullptr);
  }
  tree_->setUpdatesEnabled(true);
  if (!catalogue_.Empty()) {
    QTreeWidgetItem* first = root->child(1);
    // Set before setCurrentItem, which runs outside the blocker, so any handling of that change
    // already sees this ref.
    current_frame_ref_ = FrameTreeWidget::NodeRef(first);
    tree_->setCurrentItem(first);
    tree_->setFocus();
  }
}

void TFrmOrnalume_Main::TreeView_FrameEffectChange(QTreeWidgetItem* node) {
  if (node == nullptr) {
    return;
  }
  // Frame nodes and "(无)" sit at level 1 and pick their ref. The root leaves the frame unassigned,
  // and the preview is redrawn for that only when the ref actually changes.
  if (FrameTreeWidget::NodeLevel(node) >= 1) {
    current_frame_ref_ = FrameTreeWidget::NodeRef(node);
  } else if (current_frame_ref_ != kFrameUnassigned) {
    current_frame_ref_ = kFrameUnassigned;
    RenderPreview(kFrameUnassigned, 0, 0, true);
  }
  const int row = SelectedRow();
  // With no photo selected, the choice is only remembered in current_frame_ref_.
  if (row < 0) {
    return;
  }
  RenderWithCurrentControls();
  FitPreviewZoom();
  ChooseFrameForPhoto(photos_.Row(row).Entry, ShownSettings(), photo_loaded_);
  ShowFrameName();
}

// The text stays empty while the photo is not loaded, when its frame is unassigned, or when the
// catalogue cannot find the ref. It is kept in FrameText, which OpenJob carries over.
void TFrmOrnalume_Main::ShowFrameName() {
  const int row = SelectedRow();
  if (row < 0) {
    return;
  }
  PhotoRow& r = photos_.Row(row);
  std::string text;
  if (photo_loaded_ && r.Entry.Frame != kFrameUnassigned) {
    if (r.Entry.Frame == kFrameNone) {
      text = "(无)";
    } else if (const FrameSkin* skin = catalogue_.Find(r.Entry.Frame)) {
      text = skin->DispName;
    }
  }
  r.FrameText = text;
  list_->topLevelItem(row)->setText(2, ShownFrameText(text));
}

// Rename and favourite are enabled only when a catalogue frame is selected; the root and any node
// SelectedFramePosition rejects disable both.
void TFrmOrnalume_Main::PopupMenu_FramePopup() {
  const int position = SelectedFramePosition();
  menu_rename_->setEnabled(position >= 0);
  menu_love_->setEnabled(position >= 0);
  if (position >= 0) {
    menu_love_->setText(catalogue_.At(static_cast<size_t>(position)).Love ? tr("取消\"我的最爱\"设置")
                                                                          : tr("设置为\"我的最爱\""));
  }
}

int TFrmOrnalume_Main::SelectedFramePosition() const {
  const QTreeWidgetItem* node = tree_->currentItem();
  const FrameRef ref = FrameTreeWidget::NodeRef(node);
  // Returns -1 for no node, the root, or a ref the catalogue cannot find. A node holding ref 3
  // gives position 2.
  if (node == nullptr || FrameTreeWidget::NodeLevel(node) < 1 || catalogue_.Find(ref) == nullptr) {
    return -1;
  }
  return ref - 1;
}

void TFrmOrnalume_Main::PopupMenu_Frame_LoveClick() {
  const int position = SelectedFramePosition();
  if (position < 0) {
    return;
  }
  FrameSkin& skin = catalogue_.At(static_cast<size_t>(position));
  skin.Love = !skin.Love;
  tree_->currentItem()->setText(0, FrameNodeText(skin));
  // The change stays in memory and on the node even when the side file cannot take it.
  const SideFileWrite written = WriteSideLove(skin_folder_, skin, skin.Love);
  if (!written.Ok()) {
    // The exception carries the side file's error text out of the handler.
    throw std::runtime_error(written.error);
  }
}

void TFrmOrnalume_Main::PopupMenu_Frame_RenameClick() {
  const int position = SelectedFramePosition();
  if (position < 0) {
    return;
  }
  // The reference is taken before the modal dialog; the catalogue is not refilled in between.
  FrameSkin& skin = catalogue_.At(static_cast<size_t>(position));
  std::string name;
  {
    TFrmOrnalume_Rename dialog(settings_, this);
    dialog.NewName()->setEditText(QString::fromStdString(skin.DispName));
    // Typing replaces the current name at once.
    dialog.NewName()->lineEdit()->selectAll();
    dialog.NewName()->setFocus();
    if (dialog.exec() != QDialog::Accepted) {
      return;
    }
    name = dialog.Name().toStdString();
  }
  skin.DispName = name;
  tree_->currentItem()->setText(0, FrameNodeText(skin));
  const SideFileWrite written = WriteSideDispName(skin_folder_, skin, skin.DispName);
  if (!written.Ok()) {
    throw std::runtime_error(written.error);
  }
}

// Index 0 is the no-logo caption, so three logo names give four entries. The stored logo and
// position are resolved against that count.
void TFrmOrnalume_Main::FillLogoControls(const std::vector<std::string>& logoNames) {
  default_logo_name_->clear();
  default_logo_name_->addItem(ShownText(kNoLogoCaption));
  for (const std::string& name : logoNames) {
    default_logo_name_->addItem(QString::fromStdString(name));
  }
  const int entries = default_logo_name_->count();
  const int32_t storedLogo = settings_.ReadInteger("", "Logo", kLogoNoSelection);
  const int32_t storedPos = settings_.ReadInteger("", "LogoPos", kLogoBottomRight);
  const LogoChoice defaults = ResolveLogoDefaults(entries, storedLogo, storedPos, true);
  default_logo_name_->setCurrentIndex(defaults.LogoIndex);
  default_logo_pos_->setCurrentIndex(defaults.LogoPos);
  current_logo_name_->clear();
  // The current-photo box gets the same items as the default box, so an index means the same logo
  // in both.
  for (int i = 0; i < entries; ++i) {
    current_logo_name_->addItem(default_logo_name_->itemText(i));
  }
  current_logo_name_->setCurrentIndex(default_logo_name_->currentIndex());
  current_logo_pos_->setCurrentIndex(default_logo_pos_->currentIndex());
  default_logo_in_pic_->setChecked(settings_.ReadBool("", "OnPic", true));
  current_logo_in_pic_->setChecked(default_logo_in_pic_->isChecked());
}

// field: 0 logo name, 1 position, 2 on-photo flag.
void TFrmOrnalume_Main::ApplyCurrentLogo(int field) {
  // Writes only the one changed field into the selected photo's entry. It does nothing while the
  // controls are being filled, with no selection, or before the photo has loaded.
  const int row = SelectedRow();
  if (!controls_ready_ || row < 0 || !photo_loaded_) {
    return;
  }
  const WaitCursor wait;
  PhotoEntry& e = photos_.Row(row).Entry;
  switch (field) {
    case 0:
      e.Logo.LogoIndex = current_logo_name_->currentIndex();
      break;
    case 1:
      e.Logo.LogoPos = current_logo_pos_->currentIndex();
      break;
    // Covers field 2 and any other value.
    default:
      e.Logo.LogoInPic = current_logo_in_pic_->isChecked();
      break;
  }
  KeepShownSettings(e, ShownSettings());
  RenderWithCurrentControls();
  // Draws at once, while the wait cursor is still shown.
  preview_->repaint();
}

void TFrmOrnalume_Main::ComboBox_CurrentLogoNameChange() {
  ApplyCurrentLogo(0);
}
void TFrmOrnalume_Main::ComboBox_CurrentLogoPosChange() {
  ApplyCurrentLogo(1);
}
void TFrmOrnalume_Main::CheckBox_CurrentLogoInPicClick() {
  ApplyCurrentLogo(2);
}

void TFrmOrnalume_Main::ComboBox_DefaultLogoNameChange() {
  if (!controls_ready_) {
    return;
  }
  // Stores the new default, copies it to the current box, and applies it to the selected photo
  // along the same path as picking on that box.
  settings_.WriteInteger("", "Logo", default_logo_name_->currentIndex());
  current_logo_name_->setCurrentIndex(default_logo_name_->currentIndex());
  ComboBox_CurrentLogoNameChange();
}

void TFrmOrnalume_Main::ComboBox_DefaultLogoPosChange() {
  if (!controls_ready_) {
    return;
  }
  settings_.WriteInteger("", "LogoPos", default_logo_pos_->currentIndex());
  current_logo_pos_->setCurrentIndex(default_logo_pos_->currentIndex());
  ComboBox_CurrentLogoPosChange();
}

void TFrmOrnalume_Main::CheckBox_DefaultLogoInPicClick() {
  if (!controls_ready_) {
    return;
  }
  settings_.WriteBool("", "OnPic", default_logo_in_pic_->isChecked());
  current_logo_in_pic_->setChecked(default_logo_in_pic_->isChecked());  // its own handler applies it
}

void TFrmOrnalume_Main::ComboBox_RotateIndexChange() {
  const int row = SelectedRow();
  if (row < 0 || !photo_loaded_) {
    return;
  }
  const WaitCursor wait;
  // Forced false; LoadPreviewPhoto sets it again only when the photo loads with the new rotation.
  photo_loaded_ = false;
  LoadPreviewPhoto(rotate_index_->currentIndex());
  if (photo_loaded_) {
    RenderWithCurrentControls();
    FitPreviewZoom();
    PhotoEntry& e = photos_.Row(row).Entry;
    // The rotation is kept in the entry only after a successful load.
    e.RotateIndex = rotate_index_->currentIndex();
    KeepShownSettings(e, ShownSettings());
  } else {
    // The load compared against the state forced above, so it did not switch the controls off.
    SetPhotoControlsEnabled(false);
  }
}

}  // namespace ornalume
