// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>

#include "compose/codec/image_types.h"
#include "compose/codec/output_metadata.h"
#include "compose/raster.h"

namespace ornalume::cli {

enum class OutputFileKind { kPng, kBmp, kJpeg };

// The kind an output path asks for by its extension (any case), as the reader names them.
std::optional<OutputFileKind> OutputKindFor(const std::string& path);

// Writes the picture by the path's extension: PNG losslessly for checking pixels, BMP and JPEG
// with the program's writers, taking density, progressive flag and metadata from the source.
CodecResult WritePictureFile(const std::string& path, const RasterImage& image, const SourceInfo& source,
                             int jpegQuality, MetadataMode metadata = MetadataMode::kKeep);

}  // namespace ornalume::cli
