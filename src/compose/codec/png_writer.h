// SPDX-License-Identifier: MIT
#pragma once

#include <memory>
#include <optional>

#include "compose/codec/image_types.h"
#include "compose/codec/output_metadata.h"
#include "compose/codec/row_encoder.h"
#include "compose/raster.h"

namespace ornalume {

struct PngWriteParams {
  int level = 6;                   // zlib level 0 … 9
  std::optional<Density> density;  // written as the pHYs chunk when given
  int threads = 2;
  // The profile as an iCCP chunk (none: an sRGB chunk), EXIF as eXIf, XMP as an iTXt chunk
  // "XML:com.adobe.xmp"; PNG has no place for IPTC.
  OutputMetadata metadata;
};

// A 24-bit colour PNG fed rows (see RowEncoder). Each row takes the filter that makes its bytes
// smallest in sum, as libpng's adaptive choice does; the filtered rows are deflated in bands on
// up to `threads` cores, each band primed with the 32 KB before it, and joined into one zlib
// stream, so the file is an ordinary PNG and its bytes do not depend on the number of threads.
// libpng writes the chunks.
class PngRowEncoder final : public RowEncoder {
 public:
  explicit PngRowEncoder(const PngWriteParams& params);
  ~PngRowEncoder() override;
  CodecResult Start(int width, int height, EncodedBytes& out) override;
  CodecResult Take(const RasterImage& picture, int end) override;
  int Taken() const override;
  bool Running() const override { return job_ != nullptr; }
  CodecResult Finish() override;
  void Abandon() override;

 private:
  struct Job;
  PngWriteParams params_;
  std::unique_ptr<Job> job_;
};

CodecResult EncodePngMemory(const RasterImage& image, const PngWriteParams& params, EncodedBytes& out);

}  // namespace ornalume
