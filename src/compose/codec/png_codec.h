// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include "compose/codec/image_types.h"
#include "compose/codec/row_sink.h"
#include "compose/raster.h"

namespace ornalume {

// Decodes any PNG (every colour type and depth, interlaced or not) into 24-bit BGR. Palettes
// and greys expand to colour, 16-bit samples are scaled to 8 bits, alpha is dropped. icc, when
// given, receives the embedded colour profile (iCCP), empty without one.
CodecResult DecodePngMemory(std::span<const uint8_t> data, RasterImage& out, std::vector<uint8_t>* icc);
CodecResult DecodePngMemory(std::span<const uint8_t> data, RasterImage& out);

// The same pixels as DecodePngMemory, handed to the sink row by row; icc as there, filled before
// the sink's Begin. An interlaced PNG, whose rows are final only after the last pass, is refused
// as unsupported.
CodecResult DecodePngRows(std::span<const uint8_t> data, RowSink& sink, std::vector<uint8_t>* icc);
// Whether DecodePngRows reads the file (it is not interlaced), from its header; transparent tells
// whether it may carry opacity (an alpha channel or a transparency chunk).
bool PngRowsReadable(std::span<const uint8_t> data, bool& transparent);

struct PngPictureResult {
  CodecResult result;
  bool has_alpha = false;
};

// Frame pictures and logos: the colour samples go opaquely into picture, and, when the PNG has
// an alpha channel of its own (colour type 4 or 6), its alpha bytes go unchanged into mask.
// Both are sized to the PNG. Without an alpha channel (a tRNS chunk does not count) has_alpha
// is false and the mask's content is left as it was.
PngPictureResult LoadPngPicture(const std::string& path, RasterImage& picture, AlphaMask& mask);
PngPictureResult LoadPngPictureMemory(std::span<const uint8_t> data, RasterImage& picture, AlphaMask& mask);

// The EXIF block (eXIf chunk) and the XMP packet (an uncompressed iTXt chunk named
// "XML:com.adobe.xmp") stored before the picture data; each empty when there is none.
void FindPngMetadata(std::span<const uint8_t> data, std::vector<uint8_t>& exif, std::vector<uint8_t>& xmp);

// The opacity of a photo: from an alpha channel or a transparency chunk alike (what the PNG shows
// as transparent). has_alpha is false, with the mask untouched, when its samples carry none.
PngPictureResult DecodePngOpacityMemory(std::span<const uint8_t> data, AlphaMask& mask);

// Lossless 24-bit colour PNG of the picture.
CodecResult EncodePngFile(std::FILE* file, const RasterImage& image);

}  // namespace ornalume
