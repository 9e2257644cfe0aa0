// SPDX-License-Identifier: MIT
#pragma once

#include <memory>
#include <string_view>

#include <unicode/uversion.h>

U_NAMESPACE_BEGIN
class Collator;
U_NAMESPACE_END

namespace ornalume {

// The user-locale ordering of names, for a Chinese user: Chinese by pinyin, Latin letters in
// dictionary order, punctuation (such as the favourites' "** " marker) before digits and letters.
// The caller owns the object; it holds two ICU collators and is not shared between threads.
class Collation {
 public:
  Collation();
  ~Collation();
  Collation(const Collation&) = delete;
  Collation& operator=(const Collation&) = delete;

  // Negative, zero or positive. Ignores letter case ("a" equals "A").
  int CompareIgnoreCase(std::string_view a, std::string_view b) const;
  // Letter case decides only between names that are otherwise equal.
  int Compare(std::string_view a, std::string_view b) const;

  // A strict weak order for sorting without regard to case, with the case-sensitive order and
  // then the bytes as tie-breaks so that the result never depends on the input order.
  bool LessIgnoreCase(std::string_view a, std::string_view b) const;

 private:
  std::unique_ptr<icu::Collator> ignore_case_;
  std::unique_ptr<icu::Collator> with_case_;
};

}  // namespace ornalume
