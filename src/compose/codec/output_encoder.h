// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <functional>
#include <memory>

#include "compose/codec/image_types.h"
#include "compose/codec/jpeg_codec.h"
#include "compose/codec/output_format.h"
#include "compose/codec/row_encoder.h"
#include "compose/raster.h"

namespace ornalume {

// The picture as a file of the given type, into memory (out is replaced). What an output takes
// from its source: its metadata and colour profile as settings.metadata lets them through (every
// type but BMP; see BuildOutputMetadata), the density (JPEG, BMP, PNG, TIFF; 300 dpi without
// one). rowsEncoded, when given, is told how many rows from the top the encoder will never read
// again (JPEG only).
CodecResult EncodeOutput(const RasterImage& picture, OutputFormat format, const EncodeSettings& settings,
                         const SourceInfo& source, EncodedBytes& out, const RowsEncodedFn& rowsEncoded = {});

// An encoder of the type that can be fed rows as they become final, with the bytes of
// EncodeOutput; null for the types whose libraries take only a whole picture (BMP, WebP, AVIF,
// JPEG XL).
std::unique_ptr<RowEncoder> MakeRowEncoder(OutputFormat format, const EncodeSettings& settings,
                                           const SourceInfo& source);

// The most encodes a size limit may cost one picture.
inline constexpr int kMaxSizeEncodes = 7;

struct SizeFit {
  CodecResult result;
  int quality = 0;    // the quality out was encoded at
  bool fits = false;  // out is within the limit (else it is the lowest quality's file)
};

// The highest quality from `highest` down whose file is at most maxBytes, encoded by
// encodeAt(quality, bytes) from the same picture each time: `highest` first, then a bisection,
// at most kMaxSizeEncodes encodes in all (so on a rare picture the quality found may be a step
// below the best that fits). When even kLowestQuality is too large, its file is the one given.
SizeFit EncodeWithinSize(int highest, size_t maxBytes,
                         const std::function<CodecResult(int, EncodedBytes&)>& encodeAt, EncodedBytes& out);

}  // namespace ornalume
