// SPDX-License-Identifier: MIT
#include "platform/ini_profile.h"

#include <filesystem>
#include <limits>

#include "platform/ascii_text.h"
#include "platform/atomic_file.h"
#include "platform/paths.h"

namespace ornalume {

namespace {

bool IsBlank(char c) {
  // Every control byte and the space count as blank. Because of the unsigned cast, lead and trail
  // bytes of multibyte text (128–255) never do.
  return static_cast<unsigned char>(c) <= 32;
}

std::string_view TrimView(std::string_view text) {
  while (!text.empty() && IsBlank(text.front()))
    text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back()))
    text.remove_suffix(1);
  return text;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9')
    return c - '0';
  c = AsciiLower(c);
  if (c >= 'a' && c <= 'f')
    return c - 'a' + 10;
  // -1 marks a non-hex character, and ParseIniInteger then rejects the whole text.
  return -1;
}

// What a trimmed line of the file is.
struct ParsedLine {
  enum Kind { kOther, kSection, kEntry } kind = kOther;
  std::string_view name;   // section or key name, trimmed
  std::string_view value;  // entry value, trimmed, quotes still on
};

ParsedLine ParseLine(std::string_view line) {
  ParsedLine parsed;
  std::string_view text = TrimView(line);
  if (text.empty())
    return parsed;
  // A '[' without a closing ']' takes the rest of the line as the name, since substr(0, npos)
  // keeps everything. Text after ']' is ignored.
  if (text.front() == '[') {
    text.remove_prefix(1);
    size_t close = text.find(']');
    parsed.kind = ParsedLine::kSection;
    parsed.name = TrimView(text.substr(0, close));
    return parsed;
  }
  // Only the first '=' splits, so "a=b=c" gives key "a" and value "b=c". A line without '=' is
  // kOther and is skipped by readers and by Set.
  size_t equals = text.find('=');
  if (equals == std::string_view::npos)
    return parsed;
  parsed.kind = ParsedLine::kEntry;
  parsed.name = TrimView(text.substr(0, equals));
  parsed.value = TrimView(text.substr(equals + 1));
  return parsed;
}

std::string_view Unquote(std::string_view value) {
  // Strips exactly one pair, and only when both ends match: "'x'" becomes x, but "\"x'" and a lone
  // quote stay as they are.
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front()) {
    value = value.substr(1, value.size() - 2);
  }
  return value;
}

// New lines follow the file's own break style. A file with no break at all, empty ones included,
// gets "\r\n".
std::string_view NewlineOf(const std::string& bytes) {
  if (bytes.find("\r\n") != std::string::npos)
    return "\r\n";
  if (bytes.find('\n') != std::string::npos)
    return "\n";
  return "\r\n";
}

// A line break inside a value would split it into two lines of the file.
std::string SingleLine(std::string_view value) {
  std::string line(value);
  for (char& c : line) {
    if (c == '\r' || c == '\n')
      c = ' ';
  }
  return line;
}

}  // namespace

// Examples: "$1F" gives 31; "-2147483648" fits because the negative limit is 2^31; "2147483648"
// exceeds 2^31 - 1 and gives the fallback; "-0x10" gives -16; "x" alone leaves no digits and gives
// the fallback.
int32_t ParseIniInteger(std::string_view text, int32_t fallback) {
  while (!text.empty() && IsBlank(text.front()))
    text.remove_prefix(1);
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  int base = 10;
  if (!text.empty() && (text.front() == '$' || text.front() == 'x' || text.front() == 'X')) {
    base = 16;
    text.remove_prefix(1);
  } else if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    text.remove_prefix(2);
  }
  if (text.empty())
    return fallback;
  // Magnitude limit: 2^31 for a negative number, 2^31 - 1 otherwise.
  const int64_t limit = negative ? int64_t{1} << 31 : std::numeric_limits<int32_t>::max();
  int64_t magnitude = 0;
  for (char c : text) {
    int digit = base == 16 ? HexDigit(c) : (c >= '0' && c <= '9' ? c - '0' : -1);
    if (digit < 0)
      return fallback;
    magnitude = magnitude * base + digit;
    // Checking after every digit keeps magnitude at most 2^31 before the next multiply. The
    // largest intermediate value, 2^31 * 16 + 15, fits easily in int64.
    if (magnitude > limit)
      return fallback;
  }
  return static_cast<int32_t>(negative ? -magnitude : magnitude);
}

IniProfile::IniProfile(std::string bytes) : bytes_(std::move(bytes)) {}

IniProfile IniProfile::Load(const std::string& path) {
  std::optional<std::string> bytes = ReadWholeFile(path);
  return IniProfile(bytes ? std::move(*bytes) : std::string());
}

// A final line without a break gets next == size. A '\r' just before '\n' is left out of [begin,
// end) but stays inside next. Empty bytes give no lines.
std::vector<IniProfile::Line> IniProfile::SplitLines() const {
  std::vector<Line> lines;
  size_t begin = 0;
  while (begin < bytes_.size()) {
    size_t newline = bytes_.find('\n', begin);
    size_t next = newline == std::string::npos ? bytes_.size() : newline + 1;
    size_t end = newline == std::string::npos ? bytes_.size() : newline;
    if (end > begin && bytes_[end - 1] == '\r')
      --end;
    lines.push_back(Line{begin, end, next});
    begin = next;
  }
  return lines;
}

// Searches only the first section whose name matches. Within it the first matching key counts, and
// later duplicates of the key or the section are never read.
std::optional<std::string> IniProfile::Find(std::string_view section, std::string_view key) const {
  section = TrimView(section);
  key = TrimView(key);
  bool in_section = false;
  bool seen_section = false;
  for (const Line& line : SplitLines()) {
    ParsedLine parsed = ParseLine(std::string_view(bytes_).substr(line.begin, line.end - line.begin));
    if (parsed.kind == ParsedLine::kSection) {
      // Only the first section of that name is searched, as the private-profile functions do.
      if (seen_section) {
        if (in_section)
          break;
        continue;
      }
      in_section = EqualsIgnoreAsciiCase(parsed.name, section);
      seen_section = in_section;
    } else if (in_section && parsed.kind == ParsedLine::kEntry && EqualsIgnoreAsciiCase(parsed.name, key)) {
      // The cut to kIniValueLimit happens after unquoting. A value written as "" therefore becomes
      // empty and reads as missing.
      std::string_view value = Unquote(parsed.value).substr(0, kIniValueLimit);
      if (value.empty())
        return std::nullopt;
      return std::string(value);
    }
  }
  return std::nullopt;
}

std::string IniProfile::ReadString(std::string_view section, std::string_view key,
                                   std::string_view fallback) const {
  std::optional<std::string> value = Find(section, key);
  return value ? std::move(*value) : std::string(fallback);
}

int32_t IniProfile::ReadInteger(std::string_view section, std::string_view key, int32_t fallback) const {
  std::optional<std::string> value = Find(section, key);
  return value ? ParseIniInteger(*value, fallback) : fallback;
}

bool IniProfile::ReadBool(std::string_view section, std::string_view key, bool fallback) const {
  // Any nonzero integer is true. A non-numeric value such as "yes" fails to parse, so the caller's
  // fallback decides.
  return ReadInteger(section, key, fallback ? 1 : 0) != 0;
}

void IniProfile::Set(std::string_view section, std::string_view key, std::string_view value) {
  const std::string_view newline = NewlineOf(bytes_);
  const std::string clean_value = SingleLine(value);
  section = TrimView(section);
  key = TrimView(key);

  const std::vector<Line> lines = SplitLines();
  bool in_section = false;
  // Set first to the matching header line, then moved to each later non-blank line. A new key
  // therefore lands after the section's last content and before its trailing blank lines.
  std::optional<size_t> last_in_section;  // index of the section's last non-blank line
  for (size_t i = 0; i < lines.size(); ++i) {
    const Line& line = lines[i];
    ParsedLine parsed = ParseLine(std::string_view(bytes_).substr(line.begin, line.end - line.begin));
    if (parsed.kind == ParsedLine::kSection) {
      // Reaching the next header after the matched section ends the search. Like Find, only the
      // first section of that name is edited.
      if (last_in_section)
        break;
      in_section = EqualsIgnoreAsciiCase(parsed.name, section);
      if (in_section)
        last_in_section = i;
      continue;
    }
    if (!in_section)
      continue;
    if (parsed.kind == ParsedLine::kEntry && EqualsIgnoreAsciiCase(parsed.name, key)) {
      // Keep the key as the file spells it; only the value changes.
      std::string replacement = std::string(parsed.name) + "=" + clean_value;
      // Only [begin, end) is replaced, so the line's own break survives. Leading blanks and quotes
      // around the old value are not kept.
      bytes_.replace(line.begin, line.end - line.begin, replacement);
      return;
    }
    if (!TrimView(std::string_view(bytes_).substr(line.begin, line.end - line.begin)).empty()) {
      last_in_section = i;
    }
  }

  std::string entry = std::string(key) + "=" + clean_value;
  if (last_in_section) {
    const Line& after = lines[*last_in_section];
    // A last line with no break has next == end. A lone trailing '\r' leaves next > end, which is
    // why '\n' is tested. Example: "[a]\r\nk=1" plus key j gives "[a]\r\nk=1\r\nj=v\r\n".
    const bool has_break = after.next > after.end && bytes_[after.next - 1] == '\n';
    if (!has_break) {  // the last line of the file has no line break yet
      bytes_.insert(after.next, std::string(newline) + entry + std::string(newline));
    } else {
      bytes_.insert(after.next, entry + std::string(newline));
    }
    return;
  }
  // A new section starts on a fresh line. Example: an empty profile with Set("s", "k", "v")
  // becomes "[s]\r\nk=v\r\n".
  if (!bytes_.empty() && bytes_.back() != '\n')
    bytes_ += newline;
  bytes_.append(1, '[').append(section).append(1, ']').append(newline).append(entry).append(newline);
}

IniWriteError WriteIniString(const std::string& path, std::string_view section, std::string_view key,
                             std::string_view value) {
  std::optional<std::string> old_bytes = ReadWholeFile(path);
  if (!old_bytes) {
    std::error_code ignored;
    // A file that exists but cannot be read must not be replaced by one holding only this key.
    if (std::filesystem::exists(path, ignored))
      return IniWriteError::CannotWrite;
  }
  // A missing file starts from an empty profile, so the written file holds just this section and
  // key.
  IniProfile profile(old_bytes ? std::move(*old_bytes) : std::string());
  profile.Set(section, key, value);
  // Success is an empty string from WriteFileAtomically; any other result is reported as
  // CannotWrite.
  return WriteFileAtomically(path, profile.Bytes()).empty() ? IniWriteError::None
                                                            : IniWriteError::CannotWrite;
}

}  // namespace ornalume
