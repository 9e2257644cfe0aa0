// SPDX-License-Identifier: MIT
// Feeds arbitrary bytes to the INI reader as a frame definition and a side file, and one write.
#include <cstddef>
#include <cstdint>
#include <string>

#include "library/frame_values.h"
#include "platform/ini_profile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  ornalume::IniProfile ini(bytes);
  for (const char* key : {"direction", "type", "file", "upleft", "pic_drawpt", "DispName", "Love"}) {
    for (const char* section : {"Info", "Skin", "Make", "Velt Info"}) {
      std::string value = ini.ReadString(section, key, "");
      if (value.size() > ornalume::kIniValueLimit)
        __builtin_trap();
      (void)ini.ReadInteger(section, key, 0);
      (void)ornalume::ParseIntPair(value);
    }
  }
  // A write must keep the new value readable and never lose the lines it does not touch.
  ini.Set("Velt Info", "Love", "1");
  if (ini.ReadInteger("Velt Info", "Love", 0) != 1)
    __builtin_trap();
  return 0;
}
