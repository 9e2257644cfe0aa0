// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "compose/codec/image_types.h"
#include "compose/codec/row_sink.h"
#include "compose/colour_profile.h"
#include "compose/raster.h"

namespace ornalume {

// Decodes a JPEG into 24-bit BGR at 1/scale_denominator of its size (1, 2, 4 or 8, through the
// library's DCT scaling). Baseline, progressive, greyscale, RGB, CMYK and YCCK are read; CMYK and
// YCCK through their embedded CMYK profile when they carry one. When
// info is given it receives the progressive flag, the JFIF density and the saved marker list
// (COM and APP0–APP15 in file order, without an APP0 at the very start), the embedded RGB
// profile and the further pictures the file holds. An RGB photo with an embedded profile that
// is not sRGB is converted to sRGB row by row as it is decoded, unless colour says otherwise.
CodecResult DecodeJpegFile(std::FILE* file, int scale_denominator, RasterImage& out, SourceInfo* info,
                           ColourIntent colour = ColourIntent::kToSrgb);
CodecResult DecodeJpegMemory(std::span<const uint8_t> data, int scale_denominator, RasterImage& out,
                             SourceInfo* info, ColourIntent colour = ColourIntent::kToSrgb);

// A full-size decode into a sink; info as for DecodeJpegFile.
CodecResult DecodeJpegRows(std::FILE* file, RowSink& sink, SourceInfo* info,
                           ColourIntent colour = ColourIntent::kToSrgb);

struct JpegWriteParams {
  int quality = 95;  // 1–100
  bool progressive = false;
  Density density = kDefaultDensity;
  std::vector<JpegSegment> segments;  // written after the JFIF header, in order
};

// Encodes straight from the picture's BGR rows: YCbCr, optimised Huffman tables, accurate
// integer DCT, no smoothing. A carried EXIF Orientation is written as 1, since the pixels are
// already turned the way the user saw them.
CodecResult EncodeJpegFile(std::FILE* file, const RasterImage& image, const JpegWriteParams& params);
// The encode into memory fed a few rows at a time, for a picture whose rows become final one
// after another: the bytes are those of EncodeJpegMemory. Start, Take rows in order, Finish.
// A failed call leaves the encoder failed; Abandon (or a new Start, or destruction) drops it.
class JpegRowEncoder {
 public:
  JpegRowEncoder();
  ~JpegRowEncoder();
  JpegRowEncoder(const JpegRowEncoder&) = delete;
  JpegRowEncoder& operator=(const JpegRowEncoder&) = delete;

  // out is replaced; it must live until Finish or Abandon.
  CodecResult Start(int width, int height, const JpegWriteParams& params, EncodedBytes& out);
  // Rows [Taken(), end) of picture, which has the width given to Start.
  CodecResult Take(const RasterImage& picture, int end);
  int Taken() const;
  bool Running() const { return job_ != nullptr; }
  // Every row taken: completes out (cleared on failure).
  CodecResult Finish();
  void Abandon();

 private:
  struct Job;
  std::unique_ptr<Job> job_;
};

// Told how many rows from the top the encoder has taken in; it never reads them again.
using RowsEncodedFn = std::function<void(int rows)>;
// The same bytes into memory; out is replaced.
CodecResult EncodeJpegMemory(const RasterImage& image, const JpegWriteParams& params, EncodedBytes& out,
                             const RowsEncodedFn& rowsEncoded = {});

}  // namespace ornalume
