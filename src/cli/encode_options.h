// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>

#include "cli/args.h"
#include "compose/codec/output_format.h"

namespace ornalume::cli {

// How an output is encoded, as given on the command line.
struct EncodeOptionValues {
  std::optional<int> quality;
  bool lossless = false;
  std::optional<int> pngLevel;
  std::optional<int> avifSpeed;
};

// What a missing option means for a single output written by its extension.
std::string TypeDefaultsText();

// Declares --quality N, --lossless, --png-level N and --avif-speed N; `defaults` ends each help
// line (what a missing option means).
void DeclareEncodeOptions(ArgParser& parser, const std::string& defaults);

// The values given, range-checked. nullopt (after a one-line message on standard error) for a
// value out of range.
std::optional<EncodeOptionValues> ReadEncodeOptions(const ArgParser& parser, const std::string& command);

// An option given for an output type it does not concern; empty when all fit. --quality fits
// every type (it is kept for the JPEG outputs of the same settings).
std::string MisplacedEncodeOption(const EncodeOptionValues& values, OutputFormat format);

// The settings for one output of the type: what was given, the type's defaults for the rest.
EncodeSettings SettingsFromOptions(const EncodeOptionValues& values, OutputFormat format);

}  // namespace ornalume::cli
