// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <span>
#include <string_view>

#include "compose/codec/output_metadata.h"

namespace ornalume {

// The file types an output can be written as.
enum class OutputFormat { kJpeg, kBmp, kPng, kWebp, kAvif, kTiff, kJxl };

struct OutputFormatInfo {
  OutputFormat format;
  std::string_view name;       // how captions and messages name the type: "JPG", "PNG", …
  std::string_view extension;  // upper case with the dot, as the output names carry it
  bool lossy;                  // written at a quality (and so can be fitted under a size limit)
  bool losslessChoice;         // can be written losslessly instead of at a quality
};

// Every output type, in the order of the enumeration.
std::span<const OutputFormatInfo> OutputFormatTable();
const OutputFormatInfo& InfoOf(OutputFormat format);

// The type an output extension names (".png", ".WEBP", …, matched regardless of case); besides
// the extensions of the table, ".jpeg" and ".tiff" are taken.
std::optional<OutputFormat> OutputFormatForExtension(std::string_view extension);

inline constexpr int kLowestQuality = 1;
inline constexpr int kHighestQuality = 100;
inline constexpr int kHighestPngLevel = 9;
inline constexpr int kHighestAvifSpeed = 10;

// What an output is written at when nothing else was chosen: each lossy type at the quality its
// own reference tool takes by default (JPEG at the program's long-standing 95), PNG at zlib's
// default level, AVIF at a speed that writes a 24-megapixel photo in seconds.
inline constexpr int kDefaultJpegQuality = 95;
inline constexpr int kDefaultWebpQuality = 90;
inline constexpr int kDefaultAvifQuality = 60;
inline constexpr int kDefaultJxlQuality = 90;
inline constexpr int kDefaultPngLevel = 6;
inline constexpr int kDefaultAvifSpeed = 8;
int DefaultQuality(OutputFormat format);

// How one output is encoded; each type reads the fields that concern it.
struct EncodeSettings {
  int quality = 95;                             // kLowestQuality … kHighestQuality, for the lossy types
  bool lossless = false;                        // WebP and JPEG XL: the exact pixels instead of a quality
  int pngLevel = kDefaultPngLevel;              // zlib level 0 … 9
  int avifSpeed = kDefaultAvifSpeed;            // 0 (slowest, smallest) … 10
  int threads = 2;                              // how many cores an encoder may keep busy
  MetadataMode metadata = MetadataMode::kKeep;  // what of the photo's metadata the output keeps
};

// Whether an output of this type at these settings is written at a quality, so that a size limit
// can choose it.
bool QualityApplies(OutputFormat format, const EncodeSettings& settings);

}  // namespace ornalume
