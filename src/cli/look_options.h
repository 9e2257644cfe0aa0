// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>

#include "cli/args.h"
#include "compose/photo_look.h"

namespace ornalume {
class TZTRegistryControl;
}

namespace ornalume::cli {

// Declares --auto-orient, --no-auto-orient, --logo-scale N, the text watermark's options (--text,
// --text-pos, --text-size, --text-colour, --text-opacity, --text-bold, --text-shadow and their
// --no- forms, --text-font) and --set FIELD=VALUE.
void DeclareLookOptions(ArgParser& parser);

// The look from the options given, anything not given from the settings store. nullopt (after
// a one-line message on standard error) for conflicting or out-of-range options.
std::optional<PhotoLook> LookFromOptions(const ArgParser& parser, TZTRegistryControl& store,
                                         const std::string& command);

}  // namespace ornalume::cli
