// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ornalume {

// The pieces the program's own line-based text files (job files, presets) share: a value is the
// rest of its line after "=", written with backslash escapes so that any file name or text fits on
// one line and reads back byte for byte.

// Escapes backslash (\\), line feed (\n), carriage return (\r), tab (\t), every other control
// byte and every byte that is not part of well-formed UTF-8 (\xHH).
std::string EscapeValue(std::string_view raw);

// The inverse of EscapeValue; nullopt for a backslash that starts none of those escapes.
std::optional<std::string> UnescapeValue(std::string_view escaped);

// Whether the bytes are well-formed UTF-8 (no overlong forms, no surrogates, at most U+10FFFF).
bool IsWellFormedUtf8(std::string_view text);

// Reads whole numbers written in decimal (an optional '-'), nothing else; nullopt when the text
// is not one or lies outside low..high.
std::optional<int32_t> ParseRangedNumber(std::string_view text, int32_t low, int32_t high);

// "第 N 行: message": how a reader names the line a fault was found on.
std::string LineFault(int line, std::string_view message);

// Walks the lines of a text: a CR before the LF is dropped, a UTF-8 byte-order mark before the
// first line is skipped.
class LineReader {
 public:
  explicit LineReader(std::string_view text);
  // The next line, or false at the end.
  bool Next(std::string_view& line);
  int Number() const { return number_; }  // of the line Next gave last, from 1

 private:
  std::string_view rest_;
  int number_ = 0;
  bool done_ = false;
};

}  // namespace ornalume
