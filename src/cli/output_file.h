// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>

#include "compose/codec/image_types.h"
#include "compose/codec/output_format.h"
#include "compose/codec/output_metadata.h"
#include "compose/raster.h"

namespace ornalume::cli {

// The type an output path asks for by its extension (any case): .png, .bmp and the JPEG
// extensions the reader takes, .webp, .avif, .tif/.tiff and .jxl.
std::optional<OutputFormat> OutputFormatForPath(const std::string& path);

// The extensions OutputFormatForPath takes, for messages.
inline constexpr const char* kOutputExtensionsText = ".png, .bmp, .jpg, .webp, .avif, .tif or .jxl";

// Writes the picture by the path's extension, taking density, progressive flag and segments from
// the source. A PNG without a chosen level (plainPng) is libpng's own lossless file for checking
// pixels, byte for byte as it always was, unless its pixels were kept in the photo's own colour
// space; with a level, or such pixels, it is the batch run's PNG writer with its metadata.
CodecResult WritePictureFile(const std::string& path, const RasterImage& image, const SourceInfo& source,
                             const EncodeSettings& settings, bool plainPng);

}  // namespace ornalume::cli
