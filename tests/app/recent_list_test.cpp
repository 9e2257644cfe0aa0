// SPDX-License-Identifier: MIT
#include "app/recent_list.h"

#include <gtest/gtest.h>

#include "app/settings_store.h"
#include "support/temp_folder.h"

namespace ornalume {
namespace {

// Tests the recent-entry lists kept in the settings store as numbered text values (P1, P2, and so
// on). The fixture gives each test a store in a temporary file under kOrnalumeBaseKey. Seed writes
// numbered values, and Stored reads them back with a marker for any that are missing.
// LoadRecentList fills a RecentListModel from the store. StoreRecentList puts a text first, drops
// its duplicate and rewrites every number up to the limit.
class RecentListTest : public ::testing::Test {
 protected:
  RecentListTest() : store_(temp_.Path("Ornalume.reg")) { store_.SetBaseKey(std::string(kOrnalumeBaseKey)); }

  void Seed(const std::vector<std::string>& values) {
    // Numbers start at 1, so values[0] goes to P1.
    for (size_t i = 0; i < values.size(); ++i) {
      store_.WriteString("", RecentValueName("P", static_cast<int>(i) + 1), values[i]);
    }
  }
  std::vector<std::string> Stored(int count) {
    std::vector<std::string> values;
    for (int i = 1; i <= count; ++i)
      values.push_back(store_.ReadString("", RecentValueName("P", i), "<missing>"));
    return values;
  }

  testing::TempFolder temp_;
  TZTRegistryControl store_;
  RecentListModel box_;
};

TEST_F(RecentListTest, LoadSkipsEmptyNumbersWithoutGaps) {
  Seed({"A", "", "B"});
  // A stale item shows that loading replaces the list rather than appending to it.
  box_.items = {"stale"};
  LoadRecentList(box_, store_, 10, "", "P");
  // The empty P2 is skipped and B moves up, leaving no gap; the edit text takes the first item.
  EXPECT_EQ(box_.items, (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(box_.edit_text, "A");

  // A count of 0 reads nothing and clears the edit text.
  LoadRecentList(box_, store_, 0, "", "P");
  EXPECT_TRUE(box_.items.empty());
  EXPECT_EQ(box_.edit_text, "");
  EXPECT_EQ(RecentValueName("RecentName", 10), "RecentName10");
  // Numbers carry no padding: P100, not P0100.
  EXPECT_EQ(RecentValueName("P", 100), "P100");
}

struct StoreCase {
  const char* name;
  std::vector<std::string> before;
  const char* text;
  bool case_sensitive;
  std::vector<std::string> items;  // afterwards
};

void PrintTo(const StoreCase& c, std::ostream* os) {
  *os << c.name;
}

class StoreRecentListTest : public RecentListTest, public ::testing::WithParamInterface<StoreCase> {};

TEST_P(StoreRecentListTest, PutsTheTextFirstAndRewritesAllNumbers) {
  const StoreCase& c = GetParam();
  Seed(c.before);
  LoadRecentList(box_, store_, 10, "", "P");
  StoreRecentList(box_, store_, c.text, c.case_sensitive, "P", "", 10);
  EXPECT_EQ(box_.items, c.items);
  EXPECT_EQ(box_.edit_text, c.text);
  std::vector<std::string> expected = c.items;
  expected.resize(10);  // the numbers beyond the list are blanked, not deleted
  EXPECT_EQ(Stored(10), expected);
}

const std::vector<std::string> kTen = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"};

INSTANTIATE_TEST_SUITE_P(
    Cases, StoreRecentListTest,
    ::testing::Values(
        StoreCase{"FirstOnEmpty", {}, "new", true, {"new"}},
        StoreCase{
            "FullListDropsOldest", kTen, "new", true, {"new", "1", "2", "3", "4", "5", "6", "7", "8", "9"}},
        StoreCase{"ThirdMovesToTop", {"a", "b", "c", "d"}, "c", true, {"c", "a", "b", "d"}},
        StoreCase{
            "CaseInsensitiveReplaces", {"x", "C:/Photos", "y"}, "c:/photos", false, {"c:/photos", "x", "y"}},
        StoreCase{"CaseSensitiveKeepsBoth", {"x", "Gold", "y"}, "gold", true, {"gold", "x", "Gold", "y"}},
        StoreCase{"NonAsciiComparedExactly", {"x", "金色"}, "金色", false, {"金色", "x"}}));

TEST_F(RecentListTest, TextAlreadyFirstOrEmptyWritesNothing) {
  Seed({"Gold", "Wood"});
  LoadRecentList(box_, store_, 10, "", "P");
  // The raw file bytes are kept to show that neither call below writes.
  const std::string before = temp_.Read("Ornalume.reg");
  StoreRecentList(box_, store_, "gold", false, "P", "", 10);  // same as the first, ignoring case
  StoreRecentList(box_, store_, "", true, "P", "", 10);
  EXPECT_EQ(temp_.Read("Ornalume.reg"), before);
  EXPECT_EQ(box_.items, (std::vector<std::string>{"Gold", "Wood"}));
  // Case-sensitive: a first item that differs in case is another entry.
  StoreRecentList(box_, store_, "gold", true, "P", "", 10);
  // The new spelling is added first and Gold stays.
  EXPECT_EQ(box_.items, (std::vector<std::string>{"gold", "Gold", "Wood"}));
}

}  // namespace
}  // namespace ornalume
