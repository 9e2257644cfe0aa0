// SPDX-License-Identifier: MIT
#include "platform/gbk_text.h"

#include <unicode/ucnv.h>

#include <vector>

namespace ornalume {

namespace {

// Uses ICU's one-shot ucnv_convert. Empty input returns early without calling ICU. Any failure
// other than a first buffer overflow returns an empty string, which callers cannot tell apart from
// empty input.
std::string Convert(const char* to, const char* from, std::string_view text) {
  if (text.empty())
    return {};
  UErrorCode status = U_ZERO_ERROR;
  // Worst case: every input byte becomes a 4-byte sequence.
  std::vector<char> out(text.size() * 4 + 4);
  int32_t length = ucnv_convert(to, from, out.data(), static_cast<int32_t>(out.size()), text.data(),
                                static_cast<int32_t>(text.size()), &status);
  if (status == U_BUFFER_OVERFLOW_ERROR) {
    status = U_ZERO_ERROR;
    // On overflow ICU reports the full length it needs. Resizing to that plus one byte leaves room
    // for a terminating NUL, so the second call fits.
    out.resize(static_cast<size_t>(length) + 1);
    length = ucnv_convert(to, from, out.data(), static_cast<int32_t>(out.size()), text.data(),
                          static_cast<int32_t>(text.size()), &status);
  }
  if (U_FAILURE(status))
    return {};
  return std::string(out.data(), static_cast<size_t>(length));
}

}  // namespace

std::string GbkToUtf8(std::string_view gbk) {
  return Convert("UTF-8", "GB18030", gbk);
}

std::string Utf8ToGbk(std::string_view utf8) {
  return Convert("GB18030", "UTF-8", utf8);
}

}  // namespace ornalume
