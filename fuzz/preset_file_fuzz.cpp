// SPDX-License-Identifier: MIT
// Feeds arbitrary text to the preset reader. A preset it accepts must read back the same from the
// writer's text, and once applied to a settings store, what the store then gives as a preset must
// be a text the reader accepts.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "app/preset_file.h"
#include "app/settings_store.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const ornalume::PresetParse parsed = ornalume::ParsePresetText(text);
  if (!parsed.preset)
    return 0;
  const ornalume::PresetParse again = ornalume::ParsePresetText(ornalume::PresetText(*parsed.preset));
  if (!again.preset || !(*again.preset == *parsed.preset))
    __builtin_trap();
  ornalume::TZTRegistryControl store =
      ornalume::TZTRegistryControl::InMemoryCopy(ornalume::TZTRegistryControl("/nonexistent/fuzz.reg"));
  const std::vector<std::string> logos = {"Badge", "Wordmark"};
  (void)ornalume::ApplyPreset(*parsed.preset, store, logos);
  if (!ornalume::ParsePresetText(ornalume::PresetText(ornalume::CapturePreset(store, logos))).preset)
    __builtin_trap();
  return 0;
}
