// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ornalume {

// The most bytes of one value a reader sees; the rest of a longer value is cut off.
inline constexpr size_t kIniValueLimit = 2047;

// Reads an INI integer: optional leading blanks and sign, decimal digits, or hex digits after a
// "$", "x", "X", "0x" or "0X" prefix; the whole text must be the number and it must fit 32 bits
// signed. Anything else gives the default.
int32_t ParseIniInteger(std::string_view text, int32_t fallback);

// One INI file as its bytes, read with the private-profile dialect: section and key names match
// regardless of ASCII case, the first occurrence of a key counts, values are trimmed and lose one
// pair of enclosing quotes, and an empty value counts as missing. Texts are bytes as stored
// (the callers decide the code page).
class IniProfile {
 public:
  IniProfile() = default;
  explicit IniProfile(std::string bytes);

  // A missing file reads as an empty profile.
  static IniProfile Load(const std::string& path);

  // The value, or nullopt when the section or key is missing or the value is empty.
  std::optional<std::string> Find(std::string_view section, std::string_view key) const;

  std::string ReadString(std::string_view section, std::string_view key, std::string_view fallback) const;
  int32_t ReadInteger(std::string_view section, std::string_view key, int32_t fallback) const;
  bool ReadBool(std::string_view section, std::string_view key, bool fallback) const;

  // Sets the key's first occurrence in the section, or adds the key after the section's last
  // entry, or adds the section at the end. Every other line keeps its bytes.
  void Set(std::string_view section, std::string_view key, std::string_view value);

  const std::string& Bytes() const { return bytes_; }

 private:
  struct Line {
    size_t begin;  // first byte of the line
    size_t end;    // one past the last byte before the line break
    size_t next;   // first byte of the following line
  };
  std::vector<Line> SplitLines() const;

  std::string bytes_;
};

enum class IniWriteError { None, CannotWrite };

// Writes one key into the file at path, creating the file and section as needed, through an
// atomic replace so that a failed write leaves the old file whole.
IniWriteError WriteIniString(const std::string& path, std::string_view section, std::string_view key,
                             std::string_view value);

}  // namespace ornalume
