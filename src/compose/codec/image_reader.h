// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "compose/codec/image_types.h"
#include "compose/codec/row_sink.h"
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

// What the row decode makes of a file's bytes, told by its header alone.
struct RowReading {
  bool readable = false;     // DecodeImageRows reads it
  bool transparent = false;  // it may carry opacity (an alpha channel, a PNG transparency chunk)
};
// Rows are read from a PNG that is not interlaced, from any TIFF DecodeImage reads and from a
// still WebP; every other type and file is read whole. bytes: the file's, for PNG and WebP.
RowReading CheckRowReading(ImageFileType type, std::span<const uint8_t> bytes);
// Whether the row decode of the type reads the file's bytes from memory (PNG and WebP, as
// DecodeImage reads them) rather than the file at path (TIFF, a piece at a time).
inline bool RowReadingTakesBytes(ImageFileType type) {
  return type == ImageFileType::Png || type == ImageFileType::Webp;
}

// The photo's rows at full size into the sink, from a file of the type its name asks for (PNG,
// TIFF or WebP; bytes as RowReadingTakesBytes says): the pixels of DecodeImage, converted to sRGB
// row by row before the sink is told of them, and the same info, complete before the sink's
// Begin is called (an encoder that takes the rows as they come reads it then).
CodecResult DecodeImageRows(const std::string& path, ImageFileType type, std::span<const uint8_t> bytes,
                            RowSink& sink, SourceInfo* info, ColourIntent colour = ColourIntent::kToSrgb);

}  // namespace ornalume
