// SPDX-License-Identifier: MIT
#include "compose/codec/output_format.h"

#include <array>

#include "platform/ascii_text.h"

namespace ornalume {

namespace {

// The rows follow the enumeration's order because InfoOf indexes by the enumerator's value;
// reordering either one breaks that lookup.
constexpr std::array<OutputFormatInfo, 7> kFormats = {{
    {OutputFormat::kJpeg, "JPG", ".JPG", true, false},
    {OutputFormat::kBmp, "BMP", ".BMP", false, false},
    {OutputFormat::kPng, "PNG", ".PNG", false, false},
    {OutputFormat::kWebp, "WEBP", ".WEBP", true, true},
    {OutputFormat::kAvif, "AVIF", ".AVIF", true, false},
    {OutputFormat::kTiff, "TIF", ".TIF", false, false},
    {OutputFormat::kJxl, "JXL", ".JXL", true, true},
}};

}  // namespace

std::span<const OutputFormatInfo> OutputFormatTable() {
  return kFormats;
}

const OutputFormatInfo& InfoOf(OutputFormat format) {
  return kFormats[static_cast<size_t>(format)];
}

std::optional<OutputFormat> OutputFormatForExtension(std::string_view extension) {
  for (const OutputFormatInfo& info : kFormats) {
    if (EqualsIgnoreAsciiCase(extension, info.extension))
      return info.format;
  }
  // The table's extensions are tried first; these two are the only other spellings, and anything
  // else gives nullopt.
  if (EqualsIgnoreAsciiCase(extension, ".jpeg"))
    return OutputFormat::kJpeg;
  if (EqualsIgnoreAsciiCase(extension, ".tiff"))
    return OutputFormat::kTiff;
  return std::nullopt;
}

int DefaultQuality(OutputFormat format) {
  switch (format) {
    case OutputFormat::kWebp:
      return kDefaultWebpQuality;
    case OutputFormat::kAvif:
      return kDefaultAvifQuality;
    case OutputFormat::kJxl:
      return kDefaultJxlQuality;
    default:
      // JPEG and the types with no quality (BMP, PNG, TIFF) all get the JPEG default of 95.
      return kDefaultJpegQuality;
  }
}

bool QualityApplies(OutputFormat format, const EncodeSettings& settings) {
  const OutputFormatInfo& info = InfoOf(format);
  // Lossless WebP or JPEG XL has no quality to fit; JPEG and AVIF have no lossless choice, so they
  // qualify whatever settings.lossless holds.
  return info.lossy && !(info.losslessChoice && settings.lossless);
}

}  // namespace ornalume
