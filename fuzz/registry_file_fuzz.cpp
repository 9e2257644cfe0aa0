// SPDX-License-Identifier: MIT
// Feeds arbitrary bytes to the settings-file parser; what it reads must survive a rewrite.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/registry_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  ornalume::RegistryDocument doc = ornalume::RegistryDocument::Parse(text);
  ornalume::RegistryDocument again = ornalume::RegistryDocument::Parse(doc.Serialize());
  if (again.DamagedLines() != 0)
    __builtin_trap();
  size_t values = 0, values_again = 0;
  for (const auto& key : doc.Keys())
    values += key.values.size();
  for (const auto& key : again.Keys())
    values_again += key.values.size();
  if (values != values_again)
    __builtin_trap();
  return 0;
}
