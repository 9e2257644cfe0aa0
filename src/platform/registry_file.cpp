// SPDX-License-Identifier: MIT
#include "platform/registry_file.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>

#include "platform/ascii_text.h"
#include "platform/atomic_file.h"

namespace ornalume {

namespace {

constexpr std::string_view kHeader = "REGEDIT4";
constexpr std::string_view kHeader5 = "Windows Registry Editor Version 5.00";
// Only sections under this root are accepted. A section under any other root counts as a damaged
// line, and its values count as damaged too.
constexpr std::string_view kRoot = "HKEY_CURRENT_USER";

// Drops only spaces, tabs and CR. Trimming CR lets files with CRLF line ends parse like LF files.
std::string_view TrimView(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t' || text.front() == '\r')) {
    text.remove_prefix(1);
  }
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) {
    text.remove_suffix(1);
  }
  return text;
}

// The key path without the root and without leading or trailing backslashes.
std::string CleanKeyPath(std::string_view path) {
  // Makes "\Software\X\" and "Software\X" one key. Parse hands over the text after the root, which
  // starts with a backslash.
  while (!path.empty() && path.front() == '\\')
    path.remove_prefix(1);
  while (!path.empty() && path.back() == '\\')
    path.remove_suffix(1);
  return std::string(path);
}

// Reads a quoted, escaped text starting at text[pos] == '"'; moves pos past the closing quote.
std::optional<std::string> ReadQuoted(std::string_view text, size_t& pos) {
  // Only four escapes are known. Any other escape, or a missing closing quote, makes the whole
  // line damaged. On success `pos` points just past the closing quote, so the caller can go on
  // reading after the text.
  if (pos >= text.size() || text[pos] != '"')
    return std::nullopt;
  std::string out;
  for (++pos; pos < text.size(); ++pos) {
    char c = text[pos];
    if (c == '"') {
      ++pos;
      return out;
    }
    if (c == '\\') {
      if (++pos >= text.size())
        return std::nullopt;
      switch (text[pos]) {
        case '\\':
          out += '\\';
          break;
        case '"':
          out += '"';
          break;
        case 'n':
          out += '\n';
          break;
        case 'r':
          out += '\r';
          break;
        default:
          return std::nullopt;
      }
      continue;
    }
    out += c;
  }
  return std::nullopt;
}

// The inverse of ReadQuoted for the same four escapes, so every text Serialize writes parses back
// unchanged.
std::string Quote(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '"':
        out += "\\\"";
        break;
      // regedit cannot hold a line break in a string line; ours escapes it so the line stays whole.
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        out += c;
    }
  }
  return out + "\"";
}

std::optional<uint32_t> ParseDword(std::string_view hex) {
  // Up to 8 hex digits always fit in 32 bits, so "ffffffff" gives 4294967295 without overflow. A
  // ninth digit is refused instead of wrapping around.
  if (hex.empty() || hex.size() > 8)
    return std::nullopt;
  uint32_t value = 0;
  for (char c : hex) {
    int digit = (c >= '0' && c <= '9')                           ? c - '0'
                : (AsciiLower(c) >= 'a' && AsciiLower(c) <= 'f') ? AsciiLower(c) - 'a' + 10
                                                                 : -1;
    if (digit < 0)
      return std::nullopt;
    value = value * 16 + static_cast<uint32_t>(digit);
  }
  return value;
}

// Parses one value line; nullopt when it is damaged or of a type this program never writes.
std::optional<RegistryValue> ParseValueLine(std::string_view line) {
  RegistryValue value;
  size_t pos = 0;
  // Relies on Parse having already dropped empty lines.
  if (line.front() == '@') {
    pos = 1;  // the key's default value has an empty name
  } else {
    std::optional<std::string> name = ReadQuoted(line, pos);
    if (!name)
      return std::nullopt;
    value.name = std::move(*name);
  }
  // Blanks around the '=' are accepted, so `"A" = dword:1` parses.
  std::string_view rest = TrimView(line.substr(pos));
  if (rest.empty() || rest.front() != '=')
    return std::nullopt;
  rest = TrimView(rest.substr(1));
  if (!rest.empty() && rest.front() == '"') {
    size_t text_pos = 0;
    std::optional<std::string> text = ReadQuoted(rest, text_pos);
    // Any text left after the closing quote, such as `"a"x`, makes the line damaged.
    if (!text || !TrimView(rest.substr(text_pos)).empty())
      return std::nullopt;
    value.data = std::move(*text);
    return value;
  }
  constexpr std::string_view kDword = "dword:";
  // The `>` asks for at least one digit after "dword:". The prefix matches in any ASCII case.
  if (rest.size() > kDword.size() && EqualsIgnoreAsciiCase(rest.substr(0, kDword.size()), kDword)) {
    std::optional<uint32_t> number = ParseDword(rest.substr(kDword.size()));
    if (!number)
      return std::nullopt;
    value.data = *number;
    return value;
  }
  return std::nullopt;
}

}  // namespace

RegistryDocument RegistryDocument::Parse(std::string_view text) {
  RegistryDocument doc;
  // Drops a UTF-8 byte order mark.
  if (text.substr(0, 3) == "\xEF\xBB\xBF")
    text.remove_prefix(3);
  bool header_seen = false;
  RegistryKey* current = nullptr;  // null before the first section or inside a foreign one
  size_t begin = 0;
  while (begin < text.size()) {
    size_t end = text.find('\n', begin);
    if (end == std::string_view::npos)
      end = text.size();
    std::string_view line = TrimView(text.substr(begin, end - begin));
    begin = end + 1;
    if (line.empty() || line.front() == ';')
      continue;
    // The first line that is neither blank nor a comment is taken as the header. A wrong header
    // counts once as damage, but if it is itself a section line it is still read as one.
    if (!header_seen) {
      header_seen = true;
      if (line == kHeader || line == kHeader5)
        continue;
      // A wrong header, but the lines after it may still be readable.
      ++doc.damaged_lines_;
      if (line.front() != '[')
        continue;
    }
    if (line.front() == '[') {
      // Cleared before the checks, so values under a rejected section count as damage instead of
      // landing in the key before it.
      current = nullptr;
      if (line.back() != ']') {
        ++doc.damaged_lines_;
        continue;
      }
      std::string_view path = line.substr(1, line.size() - 2);
      // Accepts the root alone or the root followed by a backslash, so "HKEY_CURRENT_USERX" is
      // rejected.
      if (path.size() < kRoot.size() || !EqualsIgnoreAsciiCase(path.substr(0, kRoot.size()), kRoot) ||
          (path.size() > kRoot.size() && path[kRoot.size()] != '\\')) {
        ++doc.damaged_lines_;
        continue;
      }
      // A section that appears twice merges into one key. The pointer into `keys_` is renewed at
      // each section line, and no key is added between two value lines, so it stays valid while it
      // is used.
      current = &doc.KeyForWrite(path.substr(kRoot.size()));
      continue;
    }
    // Value lines before the first valid section are counted as damage.
    std::optional<RegistryValue> value = current ? ParseValueLine(line) : std::nullopt;
    if (!value) {
      ++doc.damaged_lines_;
      continue;
    }
    bool replaced = false;
    // Names match regardless of ASCII case, so "Size" then "size" leaves one value holding the
    // second line's data.
    for (RegistryValue& old : current->values) {
      if (EqualsIgnoreAsciiCase(old.name, value->name)) {
        old.data = std::move(value->data);  // as regedit imports: the later line wins
        replaced = true;
        break;
      }
    }
    if (!replaced)
      current->values.push_back(std::move(*value));
  }
  return doc;
}

std::string RegistryDocument::Serialize() const {
  // Always writes the REGEDIT4 header, even when the text read had the 5.00 header.
  std::string out = std::string(kHeader) + "\n";
  for (const RegistryKey& key : keys_) {
    out.append("\n[").append(kRoot);
    if (!key.path.empty())
      out.append(1, '\\').append(key.path);
    out.append("]\n");
    for (const RegistryValue& value : key.values) {
      // An empty name is written as "@", which ParseValueLine reads back as the empty name.
      out += value.name.empty() ? std::string("@") : Quote(value.name);
      if (value.IsDword()) {
        char hex[16];
        // Always eight digits: 31 is written as "0000001f".
        std::snprintf(hex, sizeof hex, "%08x", std::get<uint32_t>(value.data));
        out += std::string("=dword:") + hex + "\n";
      } else {
        out.append(1, '=').append(Quote(std::get<std::string>(value.data))).append(1, '\n');
      }
    }
  }
  return out;
}

const RegistryKey* RegistryDocument::FindKey(std::string_view path) const {
  // A lookup goes through every key in turn, ignoring ASCII case and any leading or trailing
  // backslashes.
  std::string clean = CleanKeyPath(path);
  for (const RegistryKey& key : keys_) {
    if (EqualsIgnoreAsciiCase(key.path, clean))
      return &key;
  }
  return nullptr;
}

const RegistryValue* RegistryDocument::FindValue(std::string_view path, std::string_view name) const {
  const RegistryKey* key = FindKey(path);
  if (key == nullptr)
    return nullptr;
  for (const RegistryValue& value : key->values) {
    if (EqualsIgnoreAsciiCase(value.name, name))
      return &value;
  }
  return nullptr;
}

RegistryKey& RegistryDocument::KeyForWrite(std::string_view path) {
  std::string clean = CleanKeyPath(path);
  for (RegistryKey& key : keys_) {
    if (EqualsIgnoreAsciiCase(key.path, clean))
      return key;
  }
  // New keys are appended, so Serialize writes keys in the order they were first seen. The
  // returned reference lasts only until the next key is appended.
  keys_.push_back(RegistryKey{std::move(clean), {}});
  return keys_.back();
}

void RegistryDocument::SetValue(std::string_view path, std::string_view name,
                                std::variant<uint32_t, std::string> data) {
  RegistryKey& key = KeyForWrite(path);
  for (RegistryValue& value : key.values) {
    if (EqualsIgnoreAsciiCase(value.name, name)) {
      value.data = std::move(data);
      return;
    }
  }
  // Setting an existing name keeps its stored spelling and replaces only the data.
  key.values.push_back(RegistryValue{std::string(name), std::move(data)});
}

std::string DefaultRegistryFilePath() {
  std::filesystem::path folder;
  const char* config = std::getenv("XDG_CONFIG_HOME");
  // XDG_CONFIG_HOME is used only when it is an absolute path. Otherwise HOME/.config is used, or
  // /tmp/.config when HOME is unset or empty.
  if (config != nullptr && config[0] == '/') {
    folder = config;
  } else {
    const char* home = std::getenv("HOME");
    folder = std::filesystem::path(home != nullptr && home[0] != '\0' ? home : "/tmp") / ".config";
  }
  return (folder / "Velt" / "Ornalume.reg").string();
}

RegistryDocument RegistryFile::Load() const {
  std::optional<std::string> text = ReadWholeFile(path_);
  // The damage count is kept in the returned document; Load itself does not act on it.
  return text ? RegistryDocument::Parse(*text) : RegistryDocument();
}

std::string RegistryFile::Write(std::string_view key_path, std::string_view name,
                                std::variant<uint32_t, std::string> data) const {
  std::error_code error;
  std::filesystem::path file(path_);
  if (file.has_parent_path())
    std::filesystem::create_directories(file.parent_path(), error);
  if (error)
    return error.message();

  std::optional<std::string> text = ReadWholeFile(path_);
  // A file that exists but cannot be read stops the write, so its values are not replaced by a
  // document holding only the new one.
  if (!text && std::filesystem::exists(file, error))
    return "cannot read " + path_;
  RegistryDocument doc = text ? RegistryDocument::Parse(*text) : RegistryDocument();
  if (doc.DamagedLines() > 0) {
    // Keep the damaged original for the user before the rewrite drops what could not be read.
    char stamp[32];
    std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    // The stamp is UTC time to the second. When that name is already taken, "-1", "-2" and so on
    // are added until a free name turns up.
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &utc);
    std::string aside = path_ + ".damaged-" + stamp;
    for (int n = 1; std::filesystem::exists(aside, error); ++n) {
      aside = path_ + ".damaged-" + stamp + "-" + std::to_string(n);
    }
    std::filesystem::rename(file, aside, error);
    if (error)
      return error.message();
  }
  doc.SetValue(key_path, name, std::move(data));
  // Writes the whole document with mode 0600, so only the owner can read or write the file.
  return WriteFileAtomically(path_, doc.Serialize(), 0600);
}

}  // namespace ornalume
