// SPDX-License-Identifier: MIT
#include "cli/preset_option.h"

#include <iostream>

#include "app/preset_file.h"
#include "app/settings_store.h"
#include "platform/ascii_text.h"

namespace ornalume::cli {

void DeclarePresetOption(ArgParser& parser) {
  parser.Option("--preset", "NAME|FILE",
                "take the look, the default logo, the text and the export options from a preset: a name of "
                "the library's Presets folder, or a preset file (a path with \"/\" or ending in .ini); "
                "options given beside it win");
}

std::string PresetFileOf(const std::string& given, const std::string& libraryFolder,
                         const std::string& command) {
  // A path holds a slash or ends in ".ini" in any ASCII case. "Warm.INI" is a path, while "Warm"
  // is looked up in the library. The size check keeps a bare ".ini" a name, so it goes through
  // PresetNameFault.
  const bool isPath = given.find('/') != std::string::npos ||
                      (given.size() > 4 && EqualsIgnoreAsciiCase(given.substr(given.size() - 4), ".ini"));
  if (isPath)
    return given;
  // Only names are checked here; a path is returned as given and is left to ReadPresetFile.
  if (const std::string fault = PresetNameFault(given); !fault.empty()) {
    std::cerr << "ornalume-cli " << command << ": --preset: " << fault << "\n";
    return {};
  }
  return PresetPath(libraryFolder, given);
}

bool ApplyPresetOption(const ArgParser& parser, TZTRegistryControl& store, const std::string& libraryFolder,
                       const std::vector<std::string>& logoNames, const std::string& command) {
  // Without --preset the store is untouched and the command goes on.
  const auto given = parser.Value("--preset");
  if (!given)
    return true;
  const std::string path = PresetFileOf(*given, libraryFolder, command);
  if (path.empty())
    return false;
  const PresetParse parsed = ReadPresetFile(path);
  if (!parsed.preset) {
    std::cerr << "ornalume-cli " << command << ": --preset: " << parsed.error << "\n";
    return false;
  }
  // The caller's store is replaced, through the reference, by an in-memory copy before ApplyPreset
  // writes into it. The preset's values therefore reach every later read without being saved to
  // the settings file.
  store = TZTRegistryControl::InMemoryCopy(store);
  // What ApplyPreset could not apply is printed but does not fail the command; only an unreadable
  // or refused preset returns false.
  for (const std::string& problem : ApplyPreset(*parsed.preset, store, logoNames))
    std::cerr << "ornalume-cli " << command << ": --preset: " << problem << "\n";
  return true;
}

}  // namespace ornalume::cli
