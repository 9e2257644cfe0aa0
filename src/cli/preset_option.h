// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <vector>

#include "cli/args.h"

namespace ornalume {
class TZTRegistryControl;
}

namespace ornalume::cli {

// Declares --preset NAME|FILE.
void DeclarePresetOption(ArgParser& parser);

// Where --preset's argument is: a path when it holds a "/" or ends in ".ini", else the named
// preset of the library. Empty (after a one-line message) for a refused name.
std::string PresetFileOf(const std::string& given, const std::string& libraryFolder,
                         const std::string& command);

// With --preset given, `store` becomes a copy of itself held in memory with the preset's values
// written into it, so every setting the command reads follows the preset while the user's settings
// file is left alone. What the preset could not apply here is told on standard error. False (after
// a message) when the preset cannot be read.
bool ApplyPresetOption(const ArgParser& parser, TZTRegistryControl& store, const std::string& libraryFolder,
                       const std::vector<std::string>& logoNames, const std::string& command);

}  // namespace ornalume::cli
