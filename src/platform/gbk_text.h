// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

namespace ornalume {

// Texts in frame definitions, side files and the hand-off file are bytes in the Chinese ANSI code
// page. Both directions go through GB18030, GBK's superset, so that every Unicode name survives
// a round trip. Bytes that are not valid GB18030 become U+FFFD.
std::string GbkToUtf8(std::string_view gbk);
std::string Utf8ToGbk(std::string_view utf8);

}  // namespace ornalume
