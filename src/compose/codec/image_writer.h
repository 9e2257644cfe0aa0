// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "compose/codec/image_types.h"
#include "compose/codec/jpeg_codec.h"
#include "compose/raster.h"

namespace ornalume {

// Every writer goes through a temporary file beside the target that is renamed over it once
// complete, so a failed write leaves an existing file exactly as it was and never leaves a
// partial one.
CodecResult WriteBmp(const std::string& path, const RasterImage& image, Density density = kDefaultDensity);
CodecResult WriteJpeg(const std::string& path, const RasterImage& image, const JpegWriteParams& params);
CodecResult WritePng(const std::string& path, const RasterImage& image);

// Puts a complete, already encoded file at path, the same way. The batch run's one step that
// touches the output folder.
CodecResult WriteEncodedFile(const std::string& path, std::span<const uint8_t> bytes);

// The JPEG parameters an output takes from its own source: progressive only after a
// progressive JPEG, the source's density or 300 × 300, the source's saved segments.
JpegWriteParams JpegParamsFromSource(const SourceInfo& source, int quality);

}  // namespace ornalume
