// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/collation.h"
#include "platform/gbk_text.h"

namespace ornalume {
namespace {

TEST(GbkTextTest, ConvertsBothWays) {
  // "金色边框" in GBK.
  const std::string gbk = "\xbd\xf0\xc9\xab\xb1\xdf\xbf\xf2";
  EXPECT_EQ(GbkToUtf8(gbk), "金色边框");
  EXPECT_EQ(Utf8ToGbk("金色边框"), gbk);
  EXPECT_EQ(GbkToUtf8("Wood 01"), "Wood 01");
  EXPECT_EQ(GbkToUtf8(""), "");
  // Outside GBK but inside GB18030: survives the round trip.
  EXPECT_EQ(GbkToUtf8(Utf8ToGbk("😀 é")), "😀 é");
  // A lead byte without its trail byte does not swallow the following text.
  EXPECT_NE(GbkToUtf8("\xbd").find("\xEF\xBF\xBD"), std::string::npos);
}

TEST(CollationTest, OrdersNamesAsTheChineseUserLocaleDoes) {
  Collation collation;
  std::vector<std::string> names = {"b", "中国", "A", "** b", "10", "阿", "a", "Z"};
  std::sort(names.begin(), names.end(),
            [&](const std::string& x, const std::string& y) { return collation.LessIgnoreCase(x, y); });
  // Marker first, then digits, Chinese by pinyin (阿 "a" before 中 "zhong"; ICU's zh order puts
  // Han before Latin), then letters (lower case before upper when otherwise equal).
  EXPECT_EQ(names, (std::vector<std::string>{"** b", "10", "阿", "中国", "a", "A", "b", "Z"}));
  EXPECT_EQ(collation.CompareIgnoreCase("Gold", "gold"), 0);
  EXPECT_NE(collation.Compare("Gold", "gold"), 0);
  EXPECT_LT(collation.CompareIgnoreCase("a", "B"), 0);
  EXPECT_LT(collation.CompareIgnoreCase("北京", "上海"), 0);  // bei before shang
}

}  // namespace
}  // namespace ornalume
