// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace ornalume {

// A stored value keeps its type, so that reading a text where a number is expected is an error
// the caller can see, as with the registry this file stands in for.
struct RegistryValue {
  std::string name;
  std::variant<uint32_t, std::string> data;  // a DWORD or a text (UTF-8)

  bool IsDword() const { return std::holds_alternative<uint32_t>(data); }
};

struct RegistryKey {
  std::string path;  // below the root, as "Software\Velt\Ornalume" (no leading backslash)
  std::vector<RegistryValue> values;
};

// The per-user settings file in the text form of a regedit export (REGEDIT4): a header line,
// then "[HKEY_CURRENT_USER\<key path>]" sections with "\"Name\"=dword:0000001f" and
// "\"Name\"=\"text\"" lines. Key paths and value names match regardless of ASCII case.
class RegistryDocument {
 public:
  // Reads what can be read: a line that does not parse is skipped and counted as damage, so the
  // readable values survive.
  static RegistryDocument Parse(std::string_view text);

  std::string Serialize() const;

  // How many lines (including a missing or wrong header) could not be read.
  int DamagedLines() const { return damaged_lines_; }

  const RegistryKey* FindKey(std::string_view path) const;
  const RegistryValue* FindValue(std::string_view path, std::string_view name) const;
  void SetValue(std::string_view path, std::string_view name, std::variant<uint32_t, std::string> data);
  const std::vector<RegistryKey>& Keys() const { return keys_; }

 private:
  RegistryKey& KeyForWrite(std::string_view path);

  std::vector<RegistryKey> keys_;
  int damaged_lines_ = 0;
};

// Where the settings file lives: $XDG_CONFIG_HOME (else ~/.config) + "/Velt/Ornalume.reg".
std::string DefaultRegistryFilePath();

// The settings file on disk. Each call reads or writes the whole file; nothing is kept between
// calls, so two programs writing in turn see each other's values.
class RegistryFile {
 public:
  explicit RegistryFile(std::string path) : path_(std::move(path)) {}

  const std::string& Path() const { return path_; }

  // The document as stored now; a missing or unreadable file reads as empty.
  RegistryDocument Load() const;

  // Sets one value and rewrites the file atomically, creating its folder as needed. A file that
  // had damaged lines is first renamed aside ("<name>.damaged-<time>") so that nothing in it is
  // lost. Returns an empty text on success, else the reason.
  std::string Write(std::string_view key_path, std::string_view name,
                    std::variant<uint32_t, std::string> data) const;

 private:
  std::string path_;
};

}  // namespace ornalume
