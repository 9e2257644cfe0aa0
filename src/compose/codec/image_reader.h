// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

#include "compose/codec/image_types.h"
#include "compose/colour_profile.h"
#include "compose/raster.h"

namespace ornalume {

// The decoder a file name asks for, by its extension (any letter case); Unknown when none.
ImageFileType DecoderForName(std::string_view path);

// Decodes a photo into 24-bit BGR with the decoder its extension names, whatever the content
// is: a JPEG named ".bmp" fails here even though its header is recognised. The JPEG decode
// scale (1, 2, 4 or 8) applies to JPEG only. info, when given, is reset first, so nothing of an
// earlier photo survives, then filled from the source. A picture whose file gives it another
// colour space than sRGB (an embedded ICC profile of JPEG, PNG, TIFF, WebP or HEIF, or HEIF
// colour code points) is converted to sRGB unless colour says kAsStored.
CodecResult DecodeImage(const std::string& path, RasterImage& out, int jpeg_scale_denominator = 1,
                        SourceInfo* info = nullptr, ColourIntent colour = ColourIntent::kToSrgb);

}  // namespace ornalume
