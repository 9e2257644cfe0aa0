// SPDX-License-Identifier: MIT
#include "app/keyed_text.h"

#include <charconv>

namespace ornalume {

namespace {

// The length of the well-formed UTF-8 sequence starting at `at`, or 0 when it is not one.
size_t Utf8SequenceLength(std::string_view text, size_t at) {
  // Callers must pass at < text.size(), since the lead byte is read without a bounds check. Only
  // the second byte has a narrowed range. For example, E0 80 80 is refused as overlong, and ED A0
  // 80 is refused as a surrogate.
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  if (lead < 0x80)
    return 1;
  size_t length = 0;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0)
      low = 0xA0;  // overlong
    if (lead == 0xED)
      high = 0x9F;  // surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0)
      low = 0x90;  // overlong
    if (lead == 0xF4)
      high = 0x8F;  // past U+10FFFF
  } else {
    // C0, C1 (overlong two-byte leads), F5 and higher, and stray continuation bytes are not valid
    // leads.
    return 0;
  }
  if (at + length > text.size())
    return 0;
  if (byte(at + 1) < low || byte(at + 1) > high)
    return 0;
  for (size_t i = 2; i < length; ++i) {
    if (byte(at + i) < 0x80 || byte(at + i) > 0xBF)
      return 0;
  }
  return length;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9')
    return c - '0';
  if (c >= 'a' && c <= 'f')
    return c - 'a' + 10;
  if (c >= 'A' && c <= 'F')
    return c - 'A' + 10;
  return -1;
}

}  // namespace

// The named escapes are handled first. Other control bytes and DEL go to \xHH, and so does each
// byte that does not start a complete sequence. For example, a lone 0xFF becomes "\xFF", while a
// whole multibyte character is copied unchanged. '=' and '"' need no escape, because only the
// first '=' splits a line.
std::string EscapeValue(std::string_view raw) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(raw.size());
  size_t i = 0;
  while (i < raw.size()) {
    const auto c = static_cast<unsigned char>(raw[i]);
    switch (c) {
      case '\\':
        out += "\\\\";
        ++i;
        continue;
      case '\n':
        out += "\\n";
        ++i;
        continue;
      case '\r':
        out += "\\r";
        ++i;
        continue;
      case '\t':
        out += "\\t";
        ++i;
        continue;
      default:
        break;
    }
    const size_t length = c < 0x20 || c == 0x7F ? 0 : Utf8SequenceLength(raw, i);
    if (length == 0) {
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
      ++i;
      continue;
    }
    out.append(raw.substr(i, length));
    i += length;
  }
  return out;
}

// \x needs exactly two hex digits, in either case. The result is not checked for UTF-8, so \xFF
// reads back as the raw byte.
std::optional<std::string> UnescapeValue(std::string_view escaped) {
  std::string out;
  out.reserve(escaped.size());
  for (size_t i = 0; i < escaped.size(); ++i) {
    if (escaped[i] != '\\') {
      out += escaped[i];
      continue;
    }
    if (++i >= escaped.size())
      return std::nullopt;
    switch (escaped[i]) {
      case '\\':
        out += '\\';
        break;
      case 'n':
        out += '\n';
        break;
      case 'r':
        out += '\r';
        break;
      case 't':
        out += '\t';
        break;
      case 'x': {
        if (i + 2 >= escaped.size())
          return std::nullopt;
        const int high = HexDigit(escaped[i + 1]);
        const int low = HexDigit(escaped[i + 2]);
        if (high < 0 || low < 0)
          return std::nullopt;
        out += static_cast<char>(high * 16 + low);
        i += 2;
        break;
      }
      default:
        return std::nullopt;
    }
  }
  return out;
}

bool IsWellFormedUtf8(std::string_view text) {
  size_t i = 0;
  while (i < text.size()) {
    const size_t length = Utf8SequenceLength(text, i);
    if (length == 0)
      return false;
    i += length;
  }
  return true;
}

// The value is parsed as 64-bit, so "3000000000" is refused by the range check rather than
// wrapping. Anything beyond int64 is refused by from_chars. Leading spaces and a '+' are refused,
// while "-0" gives 0.
std::optional<int32_t> ParseRangedNumber(std::string_view text, int32_t low, int32_t high) {
  if (text.empty() || text.front() == '+')
    return std::nullopt;
  int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value < low || value > high)
    return std::nullopt;
  return static_cast<int32_t>(value);
}

std::string LineFault(int line, std::string_view message) {
  return "第 " + std::to_string(line) + " 行: " + std::string(message);
}

// The mark is dropped only at the very start of the text.
LineReader::LineReader(std::string_view text) : rest_(text) {
  if (rest_.substr(0, 3) == "\xEF\xBB\xBF")
    rest_.remove_prefix(3);
}

// "a\nb\n" and "a\nb" both give two lines, "" gives none, and "\n" gives one empty line. Only a CR
// directly before the line end is removed.
bool LineReader::Next(std::string_view& line) {
  if (done_)
    return false;
  const size_t end = rest_.find('\n');
  line = rest_.substr(0, end);
  if (end == std::string_view::npos) {
    done_ = true;
    rest_ = {};
    // A text ending in a line feed has no line after it.
    if (line.empty())
      return false;
  } else {
    rest_.remove_prefix(end + 1);
  }
  if (!line.empty() && line.back() == '\r')
    line.remove_suffix(1);
  ++number_;
  return true;
}

}  // namespace ornalume
