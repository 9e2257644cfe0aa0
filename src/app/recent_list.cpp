// SPDX-License-Identifier: MIT
#include "app/recent_list.h"

#include <algorithm>
#include <cstdio>

#include "app/settings_store.h"
#include "platform/ascii_text.h"

namespace ornalume {

std::string RecentValueName(std::string_view prefix, int number) {
  char digits[16];
  // "%02d" pads to at least two digits and never truncates: 7 gives "07", 10 gives "10", 123 gives
  // "123"; sixteen bytes hold any int with its sign and the terminator.
  std::snprintf(digits, sizeof digits, "%02d", number);
  return std::string(prefix) + digits;
}

void LoadRecentList(RecentListModel& box, TZTRegistryControl& store, int count, std::string_view sub_key,
                    std::string_view prefix) {
  box.items.clear();
  box.edit_text.clear();
  // A missing number reads as "" through the fallback and is skipped like a stored blank, so
  // stored 01="a", 02="", 03="b" loads as {"a", "b"}.
  for (int i = 1; i <= count; ++i) {
    std::string item = store.ReadString(sub_key, RecentValueName(prefix, i), "");
    if (!item.empty())
      box.items.push_back(std::move(item));
  }
  // The edit text shows the newest entry; with no entries it stays empty.
  if (!box.items.empty())
    box.edit_text = box.items.front();
}

void StoreRecentList(RecentListModel& box, TZTRegistryControl& store, std::string_view text,
                     bool case_sensitive, std::string_view prefix, std::string_view sub_key, int max_count) {
  StoreRecentListMatching(
      box, store, text,
      [case_sensitive](const std::string& entry, const std::string& wanted) {
        return case_sensitive ? entry == wanted : EqualsIgnoreAsciiCase(entry, wanted);
      },
      prefix, sub_key, max_count);
}

void StoreRecentListMatching(RecentListModel& box, TZTRegistryControl& store, std::string_view text,
                             const SameEntryFn& same_entry, std::string_view prefix, std::string_view sub_key,
                             int max_count) {
  if (text.empty())
    return;
  const std::string wanted(text);
  auto same = [&](const std::string& item) { return same_entry(item, wanted); };
  // When the text already leads the list, nothing is written to the store at all.
  if (!box.items.empty() && same(box.items.front()))
    return;

  std::erase_if(box.items, same);
  // The ">=" leaves room for the insert below: with max_count 10 and ten items, one is dropped so
  // the list ends at ten. A max_count of zero or less empties the list, and the text still goes
  // in.
  while (!box.items.empty() && static_cast<int>(box.items.size()) >= max_count)
    box.items.pop_back();
  box.items.insert(box.items.begin(), std::string(text));
  box.edit_text = std::string(text);

  int number = 0;
  for (const std::string& item : box.items) {
    if (item.empty())
      continue;
    store.WriteString(sub_key, RecentValueName(prefix, ++number), item);
  }
  // Blanks the numbers past the list so a later load does not bring back entries of an earlier,
  // longer list: three items with max_count 10 blank 04 .. 10.
  while (number < max_count)
    store.WriteString(sub_key, RecentValueName(prefix, ++number), "");
}

}  // namespace ornalume
