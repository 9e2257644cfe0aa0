// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace ornalume {

class TZTRegistryControl;

// What an editable drop-down of recent entries shows: its items, newest first, and its edit text.
// A window binds a combo box to it; the engine keeps it in step with the stored values.
struct RecentListModel {
  std::vector<std::string> items;
  std::string edit_text;
};

// The value name of entry `number` (1-based): prefix + the number with at least two digits.
std::string RecentValueName(std::string_view prefix, int number);

// Fills the model from prefix + 01 .. prefix + count; empty or missing numbers leave no gap.
void LoadRecentList(RecentListModel& box, TZTRegistryControl& store, int count, std::string_view sub_key,
                    std::string_view prefix);

// Puts `text` first (dropping its duplicates and, past `max_count`, the oldest entries) and writes
// the whole list back, blanking the numbers beyond it. Nothing happens when `text` is empty or is
// already the first item. Without `case_sensitive`, ASCII letters compare regardless of case.
void StoreRecentList(RecentListModel& box, TZTRegistryControl& store, std::string_view text,
                     bool case_sensitive, std::string_view prefix, std::string_view sub_key, int max_count);

// The same with the caller's own test of which entries count as `text` (e.g. one folder).
using SameEntryFn = std::function<bool(const std::string& entry, const std::string& text)>;
void StoreRecentListMatching(RecentListModel& box, TZTRegistryControl& store, std::string_view text,
                             const SameEntryFn& same_entry, std::string_view prefix, std::string_view sub_key,
                             int max_count);

}  // namespace ornalume
