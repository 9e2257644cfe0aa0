// SPDX-License-Identifier: MIT
#include "app/photo_list.h"

#include "platform/paths.h"

#include <set>

namespace ornalume {

void KeepShownSettings(PhotoEntry& entry, const ShownPhotoSettings& shown) {
  if (entry.HasSettings)
    return;
  entry.RotateIndex = shown.RotateIndex;
  entry.Frame = shown.Frame;
  entry.Logo = shown.Logo;
  entry.HasSettings = true;
}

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

int PhotoList::Remove(int index) {
  if (index < 0 || index >= Count())
    return Empty() ? -1 : index;
  rows_.erase(rows_.begin() + index);
  if (rows_.empty())
    return -1;
  return index < Count() ? index : Count() - 1;
}

PhotoList::CompactResult PhotoList::Compact(int selected, const PathCompareFn& compare) {
  const bool hadSelection = selected >= 0 && selected < Count();
  const uint64_t selectedId = hadSelection ? rows_[static_cast<size_t>(selected)].Id : 0;
  const std::string selectedPath =
      hadSelection ? rows_[static_cast<size_t>(selected)].FullPath() : std::string();
  uint64_t candidateId = 0;
  bool found = false;
  std::vector<PhotoRow> kept;
  kept.reserve(rows_.size());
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
  rows_.assign(std::make_move_iterator(kept.rbegin()), std::make_move_iterator(kept.rend()));
  CompactResult result;
  if (!hadSelection || rows_.empty())
    return result;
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

void PhotoList::ClearResults() {
  for (PhotoRow& row : rows_) {
    row.ResultText.clear();
    row.ResultReason.clear();
    row.Note.clear();
  }
}

}  // namespace ornalume
