// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string>

namespace ornalume {

// What the window needs of the settings store: named values read with a default and written at
// once. A read of a value stored with another type, or a failed write, throws
// std::runtime_error with the message the user is shown.
class SettingsAccess {
 public:
  virtual ~SettingsAccess() = default;
  virtual bool ReadBool(const std::string& name, bool fallback) = 0;
  virtual int32_t ReadInteger(const std::string& name, int32_t fallback) = 0;
  virtual std::string ReadString(const std::string& name, const std::string& fallback) = 0;
  virtual void WriteBool(const std::string& name, bool value) = 0;
  virtual void WriteInteger(const std::string& name, int32_t value) = 0;
  virtual void WriteString(const std::string& name, const std::string& value) = 0;
};

}  // namespace ornalume
