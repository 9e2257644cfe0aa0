// SPDX-License-Identifier: MIT
#include "app/settings_store.h"

namespace ornalume {

TZTRegistryControl::TZTRegistryControl(std::string settings_file) : file_(std::move(settings_file)) {}

TZTRegistryControl TZTRegistryControl::InMemoryCopy(const TZTRegistryControl& from) {
  // The copy keeps the file's path, so SettingsFile() still names the user's file, but with
  // memory_ set every read and write below goes to the snapshot taken here instead.
  TZTRegistryControl copy(from.file_.Path());
  copy.base_key_ = from.base_key_;
  copy.memory_ = from.Load();
  return copy;
}

RegistryDocument TZTRegistryControl::Load() const {
  // A file-backed store loads the whole document again on each call, so one read costs a full file
  // read.
  return memory_ ? *memory_ : file_.Load();
}

std::string TZTRegistryControl::FullKeyPath(std::string_view sub_key) const {
  std::string path = base_key_;
  if (!path.empty() && path.back() != '\\')
    path += '\\';
  while (!sub_key.empty() && sub_key.front() == '\\')
    sub_key.remove_prefix(1);
  path += sub_key;
  // Worked case: base "\Software\Velt\Ornalume" and sub_key "\Photos\" become
  // "\Software\Velt\Ornalume\Photos\", then lose the leading and trailing separators and get one
  // leading "\" back. An empty base with an empty sub_key, or only separators, gives "" rather
  // than "\".
  size_t first = path.find_first_not_of('\\');
  if (first == std::string::npos)
    return {};
  path.erase(0, first);
  while (!path.empty() && path.back() == '\\')
    path.pop_back();
  return "\\" + path;
}

const RegistryValue* TZTRegistryControl::Lookup(const RegistryDocument& doc, std::string_view sub_key,
                                                std::string_view name, bool want_dword) {
  // Cleared first, so a missing value or a thrown type error both leave Succeeded() false.
  succeeded_ = false;
  const RegistryValue* value = doc.FindValue(FullKeyPath(sub_key), name);
  if (value == nullptr)
    return nullptr;
  if (value->IsDword() != want_dword)
    throw SettingsTypeError(std::string(name));
  succeeded_ = true;
  return value;
}

bool TZTRegistryControl::ReadBool(std::string_view sub_key, std::string_view name, bool fallback) {
  RegistryDocument doc = Load();
  const RegistryValue* value = Lookup(doc, sub_key, name, true);
  // Lookup has matched the DWORD kind, so the data holds a uint32_t; any non-zero value reads as
  // true.
  return value ? std::get<uint32_t>(value->data) != 0 : fallback;
}

int32_t TZTRegistryControl::ReadInteger(std::string_view sub_key, std::string_view name, int32_t fallback) {
  RegistryDocument doc = Load();
  const RegistryValue* value = Lookup(doc, sub_key, name, true);
  // The unsigned bits are taken back as signed: a stored 0xFFFFFFFF reads as -1.
  return value ? static_cast<int32_t>(std::get<uint32_t>(value->data)) : fallback;
}

std::string TZTRegistryControl::ReadString(std::string_view sub_key, std::string_view name,
                                           std::string_view fallback) {
  RegistryDocument doc = Load();
  const RegistryValue* value = Lookup(doc, sub_key, name, false);
  return value ? std::get<std::string>(value->data) : std::string(fallback);
}

void TZTRegistryControl::Write(std::string_view sub_key, std::string_view name,
                               std::variant<uint32_t, std::string> data) {
  succeeded_ = false;
  if (memory_) {
    memory_->SetValue(FullKeyPath(sub_key), name, std::move(data));
    succeeded_ = true;
    return;
  }
  // The file write reports an error text; only an empty one counts as success.
  succeeded_ = file_.Write(FullKeyPath(sub_key), name, std::move(data)).empty();
}

void TZTRegistryControl::WriteBool(std::string_view sub_key, std::string_view name, bool value) {
  Write(sub_key, name, uint32_t{value ? 1u : 0u});
}

void TZTRegistryControl::WriteInteger(std::string_view sub_key, std::string_view name, int32_t value) {
  // A negative value is stored as its 32-bit pattern (-1 as 0xFFFFFFFF), which ReadInteger turns
  // back into the same number.
  Write(sub_key, name, static_cast<uint32_t>(value));
}

void TZTRegistryControl::WriteString(std::string_view sub_key, std::string_view name,
                                     std::string_view value) {
  Write(sub_key, name, std::string(value));
}

}  // namespace ornalume
