// SPDX-License-Identifier: MIT
#include "platform/collation.h"

#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/stringpiece.h>

#include <stdexcept>

namespace ornalume {

namespace {

// Throws when ICU has no "zh" collation, so constructing a Collation fails instead of sorting by
// bytes.
std::unique_ptr<icu::Collator> MakeCollator(icu::Collator::ECollationStrength strength) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::Collator> collator(icu::Collator::createInstance(icu::Locale("zh"), status));
  if (U_FAILURE(status) || !collator)
    throw std::runtime_error("the collation for Chinese is not available");
  // SECONDARY strength ignores case differences; TERTIARY tells them apart.
  collator->setStrength(strength);
  return collator;
}

int Sign(UCollationResult r) {
  return r == UCOL_LESS ? -1 : r == UCOL_GREATER ? 1 : 0;
}

int CompareWith(const icu::Collator& collator, std::string_view a, std::string_view b) {
  UErrorCode status = U_ZERO_ERROR;
  UCollationResult r =
      collator.compareUTF8(icu::StringPiece(a.data(), static_cast<int32_t>(a.size())),
                           icu::StringPiece(b.data(), static_cast<int32_t>(b.size())), status);
  // On an ICU error the result falls back to a plain byte comparison.
  if (U_FAILURE(status))
    return a.compare(b) < 0 ? -1 : a == b ? 0 : 1;
  return Sign(r);
}

}  // namespace

Collation::Collation()
    : ignore_case_(MakeCollator(icu::Collator::SECONDARY)),
      with_case_(MakeCollator(icu::Collator::TERTIARY)) {}

Collation::~Collation() = default;

int Collation::CompareIgnoreCase(std::string_view a, std::string_view b) const {
  return CompareWith(*ignore_case_, a, b);
}

int Collation::Compare(std::string_view a, std::string_view b) const {
  return CompareWith(*with_case_, a, b);
}

// Three levels give std::sort a strict weak order: "abc" and "ABC" tie without case, then the
// case-aware compare decides, and only byte-equal texts compare equal.
bool Collation::LessIgnoreCase(std::string_view a, std::string_view b) const {
  if (int r = CompareIgnoreCase(a, b); r != 0)
    return r < 0;
  if (int r = Compare(a, b); r != 0)
    return r < 0;
  return a < b;
}

}  // namespace ornalume
