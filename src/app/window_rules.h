// SPDX-License-Identifier: MIT
#pragma once

#include <span>
#include <string>

#include "app/photo_list.h"

namespace ornalume {

inline constexpr int kMinUpperPaneHeight = 74;
// Room the lower pane keeps below the upper pane on the work area.
inline constexpr int kLowerPaneReserve = 300;

// The stored pane height's default: a seventh of the work area.
int DefaultUpperPaneHeight(int workAreaHeight);

// The upper pane's height brought into 74 .. workAreaHeight - 300. The lower bound is tested
// first, so on a work area too small for both bounds the upper one wins.
int ClampUpperPaneHeight(int height, int workAreaHeight);

// Width of the file-name and of the frame column: 0.32 of the list's inner width, to the
// nearest integer with halves going to the even neighbour.
int SplitColumnWidth(int innerWidth);

// The column whose span holds x, from the running sums of the widths; -1 beyond the last.
int ColumnAtX(int x, std::span<const int> widths);

// The hover hint of a row's column: the column's text, nothing beyond the last column. The result
// column gives a failure with its reason, and for "v" only a note when there is one.
std::string HoverHintText(const PhotoRow& row, int column);

// The index pane: the selected row counted from 1 (0 with no selection), "/", the row count.
std::string FileIndexText(int selectedIndex, int rowCount);

}  // namespace ornalume
