// SPDX-License-Identifier: MIT
#pragma once

#include <map>
#include <stdexcept>
#include <string>
#include <variant>

#include "app/ui/settings_access.h"

namespace ornalume {

// Settings held in memory for one run, typed like the stored ones: reading a value under
// another type than it was written with is an error, as it is in the stored settings.
class SessionSettings : public SettingsAccess {
 public:
  bool ReadBool(const std::string& name, bool fallback) override {
    return ReadInteger(name, fallback ? 1 : 0) != 0;
  }
  int32_t ReadInteger(const std::string& name, int32_t fallback) override {
    const auto it = values_.find(name);
    if (it == values_.end()) {
      return fallback;
    }
    if (const auto* v = std::get_if<int32_t>(&it->second)) {
      return *v;
    }
    throw std::runtime_error("Invalid data type for '" + name + "'");
  }
  std::string ReadString(const std::string& name, const std::string& fallback) override {
    const auto it = values_.find(name);
    if (it == values_.end()) {
      return fallback;
    }
    if (const auto* v = std::get_if<std::string>(&it->second)) {
      return *v;
    }
    throw std::runtime_error("Invalid data type for '" + name + "'");
  }
  void WriteBool(const std::string& name, bool value) override { WriteInteger(name, value ? 1 : 0); }
  void WriteInteger(const std::string& name, int32_t value) override { values_[name] = value; }
  void WriteString(const std::string& name, const std::string& value) override { values_[name] = value; }

  bool Has(const std::string& name) const { return values_.count(name) != 0; }

 private:
  std::map<std::string, std::variant<int32_t, std::string>> values_;
};

}  // namespace ornalume
