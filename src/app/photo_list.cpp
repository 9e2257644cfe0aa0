// SPDX-License-Identifier: MIT
#include "app/photo_list.h"

#include "platform/paths.h"

#include <algorithm>
#include <array>
#include <set>

namespace ornalume {

// Once HasSettings is set, every later call does nothing. The first shown state a photo is worked
// on in therefore sticks until ChooseFrameForPhoto's root case clears the flag.
void KeepShownSettings(PhotoEntry& entry, const ShownPhotoSettings& shown) {
  if (entry.HasSettings)
    return;
  entry.RotateIndex = shown.RotateIndex;
  entry.Frame = shown.Frame;
  entry.Logo = shown.Logo;
  entry.HasSettings = true;
}

// The root case clears only Frame and the flag; rotation and logo keep their old values but count
// for nothing until KeepShownSettings copies over them again. Otherwise Frame is assigned after
// KeepShownSettings, so the new choice also replaces the frame of an entry that already had
// settings, which KeepShownSettings leaves untouched.
void ChooseFrameForPhoto(PhotoEntry& entry, const ShownPhotoSettings& shown, bool photoShown) {
  if (shown.Frame == kFrameUnassigned) {
    entry.Frame = kFrameUnassigned;
    entry.HasSettings = false;
    return;
  }
  if (photoShown)
    KeepShownSettings(entry, shown);
  entry.Frame = shown.Frame;
}

// Example: the defaults have logo 2 at position 3. An entry with logo 2 at position 5 counts as
// made by hand, but when both logos are kLogoNone a differing position does not.
bool MadeByHand(const PhotoEntry& entry, const ShownPhotoSettings& defaults) {
  if (!entry.HasSettings)
    return false;
  if (entry.Frame != defaults.Frame || entry.RotateIndex != defaults.RotateIndex ||
      entry.Logo.LogoIndex != defaults.Logo.LogoIndex)
    return true;
  return entry.Logo.LogoIndex != kLogoNone &&
         (entry.Logo.LogoPos != defaults.Logo.LogoPos || entry.Logo.LogoInPic != defaults.Logo.LogoInPic);
}

std::string PhotoSettingsText(const PhotoEntry& entry, const FrameCatalogue& catalogue,
                              const std::vector<std::string>& logoCaptions) {
  if (!entry.HasSettings)
    return "未设置: 处理时取缺省设置";
  static constexpr std::array<const char*, 4> kRotations = {"不旋转", "顺90度", "顺180度", "逆90度"};
  std::string frame = "随机";
  // kFrameNone gets its own caption and a catalogue hit gets its display name; any other value,
  // including one the catalogue lacks, keeps the initial caption.
  if (entry.Frame == kFrameNone)
    frame = "(无)";
  else if (const FrameSkin* skin = catalogue.Find(entry.Frame))
    frame = skin->DispName;
  std::string logo = kNoLogoCaption;
  // Index 0 is the drop-down's first item, so only indexes from 1 up to below the caption count
  // show a logo name; position captions exist for 0..7 only.
  if (entry.Logo.LogoIndex > 0 && static_cast<size_t>(entry.Logo.LogoIndex) < logoCaptions.size()) {
    logo = logoCaptions[static_cast<size_t>(entry.Logo.LogoIndex)];
    if (entry.Logo.LogoPos >= 0 && entry.Logo.LogoPos < 8)
      logo += std::string(", ") + kLogoPositionCaptions[entry.Logo.LogoPos];
    logo += entry.Logo.LogoInPic ? ", 图像上" : ", 边框上";
  }
  const bool rotationKnown = entry.RotateIndex >= 0 && entry.RotateIndex < 4;
  return "边框: " + frame + "\nLogo: " + logo +
         "\n旋转: " + (rotationKnown ? kRotations[static_cast<size_t>(entry.RotateIndex)] : "?");
}

// Scans back for the last folder boundary and splits after it. For example, "a/b/c.jpg" splits at
// 4 into folder "a/b/" (then normalised) and "c.jpg", while a path with no boundary gives an empty
// folder. The returned reference lasts only until rows_ next grows.
const PhotoRow& PhotoList::AddPhotoRow(std::string_view path) {
  size_t split = 0;
  for (size_t i = path.size(); i-- > 0;) {
    if (IsFolderBoundary(path[i])) {
      split = i + 1;
      break;
    }
  }
  PhotoRow row;
  row.Id = next_id_++;
  row.Folder = NormalizeFolderPath(path.substr(0, split));
  row.FileName = std::string(path.substr(split));
  rows_.push_back(std::move(row));
  return rows_.back();
}

int PhotoList::IndexOfId(uint64_t id) const {
  for (size_t i = 0; i < rows_.size(); ++i)
    if (rows_[i].Id == id)
      return static_cast<int>(i);
  return -1;
}

// An index out of range removes nothing. Example: with three rows, removing index 2 leaves two and
// returns 1, while removing index 0 returns 0, which is now the former second row.
int PhotoList::Remove(int index) {
  if (index < 0 || index >= Count())
    return Empty() ? -1 : index;
  rows_.erase(rows_.begin() + index);
  if (rows_.empty())
    return -1;
  return index < Count() ? index : Count() - 1;
}

PhotoList::CompactResult PhotoList::Compact(int selected, const PathCompareFn& compare) {
  // The selection is remembered by id and path before any row is moved, since indexes shift as
  // saved rows go.
  const bool hadSelection = selected >= 0 && selected < Count();
  const uint64_t selectedId = hadSelection ? rows_[static_cast<size_t>(selected)].Id : 0;
  const std::string selectedPath =
      hadSelection ? rows_[static_cast<size_t>(selected)].FullPath() : std::string();
  uint64_t candidateId = 0;
  bool found = false;
  std::vector<PhotoRow> kept;
  kept.reserve(rows_.size());
  // Walking from the end, found is set at the first unsaved row met whose path compares at or
  // after the selected one. Example: with paths x, m (saved and selected) and y, y is met first
  // and chosen, ending at index 1.
  for (size_t i = rows_.size(); i-- > 0;) {
    PhotoRow& row = rows_[i];
    if (row.ResultText == kResultSaved)
      continue;
    if (hadSelection && !found && compare(row.FullPath(), selectedPath) >= 0) {
      candidateId = row.Id;
      found = true;
    }
    kept.push_back(std::move(row));
  }
  // kept was filled back to front; its reverse iterators restore list order.
  rows_.assign(std::make_move_iterator(kept.rbegin()), std::make_move_iterator(kept.rend()));
  CompactResult result;
  if (!hadSelection || rows_.empty())
    return result;
  // The candidate is looked up by id because its index changed; with no candidate the last row is
  // taken.
  result.select = found ? IndexOfId(candidateId) : Count() - 1;
  result.sameAsBefore = rows_[static_cast<size_t>(result.select)].Id == selectedId;
  return result;
}

std::string ResultColumnText(const PhotoRow& row) {
  return row.Note.empty() ? row.ResultText : row.ResultText + " (" + row.Note + ")";
}

std::vector<std::string> PhotosNotListed(const PhotoList& list, const std::vector<std::string>& paths,
                                         int& skipped) {
  std::set<std::string> known;
  for (const PhotoRow& row : list.Rows())
    known.insert(FileIdentity(row.FullPath()));
  std::vector<std::string> fresh;
  skipped = 0;
  for (const std::string& path : paths) {
    // Inserting into the same set drops repeats within paths as well as paths already listed.
    // Example: paths p, q, p with q already listed give p alone and skipped 2.
    if (known.insert(FileIdentity(path)).second)
      fresh.push_back(path);
    else
      ++skipped;
  }
  return fresh;
}

std::string SkippedPhotosText(int skipped) {
  return skipped > 0 ? "已跳过" + std::to_string(skipped) + "个已在列表中的照片" : std::string();
}

int PhotoList::RemoveRows(const std::vector<int>& rows) {
  // ChoiceRows filters, sorts and removes repeats, so front() is the smallest index. Example: with
  // five rows, removing 3 and 4 leaves three rows and returns min(3, 2) = 2.
  std::vector<int> doomed = ChoiceRows(rows);
  if (doomed.empty())
    return -1;
  const int first = doomed.front();
  // From the end, so that the indexes still to go keep their meaning.
  for (auto it = doomed.rbegin(); it != doomed.rend(); ++it)
    rows_.erase(rows_.begin() + *it);
  if (rows_.empty())
    return -1;
  return std::min(first, Count() - 1);
}

std::vector<int> PhotoList::ChoiceRows(const std::vector<int>& selected) const {
  std::vector<int> rows;
  for (int row : selected)
    if (row >= 0 && row < Count())
      rows.push_back(row);
  std::sort(rows.begin(), rows.end());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  return rows;
}

void PhotoList::ApplyChoice(const std::vector<int>& rows, int shownRow, PhotoChoice choice,
                            const ShownPhotoSettings& shown, bool photoShown,
                            const ShownPhotoSettings& defaults) {
  for (int row : ChoiceRows(rows)) {
    PhotoEntry& e = Row(row).Entry;
    // A frame choice takes the ChooseFrameForPhoto path on the shown row, and on every row when it
    // is the root; photoShown counts for the shown row only.
    if (choice == PhotoChoice::Frame && (row == shownRow || shown.Frame == kFrameUnassigned)) {
      ChooseFrameForPhoto(e, shown, row == shownRow && photoShown);
      continue;
    }
    // The shown row takes what the window shows and other rows without settings take the defaults.
    // Either way, an entry that already has settings keeps them, and only the chosen field below
    // changes.
    if (row == shownRow) {
      KeepShownSettings(e, shown);
    } else if (!e.HasSettings) {
      KeepShownSettings(e, defaults);
    }
    switch (choice) {
      case PhotoChoice::Frame:
        e.Frame = shown.Frame;
        break;
      case PhotoChoice::Rotation:
        e.RotateIndex = shown.RotateIndex;
        break;
      case PhotoChoice::LogoName:
        e.Logo.LogoIndex = shown.Logo.LogoIndex;
        break;
      case PhotoChoice::LogoPos:
        e.Logo.LogoPos = shown.Logo.LogoPos;
        break;
      case PhotoChoice::LogoInPic:
        e.Logo.LogoInPic = shown.Logo.LogoInPic;
        break;
    }
  }
}

bool PhotoList::HasChoicesMadeByHand(const ShownPhotoSettings& defaults) const {
  return std::any_of(rows_.begin(), rows_.end(),
                     [&](const PhotoRow& row) { return MadeByHand(row.Entry, defaults); });
}

void PhotoList::ClearResults() {
  for (PhotoRow& row : rows_) {
    row.ResultText.clear();
    row.ResultReason.clear();
    row.Note.clear();
  }
}

}  // namespace ornalume
