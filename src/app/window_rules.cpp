// SPDX-License-Identifier: MIT
#include "app/window_rules.h"

#include <cmath>

namespace ornalume {

int DefaultUpperPaneHeight(int workAreaHeight) {
  return workAreaHeight / 7;
}

int ClampUpperPaneHeight(int height, int workAreaHeight) {
  if (height < kMinUpperPaneHeight) {
    return kMinUpperPaneHeight;
  }
  if (height > workAreaHeight - kLowerPaneReserve) {
    return workAreaHeight - kLowerPaneReserve;
  }
  return height;
}

int SplitColumnWidth(int innerWidth) {
  // lrint follows the default rounding mode, which sends halves to the even neighbour.
  return static_cast<int>(std::lrint(0.32 * innerWidth));
}

int ColumnAtX(int x, std::span<const int> widths) {
  int edge = 0;
  for (size_t i = 0; i < widths.size(); ++i) {
    edge += widths[i];
    if (x <= edge) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

std::string HoverHintText(const PhotoRow& row, int column) {
  switch (column) {
    case 0:
      return row.Folder;
    case 1:
      return row.FileName;
    case 2:
      return row.FrameText;
    case 3: {
      // The reason is the point of the hint: a failure says why; a saved photo says something
      // only when there is more to it (its name not the one asked for, its metadata unread).
      std::string hint = row.ResultText == kResultSaved ? std::string() : row.ResultText;
      if (!row.ResultReason.empty())
        hint += (hint.empty() ? "" : ": ") + row.ResultReason;
      if (!row.Note.empty())
        hint += (hint.empty() ? "" : "; ") + row.Note;
      return hint;
    }
    default:
      return {};
  }
}

std::string FileIndexText(int selectedIndex, int rowCount) {
  return std::to_string(selectedIndex + 1) + "/" + std::to_string(rowCount);
}

}  // namespace ornalume
