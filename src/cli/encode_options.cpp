// SPDX-License-Identifier: MIT
#include "cli/encode_options.h"

#include <iostream>

namespace ornalume::cli {

namespace {

// Turns the encoding options shared by exporting commands into checked values and then into
// per-format EncodeSettings. DeclareEncodeOptions adds the four options to a parser.
// ReadEncodeOptions range-checks them through Ranged. MisplacedEncodeOption rejects options that
// do not apply to the chosen output type. SettingsFromOptions fills whatever was not given from
// the format's defaults, so the values flow through these functions in that order.
// TypeDefaultsText builds the help tail from the same default constants the settings use.
std::optional<int> Ranged(const ArgParser& parser, std::string_view name, int low, int high,
                          const std::string& command, bool& bad) {
  const auto text = parser.Value(name);
  if (!text)
    return std::nullopt;
  const auto n = ParseWholeNumber(*text);
  if (!n || *n < low || *n > high) {
    std::cerr << "ornalume-cli " << command << ": " << name << " must be a whole number from " << low
              << " to " << high << "\n";
    bad = true;
    return std::nullopt;
  }
  return static_cast<int>(*n);
}

}  // namespace

std::string TypeDefaultsText() {
  return "default: the type's own: quality JPEG " + std::to_string(kDefaultJpegQuality) + ", WebP " +
         std::to_string(kDefaultWebpQuality) + ", AVIF " + std::to_string(kDefaultAvifQuality) +
         ", JPEG XL " + std::to_string(kDefaultJxlQuality) + "; lossy; level " +
         std::to_string(kDefaultPngLevel) + "; speed " + std::to_string(kDefaultAvifSpeed);
}

void DeclareEncodeOptions(ArgParser& parser, const std::string& defaults) {
  parser.Option("--quality", "N", "quality 1-100 of a JPEG, WebP, AVIF or JPEG XL output (" + defaults + ")")
      .Flag("--lossless", "write a WebP or JPEG XL output with its exact pixels (" + defaults + ")")
      .Option("--png-level", "N", "zlib compression level 0-9 of a PNG output (" + defaults + ")")
      .Option("--avif-speed", "N",
              "encoder speed 0 (slowest, smallest) - 10 of an AVIF output (" + defaults + ")");
}

std::optional<EncodeOptionValues> ReadEncodeOptions(const ArgParser& parser, const std::string& command) {
  // bad collects failures across all three ranged options, so one run reports every out-of-range
  // value before nullopt is returned. For example, --quality 0 and --png-level 12 each get their
  // own message.
  bool bad = false;
  EncodeOptionValues values;
  values.quality = Ranged(parser, "--quality", kLowestQuality, kHighestQuality, command, bad);
  values.lossless = parser.Has("--lossless");
  values.pngLevel = Ranged(parser, "--png-level", 0, kHighestPngLevel, command, bad);
  values.avifSpeed = Ranged(parser, "--avif-speed", 0, kHighestAvifSpeed, command, bad);
  if (bad)
    return std::nullopt;
  return values;
}

std::string MisplacedEncodeOption(const EncodeOptionValues& values, OutputFormat format) {
  // The checks run in a fixed order and return only the first misfit; --quality is never reported.
  if (values.lossless && !InfoOf(format).losslessChoice)
    return "--lossless applies to WebP and JPEG XL outputs only";
  if (values.pngLevel && format != OutputFormat::kPng)
    return "--png-level applies to PNG outputs only";
  if (values.avifSpeed && format != OutputFormat::kAvif)
    return "--avif-speed applies to AVIF outputs only";
  return {};
}

EncodeSettings SettingsFromOptions(const EncodeOptionValues& values, OutputFormat format) {
  EncodeSettings settings;
  // Only quality depends on the format; the PNG level and AVIF speed defaults are the same
  // whatever the type.
  settings.quality = values.quality.value_or(DefaultQuality(format));
  settings.lossless = values.lossless;
  settings.pngLevel = values.pngLevel.value_or(kDefaultPngLevel);
  settings.avifSpeed = values.avifSpeed.value_or(kDefaultAvifSpeed);
  return settings;
}

}  // namespace ornalume::cli
