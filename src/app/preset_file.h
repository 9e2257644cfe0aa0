// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace ornalume {

class Collation;
class TZTRegistryControl;

// A preset is a named look of the outputs: camera orientation, logo size, the text watermark and
// its field texts, the default logo, and the export options. It is an INI text whose keys are the
// settings store's own value names, so a preset is the store's values put aside; the default logo
// is named by its file ("LogoFile") and the output folder by "FileSavePath", since an index into
// this machine's logo list or history means nothing on another. Format: docs/job-files.md.
inline constexpr std::string_view kPresetSection = "Preset";
inline constexpr int kPresetVersion = 1;
inline constexpr std::string_view kPresetFolderName = "Presets";
inline constexpr std::string_view kPresetExtension = ".ini";

// The preset's own keys beside the store's value names.
inline constexpr std::string_view kPresetLogoFile = "LogoFile";          // "none", "unset" or "<name>.png"
inline constexpr std::string_view kPresetOutputFolder = "FileSavePath";  // the output folder

using PresetData = std::variant<int32_t, std::string>;

struct PresetValue {
  std::string name;  // as the key table spells it
  PresetData data;
  friend bool operator==(const PresetValue&, const PresetValue&) = default;
};

// The values a preset holds, in the key table's order; a key the file did not give is absent and
// leaves the store's value as it is.
struct Preset {
  std::vector<PresetValue> values;
  const PresetData* Find(std::string_view name) const;
  friend bool operator==(const Preset&, const Preset&) = default;
};

struct PresetParse {
  std::optional<Preset> preset;
  std::string error;  // "第 N 行: ..." when the text is refused
};

// Reads a preset's text. Keys match regardless of ASCII case; unknown keys and other sections are
// passed over. A value outside its key's range or of the wrong form, a key given twice, a missing
// "[Preset]" or a version newer than this program's is an error naming its line.
PresetParse ParsePresetText(std::string_view text);
std::string PresetText(const Preset& preset);

// The store's values as a preset, each as the program would use it (brought into range as its
// reader does). `logoNames` are the logo list's names without "无".
Preset CapturePreset(TZTRegistryControl& store, const std::vector<std::string>& logoNames);

// Writes the preset's values into the store. The logo is found by its file among `logoNames`; the
// output folder is taken (first in the folder history) only when it exists here. Returns what
// could not be applied, one text each.
std::vector<std::string> ApplyPreset(const Preset& preset, TZTRegistryControl& store,
                                     const std::vector<std::string>& logoNames);

// Empty when `name` may name a preset file, else why not: empty, too long, a path separator, "."
// or "..", a leading dot, a control character, a character other systems refuse (<>:"|?*), a
// trailing dot or blank, or a name other systems reserve (CON, NUL, COM1 ...).
std::string PresetNameFault(std::string_view name);

// The library's preset folder (ends in the separator).
std::string PresetFolderOf(const std::string& libraryFolder);
// The preset file of a name (an existing one under its own spelling of the extension); empty when
// the name is refused.
std::string PresetPath(const std::string& libraryFolder, std::string_view name);
// The names of the presets in the folder, in the collation's order, without extension.
std::vector<std::string> ListPresets(const std::string& libraryFolder, const Collation& collation);

// Reads a preset file; the error names the file and the fault.
PresetParse ReadPresetFile(const std::string& path);
// Saves under the library's preset folder (created when missing). Never writes outside it: a
// refused name, or an existing entry of that name that is not a plain file (a link), is an error.
// An empty text on success, else the reason.
std::string SavePreset(const std::string& libraryFolder, std::string_view name, const Preset& preset);
// Removes the named preset; an empty text on success, else the reason.
std::string DeletePreset(const std::string& libraryFolder, std::string_view name);

}  // namespace ornalume
