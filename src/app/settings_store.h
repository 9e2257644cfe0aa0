// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/registry_file.h"

namespace ornalume {

// The key below HKEY_CURRENT_USER that holds every setting of the program.
inline constexpr std::string_view kOrnalumeBaseKey = "\\Software\\Velt\\Ornalume";

// A stored value exists but has another type than the read expects.
class SettingsTypeError : public std::runtime_error {
 public:
  explicit SettingsTypeError(const std::string& value_name)
      : std::runtime_error("Invalid data type for '" + value_name + "'") {}
};

// The settings store. Each operation opens the settings file, reads or writes one value and lets
// go of it again; nothing is cached, so every read sees the file as it is now.
class TZTRegistryControl {
 public:
  // `settings_file` is the per-user file standing in for HKEY_CURRENT_USER.
  explicit TZTRegistryControl(std::string settings_file = DefaultRegistryFilePath());

  // A store held in memory that starts with every value `from` holds now: what one headless run
  // changes (a preset's values) reaches that run and never the user's settings file.
  static TZTRegistryControl InMemoryCopy(const TZTRegistryControl& from);

  const std::string& BaseKey() const { return base_key_; }
  void SetBaseKey(std::string base_key) { base_key_ = std::move(base_key); }

  // True after creation; false from the start of each operation until it read an existing value
  // or wrote one.
  bool Succeeded() const { return succeeded_; }

  // The absolute key path of a sub-key below the base key ("\Software\Velt\Ornalume" for "").
  std::string FullKeyPath(std::string_view sub_key) const;

  // Reads return the default for a missing key or value and throw SettingsTypeError for a value
  // of the other type. An existing empty text is returned as it is.
  bool ReadBool(std::string_view sub_key, std::string_view name, bool fallback);
  int32_t ReadInteger(std::string_view sub_key, std::string_view name, int32_t fallback);
  std::string ReadString(std::string_view sub_key, std::string_view name, std::string_view fallback);

  // A write that cannot be done is skipped; Succeeded() then stays false.
  void WriteBool(std::string_view sub_key, std::string_view name, bool value);
  void WriteInteger(std::string_view sub_key, std::string_view name, int32_t value);
  void WriteString(std::string_view sub_key, std::string_view name, std::string_view value);

  const std::string& SettingsFile() const { return file_.Path(); }

 private:
  const RegistryValue* Lookup(const RegistryDocument& doc, std::string_view sub_key, std::string_view name,
                              bool want_dword);
  void Write(std::string_view sub_key, std::string_view name, std::variant<uint32_t, std::string> data);
  RegistryDocument Load() const;

  RegistryFile file_;
  std::optional<RegistryDocument> memory_;  // set for a store held in memory
  std::string base_key_;
  bool succeeded_ = true;
};

}  // namespace ornalume
