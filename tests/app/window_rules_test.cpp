// SPDX-License-Identifier: MIT
#include "app/window_rules.h"

#include <gtest/gtest.h>

#include <vector>

namespace ornalume {
namespace {

TEST(UpperPaneHeight, ClampsLowerBoundFirst) {
  struct Case {
    int height, workArea, expected;
  };
  const Case cases[] = {
      {10, 1000, 74},                    // too small
      {74, 1000, 74},                    // the bound itself
      {700, 1000, 700},                  // exactly work area - 300
      {701, 1000, 700},                  // too large
      {5000, 1000, 700}, {50, 350, 74},  // both bounds broken: the lower one is tested first and wins
      {100, 350, 50},                    // above the (smaller) upper bound only
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ClampUpperPaneHeight(c.height, c.workArea), c.expected) << c.height << " on " << c.workArea;
  }
  EXPECT_EQ(DefaultUpperPaneHeight(1000), 142);
}

TEST(ListColumns, SplitWidthAndColumnUnderPointer) {
  EXPECT_EQ(SplitColumnWidth(1000), 320);
  EXPECT_EQ(SplitColumnWidth(999), 320);  // 319.68
  EXPECT_EQ(SplitColumnWidth(998), 319);  // 319.36
  EXPECT_EQ(SplitColumnWidth(0), 0);

  const std::vector<int> widths{135, 320, 320, 200};
  EXPECT_EQ(ColumnAtX(0, widths), 0);
  EXPECT_EQ(ColumnAtX(135, widths), 0);  // an edge belongs to the column it closes
  EXPECT_EQ(ColumnAtX(136, widths), 1);
  EXPECT_EQ(ColumnAtX(775, widths), 2);
  EXPECT_EQ(ColumnAtX(975, widths), 3);
  EXPECT_EQ(ColumnAtX(976, widths), -1);
}

TEST(ListColumns, HoverHintPerColumn) {
  PhotoRow row;
  row.Folder = "/photos/";
  row.FileName = "a.jpg";
  row.FrameText = "Oak";
  row.ResultText = std::string(kResultSaveFailed);
  EXPECT_EQ(HoverHintText(row, 0), "/photos/");
  EXPECT_EQ(HoverHintText(row, 1), "a.jpg");
  EXPECT_EQ(HoverHintText(row, 2), "Oak");
  EXPECT_EQ(HoverHintText(row, 3), std::string(kResultSaveFailed));
  EXPECT_EQ(HoverHintText(row, -1), "");
  row.ResultText = std::string(kResultSaved);
  EXPECT_EQ(HoverHintText(row, 3), "");  // a saved row gives no hint
  row.ResultReason = "原照片已保留, 另存为新文件名";
  EXPECT_EQ(HoverHintText(row, 3), "原照片已保留, 另存为新文件名");
  row.ResultText = std::string(kResultLoadFailed);
  row.ResultReason = "文件不存在";
  EXPECT_EQ(HoverHintText(row, 3), "载入图片失败: 文件不存在");
  row.ResultText = std::string(kResultSaved);
  row.ResultReason.clear();
  row.Note = "元数据无法读取";
  EXPECT_EQ(HoverHintText(row, 3), "元数据无法读取");
}

TEST(StatusTexts, IndexPane) {
  EXPECT_EQ(FileIndexText(-1, 0), "0/0");
  EXPECT_EQ(FileIndexText(-1, 3), "0/3");
  EXPECT_EQ(FileIndexText(2, 3), "3/3");
}

}  // namespace
}  // namespace ornalume
